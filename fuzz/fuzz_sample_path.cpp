// Any bytes as the input recording: the header pass and the frame loop on real
// files. Besides running them under the sanitizers, it checks that:
//   - the header length is that of the first "data" tag in the first 256
//     bytes (7 without one);
//   - the output holds the smaller of the input length and the header length,
//     plus 8 bytes for every complete frame after the header;
//   - the header bytes are copied unchanged and every frame is what the
//     reference numeric model makes of it, to the bit;
//   - the input is left as it was, and neither file reports a failure.
// The rate is picked from a small set by the last byte of the input, so that
// the fuzzer can steer it.
//
// The frame loop runs the widest vector kernel this processor has, so the
// frame check is also a differential test of that kernel against the
// reference model.
#include "rotation/kernel_choice.hpp"
#include "rotation/reference/reference_model.hpp"
#include "sample_path.hpp"
#include "scratch_file.hpp"
#include "sound_file.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

using wavrot_fuzz::check;

namespace {

double rate_for(std::string_view bytes) {
  static const double rates[] = {0.0,  1.0,   -1.0,   2.5,    62.5, 0.7,
                                 -0.0, 1e-300, 1e300, 125.0, std::numeric_limits<double>::infinity(),
                                 std::numeric_limits<double>::quiet_NaN()};
  const auto pick = bytes.empty() ? 0u : static_cast<unsigned char>(bytes.back());
  return rates[pick % std::size(rates)];
}

std::size_t expected_header_length(std::string_view bytes) {
  const std::size_t tag = bytes.substr(0, wavrot::search_window_length).find("data");
  return tag == std::string_view::npos ? 7 : tag + 8;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  static const std::string in_path = wavrot_fuzz::scratch_path("in.wav");
  static const std::string out_path = wavrot_fuzz::scratch_path("in_rot.wav");
  wavrot_fuzz::write_file(in_path, bytes);

  const double phase_step = wavrot::reference::compute_phase_step(rate_for(bytes));
  std::size_t header_length = 0;
  {
    wavrot::input_file input;
    check(input.open(in_path), "the input opens");
    wavrot::output_file output;
    check(output.create(out_path, input), "the output is created");
    const auto passed = wavrot::pass_header(input, output);
    check(passed.has_value(), "a file that stays as it is has its header passed");
    header_length = passed.value_or(0);
    wavrot::rotate_frames(input, output, phase_step, header_length, {wavrot::widest_kernel(), {}});
    output.close();
    input.close();
    check(input.failure().empty(), "reading a file that stays as it is never fails");
    check(output.failure().empty(), "writing to the scratch directory never fails");
  }

  check(header_length == expected_header_length(bytes), "header length from the first tag");
  const std::uint64_t frames = size >= header_length + 8 ? (size - header_length) / 8 : 0;
  const std::size_t copied = std::min(size, header_length);
  const std::string output = wavrot_fuzz::read_file(out_path);
  check(output.size() == copied + 8 * frames, "output length: the header copied plus 8 bytes per frame");
  check(output.compare(0, copied, bytes.substr(0, copied)) == 0, "the header is copied unchanged");

  std::vector<float> samples(2 * frames);
  if (frames > 0) std::memcpy(samples.data(), bytes.data() + header_length, 8 * frames);
  double phase = 0.0;
  wavrot::reference::rotate_block_reference(samples.data(), frames, phase, phase_step);
  const std::string_view expected(reinterpret_cast<const char*>(samples.data()), 8 * frames);
  check(wavrot_fuzz::first_difference(std::string_view(output).substr(copied), expected) == 8 * frames,
        "every frame as the reference model makes it");

  check(wavrot_fuzz::read_file(in_path) == bytes, "the input is left unchanged");
  return 0;
}
