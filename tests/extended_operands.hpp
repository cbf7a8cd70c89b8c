#pragma once
// Extended values written by their fields, and results of every width held
// in the extended container so that they compare and print alike, for the
// tests of the extended format. GoogleTest prints an extended value as its
// fields.
#include "bits.hpp"
#include "rotation/reference/extended/extended.hpp"
#include "rotation/reference/reference_model.hpp"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ostream>

namespace wavrot::reference {
inline void PrintTo(const extended& x, std::ostream* out) {
  char text[32];
  std::snprintf(text, sizeof text, "%04X %016llX", x.sign_exponent, static_cast<unsigned long long>(x.significand));
  *out << text;
}
} // namespace wavrot::reference

namespace wavrot_test {

// The significand's integer bit.
inline constexpr std::uint64_t top_bit = std::uint64_t{1} << 63;

inline wavrot::reference::extended x(std::uint16_t sign_exponent, std::uint64_t significand) {
  return {significand, sign_exponent};
}
// A double or single result in the same container as an extended one.
inline wavrot::reference::extended result(double v) { return {bits(v), 0}; }
inline wavrot::reference::extended result(float v) { return {bits(v), 0}; }

#if defined(__x86_64__)
// The x87 long double of the same bits, and back.
inline long double to_x87(wavrot::reference::extended v) {
  long double r = 0;
  std::memcpy(&r, &v.significand, 8);
  std::memcpy(reinterpret_cast<char*>(&r) + 8, &v.sign_exponent, 2);
  return r;
}

inline wavrot::reference::extended result(long double v) {
  wavrot::reference::extended r;
  std::memcpy(&r.significand, &v, 8);
  std::memcpy(&r.sign_exponent, reinterpret_cast<const char*>(&v) + 8, 2);
  return r;
}
#endif

// The model's rotation of the frame (a, b) by c and s: {x, y}.
inline std::array<float, 2> rotated_frame(float a, float b, float c, float s) {
  std::array<float, 2> frame;
  wavrot::reference::rotate_frame_by(frame.data(), c, s, a, b);
  return frame;
}

} // namespace wavrot_test
