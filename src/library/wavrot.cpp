// The C interface of include/wavrot/wavrot.h over the stream rotator, the
// kernel choice and the rate file's rules. No exception crosses it: what can
// throw (memory for the kernel list, a rate's item, a rotator) is caught here.
#include "wavrot/wavrot.h"

#include "library/stream_rotator.hpp"
#include "library/version.hpp"
#include "rate_rules.hpp"
#include "rotation/kernel_choice.hpp"
#include "rotation/reference/reference_model.hpp"

#include <atomic>
#include <cstdint>
#include <new>
#include <string_view>

struct wavrot_rotator {
  wavrot::stream_rotator stream;
};

namespace {

using wavrot::vector_kernel;

constexpr const char* reference_name = "reference";

// The kernel every rotator uses, null for the reference model: the only state
// the rotators share. Set first to the widest this processor runs.
std::atomic<const vector_kernel*>& kernel_in_use() {
  static std::atomic<const vector_kernel*> kernel{wavrot::widest_kernel()};
  return kernel;
}

// The kernel in use; the reference when the list of kernels cannot be made
// for want of memory: the same bits, only slower.
const vector_kernel* current_kernel() noexcept {
  try {
    return kernel_in_use().load(std::memory_order_acquire);
  } catch (...) {
    return nullptr;
  }
}

// Whether two different buffers of `frames` frames share a byte, compared as
// integers so that unrelated buffers compare too.
bool overlap(const void* in, const void* out, std::size_t frames) {
  const auto a = reinterpret_cast<std::uintptr_t>(in);
  const auto b = reinterpret_cast<std::uintptr_t>(out);
  constexpr std::size_t frame_bytes = 2 * sizeof(float);
  const std::size_t bytes = frames > SIZE_MAX / frame_bytes ? SIZE_MAX : frames * frame_bytes;
  return a < b ? b - a < bytes : a - b < bytes;
}

} // namespace

const char* wavrot_version(void) { return WAVROT_VERSION; }

double wavrot_rate_from_text(const char* text, size_t length) {
  if (text == nullptr) length = 0;
  try {
    wavrot::byte_source source(std::string_view(text == nullptr ? "" : text, length));
    const wavrot::value_token token = wavrot::read_value_token(source);
    return wavrot::convert_numeric_token(token.bytes, token.floating_mark);
  } catch (...) {
    return 0.0; // no memory for the item: as if there were none
  }
}

wavrot_rotator* wavrot_rotator_create(double rate) {
  return new (std::nothrow) wavrot_rotator{wavrot::stream_rotator(wavrot::reference::compute_phase_step(rate))};
}

void wavrot_rotator_destroy(wavrot_rotator* rotator) { delete rotator; }

int wavrot_rotator_set_rate(wavrot_rotator* rotator, double rate) {
  if (rotator == nullptr) return WAVROT_ERROR_NULL_ARGUMENT;
  rotator->stream.set_phase_step(wavrot::reference::compute_phase_step(rate));
  return WAVROT_OK;
}

int wavrot_rotator_get_phase_step(const wavrot_rotator* rotator, double* phase_step) {
  if (rotator == nullptr || phase_step == nullptr) return WAVROT_ERROR_NULL_ARGUMENT;
  *phase_step = rotator->stream.phase_step();
  return WAVROT_OK;
}

int wavrot_rotator_get_phase(const wavrot_rotator* rotator, double* phase) {
  if (rotator == nullptr || phase == nullptr) return WAVROT_ERROR_NULL_ARGUMENT;
  *phase = rotator->stream.phase();
  return WAVROT_OK;
}

int wavrot_rotator_set_phase(wavrot_rotator* rotator, double phase) {
  if (rotator == nullptr) return WAVROT_ERROR_NULL_ARGUMENT;
  rotator->stream.set_phase(phase);
  return WAVROT_OK;
}

int wavrot_rotate(wavrot_rotator* rotator, const void* in, void* out, size_t frames) {
  if (rotator == nullptr) return WAVROT_ERROR_NULL_ARGUMENT;
  if (frames == 0) return WAVROT_OK;
  if (in == nullptr || out == nullptr) return WAVROT_ERROR_NULL_ARGUMENT;
  if (in != out && overlap(in, out, frames)) return WAVROT_ERROR_OVERLAP;
  const vector_kernel* kernel = current_kernel();
  if (in != out && wavrot::float_aligned(in) && wavrot::float_aligned(out)) {
    rotator->stream.rotate(kernel, static_cast<const float*>(in), static_cast<float*>(out), frames);
  } else {
    rotator->stream.rotate_through_scratch(kernel, in, out, frames);
  }
  return WAVROT_OK;
}

const char* wavrot_kernel_name(size_t index) {
  try {
    const auto& kernels = wavrot::kernels_here();
    if (index < kernels.size()) return kernels[index].name;
    return index == kernels.size() ? reference_name : nullptr;
  } catch (...) {
    return index == 0 ? reference_name : nullptr;
  }
}

const char* wavrot_kernel(void) {
  const vector_kernel* kernel = current_kernel();
  return kernel == nullptr ? reference_name : kernel->name;
}

int wavrot_set_kernel(const char* name) {
  try {
    const vector_kernel* kernel = nullptr;
    if (name == nullptr) {
      kernel = wavrot::widest_kernel();
    } else if (std::string_view(name) != reference_name) {
      kernel = wavrot::supported_kernel(name);
      if (kernel == nullptr) return WAVROT_ERROR_UNKNOWN_KERNEL;
    }
    kernel_in_use().store(kernel, std::memory_order_release);
    return WAVROT_OK;
  } catch (...) {
    return WAVROT_ERROR_UNKNOWN_KERNEL; // no memory for the list of kernels: none is known
  }
}
