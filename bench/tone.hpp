#pragma once
// The benchmarks' samples in memory: a complex tone, as in a real recording.
#include <cmath>
#include <cstddef>
#include <vector>

inline std::vector<float> tone(std::size_t frames) {
  std::vector<float> samples(2 * frames);
  for (std::size_t k = 0; k < frames; ++k) {
    samples[2 * k] = static_cast<float>(0.5 * std::cos(0.01 * static_cast<double>(k)));
    samples[2 * k + 1] = static_cast<float>(0.5 * std::sin(0.01 * static_cast<double>(k)));
  }
  return samples;
}
