#pragma once
// The size of the long differential tests, each run in shards side by side.
#include <cstdint>
#include <optional>

namespace wavrot_test {

// WAVROT_DIFFERENTIAL_FRAMES when it is set: the frames each shard runs. The
// suites set it lower under the sanitizers and under emulation.
std::optional<std::uint64_t> differential_frames_setting();

// That setting, else 12,500,000: 10^8 frames over eight shards.
std::uint64_t frames_per_shard();

} // namespace wavrot_test
