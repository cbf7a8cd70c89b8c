/* libwavrot: the exact rotator of I/Q samples, from code.
 *
 * Every frame (a, b) of interleaved 32-bit floats is taken as a + j*b and
 * multiplied by cos(phi) + j*sin(phi), where phi grows by a fixed step from
 * one frame to the next. The arithmetic is the wavrot tool's, rounding by
 * rounding, so the result is fixed to the bit: the same bytes as the tool
 * makes of a recording's frames, on every processor and whatever the split
 * of a stream into calls.
 *
 * A rotator is one stream's state: its step and its running phase. Separate
 * rotators may be used from separate threads at once; one rotator is used by
 * one thread at a time. The only state shared by all is the kernel in use.
 *
 * Functions that can refuse their arguments return an int: WAVROT_OK, or a
 * negative WAVROT_ERROR_* with nothing done. None of them crashes on a null
 * pointer. */
#ifndef WAVROT_WAVROT_H
#define WAVROT_WAVROT_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
  WAVROT_OK = 0,
  /* A null rotator, or a null buffer where frames or a result are wanted. */
  WAVROT_ERROR_NULL_ARGUMENT = -1,
  /* The input and output buffers overlap without being the same buffer. */
  WAVROT_ERROR_OVERLAP = -2,
  /* No kernel of that name, or one that this processor does not run. */
  WAVROT_ERROR_UNKNOWN_KERNEL = -3
};

/* The library's version, "MAJOR.MINOR.PATCH". */
const char* wavrot_version(void);

/* The rate that the tool would read from a "df.txt" holding these bytes:
 * its first item, by the tool's item and number rules, never depending on
 * the locale; 0.0 when there is no number. A null pointer reads as no bytes. */
double wavrot_rate_from_text(const char* text, size_t length);

typedef struct wavrot_rotator wavrot_rotator;

/* A rotator for `rate` (any double: a NaN or infinite rate turns every
 * sample into NaN, as in the tool), its step computed as the tool computes
 * it, 2*pi*rate/125 radians per frame, and its phase +0.0: the first frame
 * it rotates is turned by one step. Null only when memory runs out. */
wavrot_rotator* wavrot_rotator_create(double rate);
/* Frees the rotator; a null one is ignored. */
void wavrot_rotator_destroy(wavrot_rotator* rotator);

/* A new rate from the next frame on; the running phase is kept. */
int wavrot_rotator_set_rate(wavrot_rotator* rotator, double rate);
/* The step, in radians per frame, computed from the rate. */
int wavrot_rotator_get_phase_step(const wavrot_rotator* rotator, double* phase_step);

/* The running phase: that of the last frame rotated (+0.0 before the
 * first). Setting it resumes a stream there: the next frame is turned by
 * the phase one step on. A stream is checkpointed by the phase alone. */
int wavrot_rotator_get_phase(const wavrot_rotator* rotator, double* phase);
int wavrot_rotator_set_phase(wavrot_rotator* rotator, double phase);

/* Rotates `frames` interleaved (a, b) pairs of floats from `in` to `out` and
 * carries the phase on. `in` == `out` rotates in place; any other overlap is
 * refused. The buffers may have any alignment. With frames 0 nothing is
 * read or written and the buffers may be null. */
int wavrot_rotate(wavrot_rotator* rotator, const void* in, void* out, size_t frames);

/* The kernels this processor runs, widest first, then "reference", the
 * plain model frame by frame; null past the last. All give the same bits. */
const char* wavrot_kernel_name(size_t index);
/* The kernel in use: at start the widest this processor runs, as in the
 * tool. */
const char* wavrot_kernel(void);
/* Uses the kernel of that name from now on, in every rotator (for tests and
 * benchmarks); a null name goes back to the choice made at start. */
int wavrot_set_kernel(const char* name);

#ifdef __cplusplus
}
#endif

#endif
