#include "rotator_cc_impl.h"

#include <gnuradio/io_signature.h>

#include <mutex>
#include <new>
#include <stdexcept>
#include <string>

namespace gr {
namespace wavrot {

namespace {

// A libwavrot call that cannot fail with the arguments the block passes;
// should one fail all the same, the flowgraph stops rather than stream
// samples that are not the model's.
void check(int status, const char* call) {
  if (status != WAVROT_OK) throw std::runtime_error(std::string("wavrot.rotator_cc: ") + call + " failed");
}

} // namespace

// A complex sample is the (a, b) pair of floats that libwavrot calls a frame.
static_assert(sizeof(gr_complex) == 2 * sizeof(float));

rotator_cc::sptr rotator_cc::make(double rate) { return gnuradio::make_block_sptr<rotator_cc_impl>(rate); }

rotator_cc_impl::rotator_cc_impl(double rate)
    : gr::sync_block("rotator_cc", gr::io_signature::make(1, 1, sizeof(gr_complex)),
                     gr::io_signature::make(1, 1, sizeof(gr_complex))),
      d_rotator(wavrot_rotator_create(rate)), d_rate(rate) {
  if (!d_rotator) throw std::bad_alloc();
}

void rotator_cc_impl::set_rate(double rate) {
  std::lock_guard lock(d_mutex);
  check(wavrot_rotator_set_rate(d_rotator.get(), rate), "wavrot_rotator_set_rate");
  d_rate = rate;
}

double rotator_cc_impl::rate() const {
  std::lock_guard lock(d_mutex);
  return d_rate;
}

double rotator_cc_impl::phase_step() const {
  std::lock_guard lock(d_mutex);
  double step = 0.0;
  check(wavrot_rotator_get_phase_step(d_rotator.get(), &step), "wavrot_rotator_get_phase_step");
  return step;
}

double rotator_cc_impl::phase() const {
  std::lock_guard lock(d_mutex);
  double phase = 0.0;
  check(wavrot_rotator_get_phase(d_rotator.get(), &phase), "wavrot_rotator_get_phase");
  return phase;
}

void rotator_cc_impl::set_phase(double phase) {
  std::lock_guard lock(d_mutex);
  check(wavrot_rotator_set_phase(d_rotator.get(), phase), "wavrot_rotator_set_phase");
}

int rotator_cc_impl::work(int noutput_items, gr_vector_const_void_star& input_items,
                          gr_vector_void_star& output_items) {
  std::lock_guard lock(d_mutex);
  check(wavrot_rotate(d_rotator.get(), input_items[0], output_items[0], static_cast<std::size_t>(noutput_items)),
        "wavrot_rotate");
  return noutput_items;
}

double rate_from_text(const std::string& text) { return wavrot_rate_from_text(text.data(), text.size()); }

} // namespace wavrot
} // namespace gr
