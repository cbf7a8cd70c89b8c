// The block on libwavrot's C interface: work() hands the scheduler's buffers
// to one wavrot_rotator, which carries the phase from call to call.
#ifndef INCLUDED_WAVROT_ROTATOR_CC_IMPL_H
#define INCLUDED_WAVROT_ROTATOR_CC_IMPL_H

#include <gnuradio/wavrot/rotator_cc.h>

#include <wavrot/wavrot.h>

#include <memory>
#include <mutex>

namespace gr {
namespace wavrot {

class rotator_cc_impl : public rotator_cc {
 public:
  explicit rotator_cc_impl(double rate);

  void set_rate(double rate) override;
  double rate() const override;
  double phase_step() const override;
  double phase() const override;
  void set_phase(double phase) override;

  int work(int noutput_items, gr_vector_const_void_star& input_items, gr_vector_void_star& output_items) override;

 private:
  struct destroy_rotator {
    void operator()(wavrot_rotator* rotator) const { wavrot_rotator_destroy(rotator); }
  };
  // The setters come from other threads (a GUI, a message handler) than the
  // scheduler's, so every use of the rotator holds d_mutex; the getters are
  // const, which GNU Radio's own d_setlock is not.
  mutable std::mutex d_mutex;
  std::unique_ptr<wavrot_rotator, destroy_rotator> d_rotator;
  double d_rate;
};

} // namespace wavrot
} // namespace gr

#endif
