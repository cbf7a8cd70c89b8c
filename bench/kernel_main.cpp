// wavrot with a chosen kernel: `wavrot_kernel NAME ARGS...` runs like
// `wavrot ARGS...` with the kernel NAME: one this processor runs (avx512,
// avx2 or sse2 on x86-64, neon on aarch64, portable elsewhere), or reference.
// For benchmarks only; the tool itself has no options.
#include "rotation/kernel_choice.hpp"
#include "run_sequence.hpp"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: wavrot_kernel NAME ARGS...\n");
    return 2;
  }
  const wavrot::vector_kernel* chosen = wavrot::supported_kernel(argv[1]);
  if (chosen == nullptr && std::strcmp(argv[1], "reference") != 0) {
    std::fprintf(stderr, "wavrot_kernel: kernel '%s' not available here\n", argv[1]);
    return 2;
  }
  argv[1] = argv[0];
  return wavrot::run(argc - 1, argv + 1, {chosen, {}});
}
