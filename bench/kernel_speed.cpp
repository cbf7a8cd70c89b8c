// Frames per second of each kernel on data in memory, without file I/O, and
// how many frames each sent to the slower ways.
#include "tone.hpp"
#include "sample_classes.hpp" // tests/
#include "rotation/block_rotation.hpp"
#include "rotation/kernel_choice.hpp"
#include "rotation/reference/reference_model.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

constexpr std::size_t block = 64 * 1024;

void measure(const char* name, const wavrot::vector_kernel* kernel, double rate, std::size_t total_frames,
             const std::vector<float>& in) {
  std::vector<float> out(in.size());
  const double step = wavrot::reference::compute_phase_step(rate);
  double phase = 0.0;
  wavrot::rotation_stats stats;
  // On a machine shared with others, the fastest block is the figure that
  // they disturb least.
  double fastest_block = 1e300;
  const auto start = std::chrono::steady_clock::now();
  for (std::size_t done = 0; done < total_frames; done += block) {
    const auto block_start = std::chrono::steady_clock::now();
    wavrot::rotate_block(kernel, in.data(), out.data(), block, phase, step, &stats);
    fastest_block = std::min(fastest_block, seconds_since(block_start));
  }
  const double elapsed = seconds_since(start);
  const double frames = static_cast<double>(stats.frames);
  std::printf("%-10s rate %-8g %6.2f ns/frame (fastest block %6.2f)   redone %.2e   products %.2e   reference %.2e\n",
              name, rate, 1e9 * elapsed / frames, 1e9 * fastest_block / static_cast<double>(block),
              static_cast<double>(stats.retried) / frames, static_cast<double>(stats.exact_products) / frames,
              static_cast<double>(stats.recomputed) / frames);
}

// Every kernel at each rate on samples of each class.
void measure_classes(std::size_t frames, const std::vector<double>& rates) {
  for (const auto& c : wavrot_test::sample_classes) {
    const std::vector<float> in = wavrot_test::samples_of(c, block, 1);
    std::printf("%.*s\n", static_cast<int>(c.name.size()), c.name.data());
    for (double rate : rates) {
      for (const auto& kernel : wavrot::supported_kernels()) measure(kernel.name, &kernel, rate, frames, in);
      measure("reference", nullptr, rate, frames / 64, in);
    }
  }
}

} // namespace

// kernel_speed [FRAMES [RATE...]]: every kernel at each rate (by default the
// rates of the README's table) on a complex tone, FRAMES frames each (32 Mi
// by default).
// kernel_speed --classes [FRAMES [RATE...]]: every kernel at each rate (by
// default 1) on samples of each class of tests/sample_classes.hpp, FRAMES
// frames each (16 Mi by default).
int main(int argc, char** argv) {
  const bool classes = argc > 1 && std::strcmp(argv[1], "--classes") == 0;
  if (classes) {
    --argc;
    ++argv;
  }
  const std::size_t frames =
      argc > 1 ? std::strtoull(argv[1], nullptr, 10) : (classes ? std::size_t{16} << 20 : std::size_t{32} << 20);
  std::vector<double> rates;
  for (int i = 2; i < argc; ++i) rates.push_back(std::strtod(argv[i], nullptr));
  if (classes) {
    measure_classes(frames, rates.empty() ? std::vector<double>{1.0} : rates);
    return 0;
  }
  if (rates.empty()) {
    rates = {1.0, 0.7, 31250.5, 62.5, 3e7, 0.0, 1e-30, 1e-300, 4.9e-324, 1e12, 1e15, 1.7976931348623157e308,
             INFINITY, NAN};
  }
  const std::vector<float> in = tone(block);
  for (double rate : rates) {
    for (const auto& kernel : wavrot::supported_kernels()) measure(kernel.name, &kernel, rate, frames, in);
    measure("reference", nullptr, rate, frames / 64, in);
  }
}
