// Memory, end to end with the built tool. Under any limit on its address
// space the tool either does not start at all (the loader fails, and says
// so), or runs to the end, or stops with one line saying that memory ran out;
// it never aborts.
#include "run_tool.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using namespace wavrot_test;

using Faults = tool_test;

// The tool never started: the loader failed (it ends with status 127, in
// words of its own that differ from one failure and C library to the next,
// "error while loading shared libraries", "cannot allocate TLS data
// structures"), or execve did (the run helper's 127). The tool itself ends
// with 0 or 1, and its messages begin with its name.
bool did_not_start(const tool_result& result) {
  return result.status == 127 && result.out.empty() && result.err.rfind("wavrot: ", 0) != 0;
}

TEST_F(Faults, MemoryRunningOutIsReportedLikeAnyFailure) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "not tested under AddressSanitizer, which needs terabytes of address space";
#endif
  write("rec.wav", long_recording());
  write("df.txt", "0.7");
  const std::string expected = rotated_recording(long_recording(), 0.7);
  int finished = 0;
  // From too little for the loader to enough for the run, in steps far
  // smaller than the tool's allocations.
  for (std::uint64_t limit = 2 << 20; limit <= 24 << 20; limit += 64 << 10) {
    SCOPED_TRACE("address space limited to " + std::to_string(limit >> 10) + " KiB");
    run_options options;
    options.address_space_limit = limit;
    const tool_result result = run({"rec.wav"}, options);
    if (did_not_start(result)) continue;
    if (result.status == 0) {
      ++finished;
      EXPECT_EQ(result.err, "");
      EXPECT_TRUE(same_bytes(read("rec_rot.wav"), expected));
    } else {
      expect_failure(result, "out of memory");
    }
  }
  EXPECT_GT(finished, 0) << "no limit tried was enough for a run";
}

} // namespace
