// Time per frame of each kernel on a stream in memory handed over in calls
// of a few sizes through the C interface (wavrot_rotate), as a GNU Radio
// block or a Python loop would, against one call over the whole stream;
// VOLK's rotator beside them where it is found.
//
//   call_size_speed [FRAMES [ROUNDS]]
//
// FRAMES (default 64 Mi) frames of a complex tone at rate 1, ROUNDS (default
// 3) rounds; each figure is the fastest round, the one other load on a shared
// machine disturbed least. Every kernel's output and last phase in calls must
// equal its output in one call, to the bit.
#include "tone.hpp"
#include "rotation/block_rotation.hpp"
#include "rotation/kernel_choice.hpp"
#include "rotation/reference/reference_model.hpp"
#include "wavrot/wavrot.h"

#ifdef WAVROT_HAVE_VOLK
#include <volk/volk.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// Frames per call; 0 stands for one call over the whole stream.
constexpr std::size_t call_sizes[] = {0, 4096, 64, 7, 1};
constexpr std::size_t size_count = std::size(call_sizes);

// Seconds `run` takes, the fastest of `rounds`.
double fastest(int rounds, const std::function<void()>& run) {
  double best = 1e300;
  for (int r = 0; r < rounds; ++r) {
    const auto start = std::chrono::steady_clock::now();
    run();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

// `rotate(first, count)` over `frames` frames in calls of `size` frames (0: one call).
template <typename Rotate>
void in_calls(std::size_t frames, std::size_t size, Rotate rotate) {
  if (size == 0) size = frames;
  for (std::size_t done = 0; done < frames; done += size) rotate(done, std::min(size, frames - done));
}

void print_row(const char* name, const double (&ns)[size_count], const char* note) {
  std::printf("%-8s %8.2f", name, ns[0]);
  for (std::size_t i = 1; i < size_count; ++i) std::printf(" %8.2f %5.2fx", ns[i], ns[i] / ns[0]);
  std::printf("   %s\n", note);
}

} // namespace

int main(int argc, char** argv) {
  const std::size_t frames = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : std::size_t{64} << 20;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
  if (frames == 0 || rounds < 1) {
    std::fprintf(stderr, "usage: call_size_speed [FRAMES [ROUNDS]]\n");
    return 2;
  }
  const std::vector<float> in = tone(frames);
  std::vector<float> whole(in.size()), out(in.size());
  const double step = wavrot::reference::compute_phase_step(1.0);
  const double per_frame = 1e9 / static_cast<double>(frames);

  std::printf("%zu frames of a complex tone at rate 1, in memory; ns a frame, the fastest of %d rounds,\n"
              "and the ratio to one call over the whole\n",
              frames, rounds);
  std::printf("%-8s %8s", "calls of", "whole");
  for (std::size_t i = 1; i < size_count; ++i) std::printf(" %8zu %6s", call_sizes[i], "");
  std::printf("   reference share in calls of 1, same bits as the whole\n");

  bool all_same = true;
  for (const auto& kernel : wavrot::supported_kernels()) {
    double ns[size_count];
    double whole_phase = 0.0;
    wavrot::rotation_stats single_frame_stats;
    bool same = true;
    if (wavrot_set_kernel(kernel.name) != WAVROT_OK) return 2;
    for (std::size_t i = 0; i < size_count; ++i) {
      // Every way writes to the same buffer, so that none is timed on pages the others don't use.
      float* target = out.data();
      double phase = 0.0;
      ns[i] = per_frame * fastest(rounds, [&] {
        wavrot_rotator* rotator = wavrot_rotator_create(1.0);
        in_calls(frames, call_sizes[i], [&](std::size_t first, std::size_t count) {
          wavrot_rotate(rotator, in.data() + 2 * first, target + 2 * first, count);
        });
        wavrot_rotator_get_phase(rotator, &phase);
        wavrot_rotator_destroy(rotator);
      });
      if (i == 0) {
        whole = out;
        whole_phase = phase;
      }
      same = same && std::memcmp(target, whole.data(), whole.size() * sizeof(float)) == 0 &&
             std::memcmp(&phase, &whole_phase, sizeof phase) == 0;
    }
    // The share of frames the reference model took in calls of 1, counted by
    // the block driver that the C interface calls, untimed.
    double phase = 0.0;
    wavrot::stream_memory memory;
    in_calls(frames, 1, [&](std::size_t first, std::size_t count) {
      wavrot::rotate_block(&kernel, in.data() + 2 * first, out.data() + 2 * first, count, phase, step, memory,
                           &single_frame_stats);
    });
    char note[64];
    std::snprintf(note, sizeof note, "%.2e, %s",
                  static_cast<double>(single_frame_stats.recomputed) / static_cast<double>(single_frame_stats.frames),
                  same ? "yes" : "NO");
    print_row(kernel.name, ns, note);
    all_same = all_same && same;
  }

#ifdef WAVROT_HAVE_VOLK
  // VOLK's rotator carries a single-precision phasor from call to call; its
  // output is not the model's. Buffers from std::vector, as a caller's would be.
  {
    const lv_32fc_t increment(static_cast<float>(std::cos(step)), static_cast<float>(std::sin(step)));
    auto* source = reinterpret_cast<const lv_32fc_t*>(in.data());
    auto* target = reinterpret_cast<lv_32fc_t*>(out.data());
    double ns[size_count];
    for (std::size_t i = 0; i < size_count; ++i) {
      ns[i] = per_frame * fastest(rounds, [&] {
        lv_32fc_t phase = increment;
        in_calls(frames, call_sizes[i], [&](std::size_t first, std::size_t count) {
          volk_32fc_s32fc_x2_rotator_32fc(target + first, source + first, increment, &phase,
                                          static_cast<unsigned>(count));
        });
      });
    }
    print_row("volk", ns, "(inexact)");
  }
#else
  std::printf("volk     not found (Debian: libvolk2-dev), so not timed\n");
#endif
  return all_same ? 0 : 1;
}
