#pragma once
// Streams through the C interface for the library's tests: the kernels it
// names, and frames rotated by one rotator in calls of chosen sizes.
#include "splitmix64.hpp"
#include "wavrot/wavrot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace wavrot_test {

// Every kernel wavrot_kernel_name lists, "reference" last.
inline std::vector<std::string> library_kernels() {
  std::vector<std::string> names;
  for (std::size_t i = 0; const char* name = wavrot_kernel_name(i); ++i) names.emplace_back(name);
  return names;
}

// Sets the kernel of every rotator for a test's scope, then goes back to the
// one chosen at start.
class kernel_in_use {
 public:
  explicit kernel_in_use(const std::string& name) { EXPECT_EQ(wavrot_set_kernel(name.c_str()), WAVROT_OK) << name; }
  ~kernel_in_use() { wavrot_set_kernel(nullptr); }
  kernel_in_use(const kernel_in_use&) = delete;
  kernel_in_use& operator=(const kernel_in_use&) = delete;
};

// Calls of `chunk` frames each, or of random sizes (0 included) when chunk is 0.
struct chunk_sizes {
  std::size_t chunk;
  splitmix64 random{chunk + 1};
  std::size_t next() { return chunk > 0 ? chunk : static_cast<std::size_t>(random.next() % 1500); }
};

// `samples` (interleaved pairs) from `in` to `out` by `rotator`, a call per chunk.
inline void rotate_in_chunks(wavrot_rotator* rotator, const float* in, float* out, std::size_t frames,
                             chunk_sizes chunks) {
  for (std::size_t done = 0; done < frames;) {
    const std::size_t n = std::min(chunks.next(), frames - done);
    ASSERT_EQ(wavrot_rotate(rotator, in + 2 * done, out + 2 * done, n), WAVROT_OK);
    done += n;
  }
}

// The frames a new rotator at `rate` makes of `samples` in those calls.
inline std::vector<float> rotated_in_chunks(double rate, const std::vector<float>& samples, chunk_sizes chunks) {
  std::vector<float> out(samples.size());
  wavrot_rotator* rotator = wavrot_rotator_create(rate);
  rotate_in_chunks(rotator, samples.data(), out.data(), samples.size() / 2, chunks);
  wavrot_rotator_destroy(rotator);
  return out;
}

} // namespace wavrot_test
