#pragma once
// Phases and samples drawn at random for the differential tests of the
// kernels, aimed at every path: plain and special values, huge and tiny
// phases, sines and cosines near a halfway point between singles, and
// products that land on one.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <random>

namespace wavrot_test {

class frame_source {
 public:
  explicit frame_source(std::uint64_t seed) : random_(seed) {}

  double phase() {
    switch (pick(10)) {
      case 0: return uniform(-10, 10);
      case 1: return std::ldexp(uniform(1, 2), static_cast<int>(pick(100)) - 50) * sign();
      case 2: return huge_phase();
      case 3: return halfway_phase();
      case 4: return special_phase();
      case 5: return tiny_phase();
      default: return uniform(-1e6, 1e6);
    }
  }

  float sample() {
    switch (pick(8)) {
      case 0: return special_sample();
      case 1: return std::bit_cast<float>(static_cast<std::uint32_t>(random_())); // any bits
      case 2: return static_cast<float>(std::ldexp(3.0 * static_cast<double>(1 + 2 * pick(4)), static_cast<int>(pick(40)) - 20)) * static_cast<float>(sign());
      case 3: return static_cast<float>(std::ldexp(uniform(1, 2), -90 - static_cast<int>(pick(40))));  // tiny partner
      default: return static_cast<float>(uniform(-4, 4));
    }
  }

 private:
  std::uint64_t pick(std::uint64_t n) { return random_() % n; }
  double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random_); }
  double sign() { return pick(2) ? 1.0 : -1.0; }

  // A phase whose cosine or sine lies within about an ulp of a double of a
  // point halfway between two singles.
  double halfway_phase() {
    const std::uint32_t significand = static_cast<std::uint32_t>((1u << 23) | (random_() & 0x7FFFFF));
    const long double midpoint = std::ldexp(static_cast<long double>(2 * significand + 1), -25 - static_cast<int>(pick(6)));
    const long double angle = pick(2) ? std::acos(midpoint) : std::asin(midpoint);
    return static_cast<double>(angle + static_cast<long double>(pick(8)) * 6.283185307179586476925L) * sign();
  }

  // A phase from 2^40 up to the largest doubles, where the reduction
  // modulo pi/2 leaves Cody-Waite for Payne-Hanek at 2^45.
  double huge_phase() {
    const int exponent = pick(2) ? 40 + static_cast<int>(pick(30)) : 40 + static_cast<int>(pick(983));
    return std::ldexp(uniform(1, 2), exponent) * sign();
  }

  // A phase below 2^-26, down to the subnormals; a quarter of them on a
  // point halfway between two singles, normal or subnormal.
  double tiny_phase() {
    if (pick(4) == 0) {
      const int exponent = -27 - static_cast<int>(pick(140));
      const double single_spacing = std::ldexp(1.0, std::max(exponent, -126) - 23);
      const double single = std::ldexp(static_cast<double>(1 + pick(1 << 23)), std::max(exponent, -126) - 23);
      return (single + single_spacing / 2) * sign();
    }
    return std::ldexp(uniform(1, 2), -28 - static_cast<int>(pick(1050))) * sign();
  }

  double special_phase() {
    const double values[] = {0.0, std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(), 1e-310, -1e-310, 0x1p63, 1e300, 5e-324};
    return values[pick(std::size(values))];
  }

  float special_sample() {
    const float values[] = {0.0f, -0.0f, std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::max(),
                            -std::numeric_limits<float>::max(), std::numeric_limits<float>::min(),
                            std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::denorm_min(),
                            std::bit_cast<float>(0x7FA00001u) /* signalling NaN */, 1.0f, -1.0f};
    return values[pick(std::size(values))];
  }

  std::mt19937_64 random_;
};

} // namespace wavrot_test
