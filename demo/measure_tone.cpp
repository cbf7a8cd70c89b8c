// measure_tone: finds the dominant frequency of the complex signal a + j*b in
// a stereo 32-bit float WAVE file (an I/Q recording). Positive and negative
// frequencies are told apart.
//
//   measure_tone [-q] FILE.wav
//   measure_tone --spectrum FILE.wav
//
// Prints the frequency in Hz, the sample rate, the number of frames and the
// tone's amplitude; with -q only "FREQUENCY SAMPLE_RATE" on one line. With
// --spectrum it prints the spectrum instead, one "FREQUENCY_HZ LEVEL_DB" line
// per bin from -fs/2 up to just below +fs/2, ready for gnuplot; 0 dB is a
// full-scale tone (amplitude 1).
//
// The file is walked chunk by chunk: the "fmt " chunk must say IEEE float
// (format 3, or the extensible format with a float subformat), 2 channels,
// 32 bits. The "data" chunk is read as far as the file really goes, so a
// size field that promises more bytes than there are does no harm.
//
// Method: a Hann-windowed, four times zero-padded FFT of up to 2^17 frames
// finds the peak bin; a golden-section search on the windowed spectrum
// around that bin then finds the maximum to well below 0.001 Hz for a clean
// tone.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <numbers>
#include <string>
#include <vector>

namespace {

using cplx = std::complex<double>;
constexpr double two_pi = 2.0 * std::numbers::pi;
constexpr std::size_t max_analysis_frames = std::size_t{1} << 17;

std::uint32_t get_u32(const unsigned char* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

std::uint16_t get_u16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

float get_f32(const unsigned char* p) {
  const std::uint32_t bits = get_u32(p);
  float f = 0.0f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

struct recording {
  std::uint32_t sample_rate = 0;
  std::uint64_t frames = 0;    // complete frames in the file
  std::vector<cplx> samples;   // the first frames, at most max_analysis_frames
  std::size_t non_finite = 0;  // frames among them with a NaN or infinity, taken as 0
};

[[noreturn]] void fail(const std::string& message) {
  std::cerr << "measure_tone: " << message << '\n';
  std::exit(1);
}

recording read_recording(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail("cannot open '" + path + "': " + std::strerror(errno));
  in.seekg(0, std::ios::end);
  const auto file_length = static_cast<std::uint64_t>(in.tellg());
  in.seekg(0);

  unsigned char riff[12];
  if (!in.read(reinterpret_cast<char*>(riff), sizeof riff) || std::memcmp(riff, "RIFF", 4) != 0 ||
      std::memcmp(riff + 8, "WAVE", 4) != 0)
    fail("'" + path + "' is not a RIFF/WAVE file");

  recording rec;
  bool have_format = false;
  std::uint64_t pos = 12;
  for (;;) {
    unsigned char chunk[8];
    in.seekg(static_cast<std::streamoff>(pos));
    if (pos + 8 > file_length || !in.read(reinterpret_cast<char*>(chunk), sizeof chunk))
      fail("'" + path + "' has no \"data\" chunk");
    const std::uint32_t size = get_u32(chunk + 4);
    const std::uint64_t body = pos + 8;

    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      unsigned char fmt[40] = {};
      const std::size_t want = std::min<std::size_t>(size, sizeof fmt);
      if (size < 16 || !in.read(reinterpret_cast<char*>(fmt), static_cast<std::streamsize>(want)))
        fail("'" + path + "' has a broken \"fmt \" chunk");
      std::uint16_t format = get_u16(fmt);
      if (format == 0xFFFE && size >= 26) format = get_u16(fmt + 24); // extensible: subformat
      const std::uint16_t channels = get_u16(fmt + 2);
      const std::uint16_t bits = get_u16(fmt + 14);
      if (format != 3 || channels != 2 || bits != 32)
        fail("'" + path + "' is not stereo 32-bit float (format " + std::to_string(format) + ", " +
             std::to_string(channels) + " channels, " + std::to_string(bits) + " bits)");
      rec.sample_rate = get_u32(fmt + 4);
      if (rec.sample_rate == 0) fail("'" + path + "' gives a sample rate of 0");
      have_format = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!have_format) fail("'" + path + "' has its \"data\" chunk before the \"fmt \" chunk");
      // Trust the size field only as far as the file really goes; 0 and
      // 0xFFFFFFFF are the usual marks of a size that was never filled in.
      std::uint64_t bytes = file_length - body;
      if (size != 0 && size != 0xFFFFFFFFu) bytes = std::min<std::uint64_t>(bytes, size);
      rec.frames = bytes / 8;
      const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(rec.frames, max_analysis_frames));
      std::vector<unsigned char> raw(n * 8);
      if (!in.read(reinterpret_cast<char*>(raw.data()), static_cast<std::streamsize>(raw.size())))
        fail("cannot read '" + path + "'");
      rec.samples.resize(n);
      for (std::size_t i = 0; i < n; ++i) {
        const double a = get_f32(&raw[8 * i]);
        const double b = get_f32(&raw[8 * i + 4]);
        if (std::isfinite(a) && std::isfinite(b)) {
          rec.samples[i] = cplx(a, b);
        } else {
          rec.samples[i] = cplx(0.0, 0.0);
          ++rec.non_finite;
        }
      }
      return rec;
    }
    pos = body + size + (size & 1u); // chunks are padded to an even length
  }
}

// In-place iterative radix-2 FFT, X[k] = sum x[n] exp(-j*2*pi*k*n/N).
void fft(std::vector<cplx>& x) {
  const std::size_t n = x.size();
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(x[i], x[j]);
  }
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const std::size_t half = len / 2;
    std::vector<cplx> twiddle(half);
    for (std::size_t k = 0; k < half; ++k) twiddle[k] = std::polar(1.0, -two_pi * static_cast<double>(k) / static_cast<double>(len));
    for (std::size_t start = 0; start < n; start += len) {
      for (std::size_t k = 0; k < half; ++k) {
        const cplx u = x[start + k];
        const cplx v = x[start + k + half] * twiddle[k];
        x[start + k] = u + v;
        x[start + k + half] = u - v;
      }
    }
  }
}

// |sum w[n] x[n] exp(-j*omega*n)|, omega in radians per frame.
double spectrum_magnitude(const std::vector<cplx>& windowed, double omega) {
  cplx sum = 0.0;
  for (std::size_t n = 0; n < windowed.size(); ++n) sum += windowed[n] * std::polar(1.0, -omega * static_cast<double>(n));
  return std::abs(sum);
}

struct tone {
  double frequency = 0.0; // Hz, negative below zero
  double amplitude = 0.0;
};

struct windowed_samples {
  std::vector<cplx> values;
  double window_sum = 0.0; // a tone of amplitude A peaks at A * window_sum
};

windowed_samples hann_windowed(const recording& rec) {
  const std::size_t m = rec.samples.size();
  if (m < 2) fail("too few frames to measure a frequency");
  windowed_samples out;
  out.values.resize(m);
  for (std::size_t n = 0; n < m; ++n) {
    const double w = 0.5 - 0.5 * std::cos(two_pi * (static_cast<double>(n) + 0.5) / static_cast<double>(m));
    out.values[n] = w * rec.samples[n];
    out.window_sum += w;
  }
  return out;
}

// The windowed samples, zero-padded to a power of two of at least
// min_size, transformed.
std::vector<cplx> padded_spectrum(const windowed_samples& windowed, std::size_t min_size) {
  std::size_t size = 1;
  while (size < min_size) size <<= 1;
  std::vector<cplx> spectrum(size, cplx(0.0, 0.0));
  std::copy(windowed.values.begin(), windowed.values.end(), spectrum.begin());
  fft(spectrum);
  return spectrum;
}

tone find_tone(const recording& rec) {
  const std::size_t m = rec.samples.size();
  const double fs = rec.sample_rate;
  const windowed_samples hann = hann_windowed(rec);
  const std::vector<cplx>& windowed = hann.values;
  const double window_sum = hann.window_sum;

  const std::vector<cplx> spectrum = padded_spectrum(hann, 4 * m);
  const std::size_t size = spectrum.size();
  std::size_t peak = 0;
  for (std::size_t k = 1; k < size; ++k)
    if (std::norm(spectrum[k]) > std::norm(spectrum[peak])) peak = k;
  if (std::norm(spectrum[peak]) == 0.0)
    fail(rec.non_finite == m ? "the recording holds only NaN or infinite samples" : "the recording is silent");

  // Bins above the middle are negative frequencies.
  const double bin = two_pi / static_cast<double>(size);
  const double coarse = peak < size / 2 ? static_cast<double>(peak) * bin
                                        : -static_cast<double>(size - peak) * bin;

  // The peak bin lies within half a padded bin of the maximum, well inside
  // the main lobe, so the magnitude is unimodal on +-1 padded bin.
  const double ratio = (std::sqrt(5.0) - 1.0) / 2.0;
  double lo = coarse - bin, hi = coarse + bin;
  double x1 = hi - ratio * (hi - lo), x2 = lo + ratio * (hi - lo);
  double f1 = spectrum_magnitude(windowed, x1), f2 = spectrum_magnitude(windowed, x2);
  for (int i = 0; i < 200 && (hi - lo) * fs / two_pi > 1e-7; ++i) {
    if (f1 < f2) {
      lo = x1; x1 = x2; f1 = f2;
      x2 = lo + ratio * (hi - lo);
      f2 = spectrum_magnitude(windowed, x2);
    } else {
      hi = x2; x2 = x1; f2 = f1;
      x1 = hi - ratio * (hi - lo);
      f1 = spectrum_magnitude(windowed, x1);
    }
  }
  const double omega = (lo + hi) / 2.0;
  return {omega * fs / two_pi, spectrum_magnitude(windowed, omega) / window_sum};
}

// One line per bin, from -fs/2 (bin size/2) up through the negative bins to
// 0 Hz and on to the last bin below +fs/2. Levels are floored at -300 dB so
// that a silent bin still gives a number.
void print_spectrum(const recording& rec) {
  const windowed_samples hann = hann_windowed(rec);
  const std::vector<cplx> spectrum = padded_spectrum(hann, hann.values.size());
  const std::size_t size = spectrum.size();
  const double fs = rec.sample_rate;
  std::cout << "# frequency_hz level_db\n" << std::fixed;
  for (std::size_t i = 0; i < size; ++i) {
    const std::size_t k = (i + size / 2) % size;
    const double frequency = (static_cast<double>(i) - static_cast<double>(size / 2)) * fs / static_cast<double>(size);
    const double level = 20.0 * std::log10(std::max(std::abs(spectrum[k]) / hann.window_sum, 1e-15));
    std::cout << std::setprecision(4) << frequency << ' ' << std::setprecision(2) << level << '\n';
  }
}

} // namespace

int main(int argc, char** argv) {
  bool quiet = false;
  bool spectrum = false;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-q") quiet = true;
    else if (arg == "--spectrum") spectrum = true;
    else files.push_back(arg);
  }
  if (files.size() != 1) {
    std::cerr << "usage: measure_tone [-q] FILE.wav\n"
                 "       measure_tone --spectrum FILE.wav\n";
    return 2;
  }
  const std::string& path = files.front();

  const recording rec = read_recording(path);
  if (spectrum) {
    print_spectrum(rec);
    return std::cout.flush() ? 0 : 1;
  }
  const tone t = find_tone(rec);
  std::cout << std::fixed;
  if (quiet) {
    std::cout << std::setprecision(4) << t.frequency << ' ' << rec.sample_rate << '\n';
  } else {
    std::cout << "frequency:   " << std::setprecision(4) << t.frequency << " Hz\n"
              << "sample rate: " << rec.sample_rate << " Hz\n"
              << "frames:      " << rec.frames << '\n'
              << "amplitude:   " << std::setprecision(6) << t.amplitude << '\n';
  }
  return 0;
}
