/*
 * Gives the end-to-end tests their fixtures: scratch directories that clean up after themselves,
 * whole-file byte reads and writes, synthetic recordings, and the bytes the tool should produce
 * for them, computed with the reference rotation model. rotated() does the rotation itself;
 * rotated_recording() and rotated_after_cut() shape their inputs and pass them to it. same_bytes()
 * and is_prefix() share first_difference(), so a failure reports an offset instead of dumping
 * bytes.
 */
#include "test_support.hpp"

#include "rotation/reference/reference_model.hpp"
#include "sample_path.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace wavrot_test {

scratch_directory::scratch_directory() {
  std::string pattern = (fs::temp_directory_path() / "wavrot_test.XXXXXX").string();
  // mkdtemp rewrites the XXXXXX in place, so the path is copied only after it succeeds.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a scratch directory");
  path_ = pattern;
}

scratch_directory::~scratch_directory() {
  std::error_code ignored;
  // Tests take permissions away; give them back so that everything can go.
  for (auto it = fs::recursive_directory_iterator(path_, ignored); it != fs::recursive_directory_iterator();
       it.increment(ignored)) {
    // Symbolic links are skipped so that no permissions change on anything they point to outside
    // the directory.
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  // All errors are swallowed because a destructor must not throw.
  fs::remove_all(path_, ignored);
}

void write_file(const fs::path& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  // A failed open or write leaves the stream failed, so checking the flush catches either.
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A missing file reads as an empty string; tests rely on this to check that an output was left
  // empty.
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string sample_bytes(const std::vector<float>& samples) {
  return {reinterpret_cast<const char*>(samples.data()), samples.size() * sizeof(float)};
}

std::string recording(std::size_t frames, std::size_t remainder) {
  std::vector<float> samples(2 * frames);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<float>(static_cast<int>(i * 37 % 101) - 50) / 7.0f;
  // The header's data length counts frame bytes only, not the remainder: with 3 frames it is 24,
  // and the 3 trailing 0x7f bytes fall outside it.
  return wave_header(static_cast<std::uint32_t>(frames * 8)) + sample_bytes(samples) + std::string(remainder, '\x7f');
}

const std::string& long_recording() {
  static const std::string bytes = recording(3 * wavrot::block_frames + 5'000, 5);
  return bytes;
}

std::string rotated(std::string_view input, std::size_t header_length, double rate) {
  // With no complete frame, only the header part of the input is returned.
  if (input.size() < header_length + 8) return std::string(input.substr(0, header_length));
  const std::size_t frames = (input.size() - header_length) / 8;
  std::vector<float> samples(2 * frames);
  std::memcpy(samples.data(), input.data() + header_length, frames * 8);
  double phase = 0.0;
  wavrot::reference::rotate_block_reference(samples.data(), frames, phase, wavrot::reference::compute_phase_step(rate));
  return std::string(input.substr(0, header_length)) + sample_bytes(samples);
}

std::string rotated_recording(std::string_view input, double rate) {
  return rotated(input, canonical_header_length, rate);
}

std::string rotated_after_cut(const std::string& original, std::uint64_t length, double rate) {
  constexpr std::size_t header = canonical_header_length;
  const std::size_t frames = (original.size() - header) / 8;
  std::string input = original.substr(0, header + 8 * frames);
  // The data is kept up to `length`, rounded down to whole 4-byte samples, and the rest is zeroed:
  // a cut at header + 803 keeps header + 800.
  const std::size_t whole_samples_end =
      length <= header ? header : std::min<std::size_t>(input.size(), header + (length - header) / 4 * 4);
  std::fill(input.begin() + static_cast<std::ptrdiff_t>(whole_samples_end), input.end(), '\0');
  return rotated_recording(input, rate);
}

namespace {

std::size_t first_difference(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return i;
}

} // namespace

::testing::AssertionResult same_bytes(std::string_view actual, std::string_view expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "lengths " << actual.size() << " and " << expected.size()
                                       << ", first difference at byte " << first_difference(actual, expected);
}

::testing::AssertionResult is_prefix(std::string_view actual, std::string_view expected) {
  const std::size_t same = first_difference(actual, expected);
  // Succeeds when the common prefix covers all of `actual`; an empty `actual` always passes.
  if (same == actual.size()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual.size() << " bytes of an expected " << expected.size()
                                       << ", first difference at byte " << same;
}

} // namespace wavrot_test
