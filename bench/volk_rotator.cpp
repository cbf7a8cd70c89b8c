// What a user could run instead of wavrot: the same job written as a plain
// program around VOLK's rotator, which turns the phasor by one complex product
// per frame in single precision and so drifts from the exact model.
//
//   volk_rotator FILE                 rotates FILE into FILE-minus-4-bytes_rot.wav,
//                                     by the rate in ./df.txt, as wavrot does
//   volk_rotator --compare EXACT OUT  how far OUT lies from EXACT, sample by sample
//
// For the benchmarks only; the tool never links VOLK.
#include <volk/volk.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <numbers>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t chunk_bytes = std::size_t{1} << 20;
constexpr std::size_t frame_bytes = 8;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "volk_rotator: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(1);
}

// Fills the buffer unless the file ends first; returns the bytes read.
std::size_t read_full(int fd, void* buffer, std::size_t n, const char* path) {
  auto* bytes = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < n) {
    const ssize_t got = ::read(fd, bytes + done, n - done);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      fail(std::string("cannot read ") + path);
    }
    done += static_cast<std::size_t>(got);
  }
  return done;
}

void write_full(int fd, const void* buffer, std::size_t n, const char* path) {
  const auto* bytes = static_cast<const char*>(buffer);
  while (n > 0) {
    const ssize_t put = ::write(fd, bytes, n);
    if (put < 0) {
      if (errno == EINTR) continue;
      fail(std::string("cannot write ") + path);
    }
    bytes += put;
    n -= static_cast<std::size_t>(put);
  }
}

int open_input(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail(std::string("cannot open ") + path);
  return fd;
}

// The header as wavrot finds it: up to and including the four bytes after the
// first "data" tag in the first 256 bytes, or 7 bytes without one. Reads it
// and leaves the file at the first frame.
std::size_t read_header(int fd, char (&header)[260], const char* path) {
  const std::size_t got = read_full(fd, header, sizeof header, path);
  const std::string_view window(header, std::min<std::size_t>(got, 256));
  const std::size_t tag = window.find("data");
  const std::size_t length = tag == std::string_view::npos ? 7 : tag + 8;
  if (::lseek(fd, static_cast<off_t>(std::min(got, length)), SEEK_SET) < 0) fail(std::string("cannot seek ") + path);
  return std::min(got, length);
}

// The rate: the first number in df.txt, 0 when there is none.
double read_rate() {
  std::FILE* file = std::fopen("df.txt", "r");
  if (file == nullptr) return 0.0;
  char line[256] = {};
  const bool got = std::fgets(line, sizeof line, file) != nullptr;
  std::fclose(file);
  return got ? std::strtod(line, nullptr) : 0.0;
}

int rotate(const char* input_path) {
  const std::string in_path = input_path;
  const std::string out_path = in_path.substr(0, in_path.size() < 4 ? 0 : in_path.size() - 4) + "_rot.wav";
  const double phase_step = 2.0 * std::numbers::pi * read_rate() / 125.0;
  const lv_32fc_t increment(static_cast<float>(std::cos(phase_step)), static_cast<float>(std::sin(phase_step)));
  // Starting at one step, so that the first frame is already turned by it.
  lv_32fc_t phase = increment;

  const int in = open_input(input_path);
  const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (out < 0) fail("cannot create " + out_path);
  char header[260];
  write_full(out, header, read_header(in, header, input_path), out_path.c_str());

  const std::size_t alignment = volk_get_alignment();
  auto* samples = static_cast<lv_32fc_t*>(volk_malloc(chunk_bytes, alignment));
  auto* rotated = static_cast<lv_32fc_t*>(volk_malloc(chunk_bytes, alignment));
  if (samples == nullptr || rotated == nullptr) fail("cannot allocate the buffers");
  for (;;) {
    // A remainder of fewer than 8 bytes at the end is dropped.
    const std::size_t frames = read_full(in, samples, chunk_bytes, input_path) / frame_bytes;
    if (frames == 0) break;
    // The rotator carries its running phase from one chunk to the next.
    volk_32fc_s32fc_x2_rotator_32fc(rotated, samples, increment, &phase, static_cast<unsigned>(frames));
    write_full(out, rotated, frames * frame_bytes, out_path.c_str());
  }
  volk_free(samples);
  volk_free(rotated);
  ::close(in);
  if (::close(out) != 0) fail("cannot write " + out_path);
  return 0;
}

// Largest absolute difference between the samples of the two outputs, over
// the first chunk (131072 frames), before the phase has drifted far, and over
// all; and the share of samples whose bits are the same. The header is
// skipped in both.
int compare(const char* exact_path, const char* other_path) {
  const int exact = open_input(exact_path);
  const int other = open_input(other_path);
  char header[260];
  read_header(exact, header, exact_path);
  read_header(other, header, other_path);

  const std::size_t count = chunk_bytes / sizeof(float);
  auto* a = static_cast<float*>(volk_malloc(chunk_bytes, volk_get_alignment()));
  auto* b = static_cast<float*>(volk_malloc(chunk_bytes, volk_get_alignment()));
  if (a == nullptr || b == nullptr) fail("cannot allocate the buffers");
  unsigned long long samples = 0, identical = 0, unordered = 0;
  double largest = 0.0, largest_first = 0.0, largest_exact = 0.0, largest_other = 0.0;
  for (;;) {
    const std::size_t got_a = read_full(exact, a, chunk_bytes, exact_path) / sizeof(float);
    const std::size_t got_b = read_full(other, b, chunk_bytes, other_path) / sizeof(float);
    if (got_a != got_b) {
      std::fprintf(stderr, "volk_rotator: %s and %s differ in length\n", exact_path, other_path);
      return 1;
    }
    for (std::size_t k = 0; k < got_a; ++k) {
      if (std::memcmp(&a[k], &b[k], sizeof(float)) == 0) {
        ++identical;
        continue;
      }
      const double d = std::fabs(static_cast<double>(a[k]) - static_cast<double>(b[k]));
      if (std::isnan(d)) {
        ++unordered;
      } else if (d > largest) {
        largest = d;
        largest_exact = a[k];
        largest_other = b[k];
      }
    }
    if (samples == 0) largest_first = largest;
    samples += got_a;
    if (got_a < count) break;
  }
  volk_free(a);
  volk_free(b);
  std::printf("samples: %llu\n"
              "largest difference: %.3g (%.9g where the exact output has %.9g)\n"
              "largest difference in the first 131072 frames: %.3g\n"
              "bit-identical: %llu samples, a share of %.3g\n",
              samples, largest, largest_other, largest_exact, largest_first, identical,
              samples == 0 ? 1.0 : static_cast<double>(identical) / static_cast<double>(samples));
  if (unordered > 0) std::printf("NaNs with different bits: %llu\n", unordered);
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  if (argc == 2) return rotate(argv[1]);
  if (argc == 4 && std::strcmp(argv[1], "--compare") == 0) return compare(argv[2], argv[3]);
  std::fprintf(stderr, "usage: volk_rotator FILE\n       volk_rotator --compare EXACT_OUTPUT VOLK_OUTPUT\n");
  return 2;
}
