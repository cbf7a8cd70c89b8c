#pragma once
// The tool's control flow: paths from the command line, the rate, the two
// sound files, the sample path, and the exit status.
#include "sample_path.hpp"

#include <span>
#include <string>
#include <string_view>

namespace wavrot {

// The arguments after the program name joined with single spaces, empty ones
// included; the bytes are taken as they are.
std::string join_arguments(std::span<const std::string_view> arguments);

// The input path less its last four bytes (nothing when it has four or
// fewer), followed by "_rot.wav". The cut counts bytes only.
std::string derive_output_path(std::string_view input_path);

// Runs the tool once; returns the exit status (0 on full success, else 1
// after one line on standard error). The frames go through the widest kernel
// this processor runs, or as `settings` say. Without `settings`, as the tool
// itself: memory running out ends the process with status 1 and the line
// "wavrot: out of memory", and a write past the file size limit or into a
// pipe whose reader has gone fails like any other instead of ending it.
int run(int argc, char** argv);
int run(int argc, char** argv, const frame_loop_settings& settings);

} // namespace wavrot
