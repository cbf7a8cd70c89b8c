// Real recordings: complex tones written by sox as stereo 32-bit float WAVE
// files, whose headers are longer than the canonical 44 bytes (an 18-byte
// format chunk), as sox writes them with a "fact" chunk, without it, and with
// more chunks before the data. The tool must copy the header
// byte for byte, sox must read the output as a valid file of the same length,
// and a tone at f must come out at f + rate·fs/125.
#include "run_tool.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace wavrot_test;

std::optional<std::string> find_program(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream directories(path ? path : "/usr/bin:/bin");
  for (std::string directory; std::getline(directories, directory, ':');) {
    const std::string candidate = directory + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

// Runs a program from the sound tool kit in `dir`.
tool_result run_program(const std::string& program, const fs::path& dir, const std::vector<std::string>& arguments) {
  run_options options = within(std::chrono::seconds(60));
  options.binary = program;
  return run_tool(dir, arguments, options);
}

// ---------------------------------------------------------------------------
// RIFF chunks

struct chunk {
  std::string id;
  std::string body;
};

std::uint32_t le32(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}

std::string le32_bytes(std::uint32_t value) { return {reinterpret_cast<const char*>(&value), 4}; }

// The chunks of a WAVE file, in file order.
std::vector<chunk> split_chunks(const std::string& file) {
  std::vector<chunk> chunks;
  if (file.size() < 12 || file.compare(0, 4, "RIFF") != 0 || file.compare(8, 4, "WAVE") != 0) return chunks;
  for (std::size_t at = 12; at + 8 <= file.size();) {
    const std::uint32_t size = le32(file, at + 4);
    chunks.push_back({file.substr(at, 4), file.substr(at + 8, size)});
    at += 8 + size + (size & 1);
  }
  return chunks;
}

std::string join_chunks(const std::vector<chunk>& chunks) {
  std::string body = "WAVE";
  for (const chunk& c : chunks) {
    body += c.id + le32_bytes(static_cast<std::uint32_t>(c.body.size())) + c.body;
    if (c.body.size() & 1) body += '\0';
  }
  return "RIFF" + le32_bytes(static_cast<std::uint32_t>(body.size())) + body;
}

// The header ends with the data chunk's size field.
std::size_t header_length_of(const std::string& file) {
  std::size_t at = 12;
  for (const chunk& c : split_chunks(file)) {
    if (c.id == "data") return at + 8;
    at += 8 + c.body.size() + (c.body.size() & 1);
  }
  return 0;
}

// sox as it writes the file: "fmt " of 18 bytes, "fact", "data".
std::vector<chunk> as_written(std::vector<chunk> chunks) { return chunks; }

// Only "fmt " and "data": 46 bytes of header.
std::vector<chunk> without_fact(std::vector<chunk> chunks) {
  std::erase_if(chunks, [](const chunk& c) { return c.id == "fact"; });
  return chunks;
}

// A list of text and an odd-sized chunk with its pad byte before the "fact"
// chunk, all before the data.
std::vector<chunk> with_more_chunks(std::vector<chunk> chunks) {
  const std::string info_text = "wavrot recording test";
  const chunk list{"LIST", "INFO" + std::string("ICMT") + le32_bytes(static_cast<std::uint32_t>(info_text.size() + 1)) +
                               info_text + '\0'};
  const chunk odd{"JUNK", std::string(7, '\x5a')};
  auto fact = std::find_if(chunks.begin(), chunks.end(), [](const chunk& c) { return c.id == "fact"; });
  chunks.insert(fact, {list, odd});
  return chunks;
}

// ---------------------------------------------------------------------------
// Measuring a tone

std::vector<float> floats(std::string_view raw) {
  std::vector<float> samples(raw.size() / 4);
  std::memcpy(samples.data(), raw.data(), samples.size() * 4);
  return samples;
}

// sox reads float samples through its own fixed-point format, which may move
// them by about an ulp; a sample from another offset would be far off.
::testing::AssertionResult same_samples(std::string_view decoded, std::string_view written) {
  const std::vector<float> a = floats(decoded), b = floats(written);
  if (a.size() != b.size()) return ::testing::AssertionFailure() << a.size() << " samples instead of " << b.size();
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!(std::abs(a[i] - b[i]) <= 1e-7f)) {
      return ::testing::AssertionFailure() << "sample " << i << " reads as " << a[i] << " instead of " << b[i];
    }
  }
  return ::testing::AssertionSuccess();
}

std::vector<std::complex<double>> complex_samples(std::string_view raw_floats) {
  const std::vector<float> samples = floats(raw_floats);
  std::vector<std::complex<double>> z(samples.size() / 2);
  for (std::size_t n = 0; n < z.size(); ++n) z[n] = {samples[2 * n], samples[2 * n + 1]};
  return z;
}

// |X(f)| / (N · rms): 1 for a pure complex tone at exactly f, near 0 for one
// far from it. A Goertzel-style single-frequency transform, in double.
double tone_share(const std::vector<std::complex<double>>& z, double frequency, double frames_per_second) {
  std::complex<double> sum = 0.0;
  double power = 0.0;
  const double cycles_per_frame = frequency / frames_per_second;
  for (std::size_t n = 0; n < z.size(); ++n) {
    double cycles = cycles_per_frame * static_cast<double>(n);
    cycles -= std::floor(cycles);
    sum += z[n] * std::polar(1.0, -2.0 * std::numbers::pi * cycles);
    power += std::norm(z[n]);
  }
  if (power == 0.0) return 0.0;
  return std::abs(sum) / std::sqrt(power * static_cast<double>(z.size()));
}

// ---------------------------------------------------------------------------

struct recording_case {
  const char* what;
  int frames_per_second;
  double tone;  // Hz, negative below zero
  double rate;
  std::vector<chunk> (*layout)(std::vector<chunk>);
};

class Recordings : public scratch_test {
 protected:
  void SetUp() override {
    sox_ = find_program("sox");
    if (!sox_) GTEST_SKIP() << "recordings not tested: sox is not installed (Debian package sox)";
  }

  // One second of a complex tone: cos on the first channel, ±sin on the second.
  std::string make_tone(int frames_per_second, double tone) {
    const std::string frequency = std::to_string(std::abs(tone));
    const tool_result made = run_program(*sox_, dir_.path(),
                                         {"-D", "-n", "-r", std::to_string(frames_per_second), "-c", "2", "-b", "32",
                                          "-e", "floating-point", "tone.wav", "synth", "1", "sine", frequency, "0", "25",
                                          "sine", frequency, "0", tone < 0 ? "50" : "0", "vol", "0.5"});
    EXPECT_EQ(made.status, 0) << made.err;
    return read_file(dir_ / "tone.wav");
  }

  std::optional<std::string> sox_;
};

TEST_F(Recordings, HeaderKeptValidFileAndToneShifted) {
  const recording_case cases[] = {
      {"as sox writes it", 48000, 1000.0, 2.5, as_written},
      {"without the fact chunk", 44100, -3000.0, -1.0, without_fact},
      {"more chunks before the data", 96000, 5000.0, 0.7, with_more_chunks},
      {"shifted by half the frame rate, past the top", 8000, 1000.0, 62.5, as_written},
  };
  for (const recording_case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string input = join_chunks(c.layout(split_chunks(make_tone(c.frames_per_second, c.tone))));
    const std::size_t header_length = header_length_of(input);
    ASSERT_GT(header_length, canonical_header_length);
    ASSERT_LE(header_length, 260u);
    const std::size_t frames = static_cast<std::size_t>(c.frames_per_second);
    ASSERT_EQ(input.size(), header_length + 8 * frames);
    write_file(dir_ / "rec.wav", input);

    // sox itself takes the rearranged input, and it holds the tone.
    const tool_result decoded_input = run_program(*sox_, dir_.path(), {"rec.wav", "-t", "f32", "-"});
    ASSERT_EQ(decoded_input.status, 0) << decoded_input.err;
    EXPECT_EQ(decoded_input.err, "");
    EXPECT_GT(tone_share(complex_samples(decoded_input.out), c.tone, c.frames_per_second), 0.999);

    std::ostringstream rate_text;
    rate_text << c.rate;
    write_file(dir_ / "df.txt", rate_text.str() + "\n");
    const tool_result result = run_tool(dir_.path(), {"rec.wav"}, within(std::chrono::seconds(60)));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");

    const std::string output = read_file(dir_ / "rec_rot.wav");
    ASSERT_EQ(output.size(), input.size());
    EXPECT_TRUE(same_bytes(std::string_view(output).substr(0, header_length), std::string_view(input).substr(0, header_length)));

    // sox reads the output as a valid file of the same length and format,
    // without a warning, and finds the samples the tool wrote.
    const tool_result length = run_program(*sox_, dir_.path(), {"--i", "-s", "rec_rot.wav"});
    EXPECT_EQ(length.status, 0) << length.err;
    EXPECT_EQ(length.out, std::to_string(frames) + "\n");
    const tool_result info = run_program(*sox_, dir_.path(), {"--i", "rec_rot.wav"});
    EXPECT_EQ(info.status, 0) << info.err;
    for (const std::string& line : {std::string("Channels       : 2"),
                                    "Sample Rate    : " + std::to_string(c.frames_per_second),
                                    std::string("Sample Encoding: 32-bit Floating Point PCM")}) {
      EXPECT_NE(info.out.find(line + "\n"), std::string::npos) << "sox does not say " << line;
    }
    const tool_result decoded = run_program(*sox_, dir_.path(), {"rec_rot.wav", "-t", "f32", "-"});
    ASSERT_EQ(decoded.status, 0) << decoded.err;
    EXPECT_EQ(decoded.err, "");
    EXPECT_TRUE(same_samples(decoded.out, std::string_view(output).substr(header_length)));

    const double shift = c.rate * c.frames_per_second / 125.0;
    const auto z = complex_samples(decoded.out);
    EXPECT_GT(tone_share(z, c.tone + shift, c.frames_per_second), 0.999) << "no tone at " << c.tone + shift << " Hz";
    EXPECT_LT(tone_share(z, c.tone, c.frames_per_second), 0.01) << "tone left at " << c.tone << " Hz";
    EXPECT_LT(tone_share(z, -(c.tone + shift), c.frames_per_second), 0.01) << "mirror tone at " << -(c.tone + shift) << " Hz";
  }
}

} // namespace
