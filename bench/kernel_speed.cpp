// Frames per second of each kernel on data in memory, without file I/O, and
// how many frames each sent to the reference model.
#include "rotation/block_rotation.hpp"
#include "rotation/kernel_choice.hpp"
#include "rotation/reference_model.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A complex tone, as in a real recording.
std::vector<float> tone(std::size_t frames) {
  std::vector<float> samples(2 * frames);
  for (std::size_t k = 0; k < frames; ++k) {
    samples[2 * k] = static_cast<float>(0.5 * std::cos(0.01 * static_cast<double>(k)));
    samples[2 * k + 1] = static_cast<float>(0.5 * std::sin(0.01 * static_cast<double>(k)));
  }
  return samples;
}

void measure(const char* name, const wavrot::vector_kernel* kernel, double rate, std::size_t total_frames) {
  constexpr std::size_t block = 64 * 1024;
  const std::vector<float> in = tone(block);
  std::vector<float> out(in.size());
  const double step = wavrot::compute_phase_step(rate);
  double phase = 0.0;
  wavrot::rotation_stats stats;
  const auto start = std::chrono::steady_clock::now();
  for (std::size_t done = 0; done < total_frames; done += block) {
    wavrot::rotate_block(kernel, in.data(), out.data(), block, phase, step, &stats);
  }
  const double elapsed = seconds_since(start);
  const double frames = static_cast<double>(stats.frames);
  std::printf("%-10s rate %-8g %6.2f ns/frame %7.1f Mframes/s   redone %.2e   reference %.2e\n", name, rate,
              1e9 * elapsed / frames, frames / elapsed / 1e6, static_cast<double>(stats.retried) / frames,
              static_cast<double>(stats.recomputed) / frames);
}

} // namespace

// kernel_speed [FRAMES [RATE...]]: every kernel at each rate (by default the
// rates of the README's table), FRAMES frames each (32 Mi by default).
int main(int argc, char** argv) {
  const std::size_t frames = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : (std::size_t{32} << 20);
  std::vector<double> rates;
  for (int i = 2; i < argc; ++i) rates.push_back(std::strtod(argv[i], nullptr));
  if (rates.empty()) {
    rates = {1.0, 0.7, 31250.5, 62.5, 3e7, 0.0, 1e-30, 1e-300, 4.9e-324, 1e12, 1e15, 1.7976931348623157e308,
             INFINITY, NAN};
  }
  for (double rate : rates) {
    for (const auto& kernel : wavrot::supported_kernels()) measure(kernel.name, &kernel, rate, frames);
    measure("reference", nullptr, rate, frames / 64);
  }
}
