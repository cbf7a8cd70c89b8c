#pragma once
// How a test sets the faults of the library it preloads into the tool
// (preloaded_faults.cpp): environment entries for run_options. The test's
// target defines PRELOADED_FAULTS_LIBRARY, the library's path.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace wavrot_test {

// "DEVICE:INODE" of the file at `path`, as a fault names its file.
inline std::string file_identity(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return "no-such-file";
  return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

// The library preloaded with these faults set ("NAME=value").
inline std::vector<std::string> preloaded_faults(std::vector<std::string> faults) {
  const char* asan_options = std::getenv("ASAN_OPTIONS");
  faults.push_back("LD_PRELOAD=" PRELOADED_FAULTS_LIBRARY);
  // A sanitized tool would refuse a library loaded ahead of its runtime.
  faults.push_back(std::string("ASAN_OPTIONS=") + (asan_options ? asan_options : "") + ":verify_asan_link_order=0");
  return faults;
}

} // namespace wavrot_test
