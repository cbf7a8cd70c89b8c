/*
 * Reads the shard size from WAVROT_DIFFERENTIAL_FRAMES, with a fixed default when it is unset.
 */
#include "shards.hpp"

#include <cstdlib>

namespace wavrot_test {

std::optional<std::uint64_t> differential_frames_setting() {
  const char* setting = std::getenv("WAVROT_DIFFERENTIAL_FRAMES");
  if (setting == nullptr) return std::nullopt;
  // Text that is not a number parses as 0, which is returned as a setting.
  return std::strtoull(setting, nullptr, 10);
}

std::uint64_t frames_per_shard() { return differential_frames_setting().value_or(12'500'000); }

} // namespace wavrot_test
