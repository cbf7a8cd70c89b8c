// Any bytes as a stream and a plan of calls through the C interface: the
// frames rotated call by call, each call with its own size, kernel and way
// (separate buffers, in place, misaligned, or by a new rotator resumed from
// the last one's phase), must equal one whole call of the reference model
// from the same start phase, bit for bit, and end at the same phase.
//
// The input: a byte picking the rate, 8 bytes of the start phase (any
// double), a byte giving the plan's length in pairs, the plan, then the
// samples. Each pair of the plan is a call's size in frames and a byte whose
// low bits pick the kernel and whose high bits pick the way; the plan repeats
// until every frame is rotated.
#include "scratch_file.hpp"
#include "wavrot/wavrot.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

using wavrot_fuzz::check;

namespace {

constexpr double rates[] = {0.0, 1.0, -1.0, 2.5, 62.5, 0.7, -0.0, 1e-300, 1e300, 125.0, 1e12,
                            std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};

std::vector<const char*> kernels() {
  std::vector<const char*> names;
  for (std::size_t i = 0; const char* name = wavrot_kernel_name(i); ++i) names.push_back(name);
  return names;
}

double phase_of(const wavrot_rotator* rotator) {
  double phase = 0.0;
  check(wavrot_rotator_get_phase(rotator, &phase) == WAVROT_OK, "the phase can be read");
  return phase;
}

// One call of `n` frames from in to out, the way `how` says.
void call(wavrot_rotator*& rotator, double rate, int how, const unsigned char* in, unsigned char* out, std::size_t n) {
  static unsigned char scratch[8 * 256 + 4];
  switch (how % 4) {
    case 0: check(wavrot_rotate(rotator, in, out, n) == WAVROT_OK, "separate buffers"); break;
    case 1:
      std::memmove(out, in, 8 * n);
      check(wavrot_rotate(rotator, out, out, n) == WAVROT_OK, "in place");
      break;
    case 2: {
      unsigned char* shifted = scratch + 1 + how / 4 % 3;
      check(wavrot_rotate(rotator, in, shifted, n) == WAVROT_OK, "a misaligned output");
      std::memcpy(out, shifted, 8 * n);
      break;
    }
    default: {
      wavrot_rotator* resumed = wavrot_rotator_create(rate);
      check(resumed != nullptr && wavrot_rotator_set_phase(resumed, phase_of(rotator)) == WAVROT_OK, "resumed");
      wavrot_rotator_destroy(rotator);
      rotator = resumed;
      check(wavrot_rotate(rotator, in, out, n) == WAVROT_OK, "a resumed rotator");
    }
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 10) return 0;
  const double rate = rates[data[0] % std::size(rates)];
  double start = 0.0;
  std::memcpy(&start, data + 1, sizeof start);
  const std::size_t plan_pairs = std::min<std::size_t>(data[9], (size - 10) / 2);
  const unsigned char* plan = data + 10;
  const std::string_view samples(reinterpret_cast<const char*>(plan + 2 * plan_pairs), size - 10 - 2 * plan_pairs);
  const std::size_t frames = samples.size() / 8;
  static const std::vector<const char*> names = kernels();

  // One whole call of the reference model.
  std::vector<unsigned char> whole(8 * frames), pieces(8 * frames);
  const auto* in = reinterpret_cast<const unsigned char*>(samples.data());
  check(wavrot_set_kernel("reference") == WAVROT_OK, "the reference is a kernel");
  wavrot_rotator* rotator = wavrot_rotator_create(rate);
  check(rotator != nullptr && wavrot_rotator_set_phase(rotator, start) == WAVROT_OK, "a rotator at the start phase");
  check(wavrot_rotate(rotator, in, whole.data(), frames) == WAVROT_OK, "one whole call");
  const double whole_phase = phase_of(rotator);
  wavrot_rotator_destroy(rotator);

  // Call by call, as the plan says; a plan without frames takes the rest at once.
  rotator = wavrot_rotator_create(rate);
  check(rotator != nullptr && wavrot_rotator_set_phase(rotator, start) == WAVROT_OK, "a rotator at the start phase");
  for (std::size_t done = 0, step = 0; done < frames; ++step) {
    const bool planned = plan_pairs > 0 && step < 64 * plan_pairs;
    const unsigned char size_byte = planned ? plan[2 * (step % plan_pairs)] : 255;
    const unsigned char way = planned ? plan[2 * (step % plan_pairs) + 1] : 0;
    const std::size_t n = std::min<std::size_t>(planned ? size_byte : frames - done, frames - done);
    check(wavrot_set_kernel(names[way % names.size()]) == WAVROT_OK, "every listed kernel can be set");
    if (n <= 256) {
      call(rotator, rate, way / 8, in + 8 * done, pieces.data() + 8 * done, n);
    } else {
      check(wavrot_rotate(rotator, in + 8 * done, pieces.data() + 8 * done, n) == WAVROT_OK, "the rest at once");
    }
    done += n;
  }
  const double pieces_phase = phase_of(rotator);
  wavrot_rotator_destroy(rotator);
  wavrot_set_kernel(nullptr);

  const std::string_view a(reinterpret_cast<const char*>(pieces.data()), pieces.size());
  const std::string_view b(reinterpret_cast<const char*>(whole.data()), whole.size());
  check(wavrot_fuzz::first_difference(a, b) == whole.size(), "every frame as one whole call of the reference");
  check(std::memcmp(&pieces_phase, &whole_phase, sizeof whole_phase) == 0, "the same phase at the end");
  return 0;
}
