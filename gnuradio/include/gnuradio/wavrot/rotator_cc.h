// wavrot's exact frequency shift as a GNU Radio block: complex in, complex
// out, every sample turned bit for bit as libwavrot and the wavrot tool turn
// a recording's frames.
#ifndef INCLUDED_WAVROT_ROTATOR_CC_H
#define INCLUDED_WAVROT_ROTATOR_CC_H

#include <gnuradio/sync_block.h>
#include <gnuradio/wavrot/api.h>

#include <string>

namespace gr {
namespace wavrot {

/*!
 * \brief Shifts the spectrum of a complex stream by rate/125 of the sample
 * rate, fixed to the bit.
 * \ingroup wavrot
 *
 * \details
 * Sample n (counted from 1) is multiplied by cos(phi) + j*sin(phi), phi
 * being the n-th partial sum of the step 2*pi*rate/125, with the rounding
 * of every intermediate result fixed by libwavrot's numeric model: the
 * output is libwavrot's rotation of the stream, the same on every processor
 * and however the scheduler splits the stream into calls of work().
 *
 * Any rate is taken. A NaN or infinite rate turns every sample into NaN, as
 * the wavrot tool does with such a rate.
 */
class WAVROT_API rotator_cc : virtual public gr::sync_block {
 public:
  typedef std::shared_ptr<rotator_cc> sptr;

  /*!
   * \brief A rotator at \p rate, its phase 0: the first sample is turned
   * by one step.
   *
   * \param rate the shift in 1/125 of the sample rate (the number a
   * wavrot df.txt holds): 1.0 shifts by fs/125.
   */
  static sptr make(double rate);

  //! A new rate from the next sample on; the running phase is kept.
  virtual void set_rate(double rate) = 0;
  virtual double rate() const = 0;

  //! The step, in radians per sample, computed from the rate.
  virtual double phase_step() const = 0;

  //! The running phase: that of the last sample rotated (0 before the first).
  virtual double phase() const = 0;
  //! Resumes the stream at \p phase: the next sample is turned one step on.
  virtual void set_phase(double phase) = 0;
};

/*!
 * \brief The rate the wavrot tool reads from a df.txt holding \p text: its
 * first item by the tool's rules, whatever the locale; 0 when there is no
 * number.
 */
WAVROT_API double rate_from_text(const std::string& text);

} // namespace wavrot
} // namespace gr

#endif
