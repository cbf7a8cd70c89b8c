#pragma once
// splitmix64: a fast generator of 64 random bits whose stream is fixed by its
// seed, the same on every machine.
#include <cstdint>

namespace wavrot_test {

struct splitmix64 {
  std::uint64_t state;
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
    return z ^ (z >> 31);
  }
};

} // namespace wavrot_test
