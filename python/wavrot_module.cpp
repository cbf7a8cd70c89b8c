// The Python module wavrot: libwavrot's rotator for NumPy arrays of complex64
// frames, or of float32 (a, b) pairs. Everything numeric is the C library's;
// this file only checks what Python hands it and passes the buffers on.
//
// pybind11 (Debian: pybind11-dev), because it is a header-only layer that
// Debian ships, takes care of the reference counts, exceptions and the GIL
// that the bare C API leaves to hand-written code, and reads NumPy arrays
// without linking NumPy. ctypes or cffi would add a per-call cost and move
// the checks into Python; Cython would add a compiler to the build.
#include "wavrot/wavrot.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace py = pybind11;

namespace {

// What rotate() takes, said in every refusal so that the message tells what
// to pass.
const char* const what_to_pass =
    "pass a C-contiguous complex64 array of shape (N,), or float32 of shape (N, 2)";

// str(x) in Python.
std::string text_of(const py::handle& x) { return py::str(x); }

// The single-precision dtype of that kind in the machine's byte order: a
// swapped or wider one would need a conversion, and a conversion changes the
// bits, so it is refused rather than made.
bool is_native(const py::dtype& type, char kind) {
  return type.kind() == kind && type.itemsize() == (kind == 'c' ? 8 : 4) && type.byteorder() != '>';
}

// The number of frames in `x`, or a TypeError or ValueError saying why `x`
// cannot be rotated as it stands.
std::size_t frames_of(const py::handle& x, const char* name) {
  if (!py::isinstance<py::array>(x))
    throw py::type_error(std::string(name) + " must be a NumPy array, not " +
                         text_of(py::type::of(x).attr("__name__")) + ": " + what_to_pass);
  const auto array = py::reinterpret_borrow<py::array>(x);
  const py::dtype type = array.dtype();
  const std::string shown = text_of(type) + " of shape " + text_of(x.attr("shape"));
  if (is_native(type, 'c')) {
    if (array.ndim() != 1) throw py::value_error(std::string(name) + " is " + shown + ": " + what_to_pass);
  } else if (is_native(type, 'f')) {
    if (array.ndim() != 2 || array.shape(1) != 2)
      throw py::value_error(std::string(name) + " is " + shown + ": " + what_to_pass);
  } else {
    throw py::type_error(std::string(name) + " is " + shown + ", which would be rounded or reordered to rotate: " +
                         what_to_pass + "; convert it yourself (x.astype(np.complex64)) if that rounding is meant");
  }
  if (!(array.flags() & py::array::c_style))
    throw py::value_error(std::string(name) + " is not C-contiguous (a slice with a step, or a transpose): " +
                          what_to_pass + ", np.ascontiguousarray(x) for instance");
  return static_cast<std::size_t>(array.shape(0));
}

// One stream: a rotator of the C library and the lock that keeps two Python
// threads, which run at once while the GIL is released, off it together.
class rotator {
public:
  explicit rotator(double rate) : stream_(wavrot_rotator_create(rate)) {
    if (!stream_) throw std::bad_alloc();
  }

  py::object rotate(const py::object& x, py::object out) {
    const std::size_t frames = frames_of(x, "x");
    const auto in = py::reinterpret_borrow<py::array>(x);
    if (out.is_none()) {
      out = py::array(in.dtype(), std::vector<py::ssize_t>(in.shape(), in.shape() + in.ndim()));
    } else {
      frames_of(out, "out");
      const auto given = py::reinterpret_borrow<py::array>(out);
      if (given.dtype().kind() != in.dtype().kind())
        throw py::type_error("out is " + text_of(given.dtype()) + " and x " +
                             text_of(in.dtype()) + ": out must have x's dtype and shape");
      if (given.shape(0) != in.shape(0))
        throw py::value_error("out has shape " + text_of(out.attr("shape")) + " and x " +
                              text_of(x.attr("shape")) + ": out must have x's dtype and shape");
      if (!given.writeable())
        throw py::value_error("out is read-only: pass a writeable array, or x itself to rotate x in place");
    }
    const void* source = in.data();
    void* target = py::reinterpret_borrow<py::array>(out).mutable_data();
    int status;
    {
      // x and out stay referenced here, so their memory outlives the call.
      py::gil_scoped_release unlocked;
      std::lock_guard<std::mutex> guard(lock_);
      status = wavrot_rotate(stream_.get(), source, target, frames);
    }
    if (status == WAVROT_ERROR_OVERLAP)
      throw py::value_error("out shares memory with x without being x: pass out=x to rotate in place, or separate arrays");
    check(status);
    return out;
  }

  double phase() const {
    double phase = 0.0;
    with_lock([&] { return wavrot_rotator_get_phase(stream_.get(), &phase); });
    return phase;
  }
  void set_phase(double phase) {
    with_lock([&] { return wavrot_rotator_set_phase(stream_.get(), phase); });
  }
  double phase_step() const {
    double step = 0.0;
    with_lock([&] { return wavrot_rotator_get_phase_step(stream_.get(), &step); });
    return step;
  }
  void set_rate(double rate) {
    with_lock([&] { return wavrot_rotator_set_rate(stream_.get(), rate); });
  }

private:
  struct destroy {
    void operator()(wavrot_rotator* r) const { wavrot_rotator_destroy(r); }
  };

  static void check(int status) {
    if (status != WAVROT_OK) throw std::runtime_error("libwavrot refused the call (error " + std::to_string(status) + ")");
  }

  // Waits for another thread's rotate() without holding the GIL it needs to finish.
  template <typename Call>
  void with_lock(Call call) const {
    int status;
    {
      py::gil_scoped_release unlocked;
      std::lock_guard<std::mutex> guard(lock_);
      status = call();
    }
    check(status);
  }

  std::unique_ptr<wavrot_rotator, destroy> stream_;
  mutable std::mutex lock_;
};

py::list kernel_names() {
  py::list names;
  for (std::size_t i = 0; const char* name = wavrot_kernel_name(i); ++i) names.append(name);
  return names;
}

} // namespace

PYBIND11_MODULE(wavrot, m) {
  m.doc() =
      "The exact rotator of I/Q samples: every frame a + jb times cos(phi) + j sin(phi), phi growing by\n"
      "2*pi*rate/125 a frame, with the bits of the wavrot tool (libwavrot).";
  m.attr("__version__") = wavrot_version();

  m.def(
      "rate_from_text",
      [](const py::object& text) {
        if (!PyObject_CheckBuffer(text.ptr()))
          throw py::type_error("rate_from_text takes bytes (a df.txt's contents), not " +
                               text_of(py::type::of(text).attr("__name__")) +
                               "; encode a str first, text.encode() for instance");
        // PyBUF_SIMPLE: the bytes in one piece, or a BufferError.
        Py_buffer bytes;
        if (PyObject_GetBuffer(text.ptr(), &bytes, PyBUF_SIMPLE) != 0) throw py::error_already_set();
        const double rate = wavrot_rate_from_text(static_cast<const char*>(bytes.buf), static_cast<std::size_t>(bytes.len));
        PyBuffer_Release(&bytes);
        return rate;
      },
      py::arg("text"), "The rate the tool reads from a df.txt holding these bytes; 0.0 when there is no number.");

  py::class_<rotator>(m, "Rotator", "One stream's rotator: its step, from the rate, and its running phase.")
      .def(py::init<double>(), py::arg("rate"),
           "A rotator for `rate` (the number of a df.txt), phase 0: the first frame is turned by one step.")
      .def("rotate", &rotator::rotate, py::arg("x"), py::arg("out") = py::none(),
           "Rotates the frames of x (complex64 of shape (N,), or float32 of shape (N, 2), C-contiguous) into a\n"
           "new array or into out (x's dtype and shape; out=x rotates in place), carrying the phase on.")
      .def_property("phase", &rotator::phase, &rotator::set_phase,
                    "The phase of the last frame rotated; set it to resume a stream there.")
      .def_property_readonly("phase_step", &rotator::phase_step, "Radians per frame: 2*pi*rate/125 as the tool computes it.")
      .def("set_rate", &rotator::set_rate, py::arg("rate"), "A new rate from the next frame on; the phase is kept.");

  m.def("kernel", &wavrot_kernel, "The name of the kernel in use (all give the same bits).");
  m.def("kernels", &kernel_names, "The kernels this processor runs, widest first, then \"reference\".");
  m.def(
      "set_kernel",
      [](const std::optional<std::string>& name) {
        if (wavrot_set_kernel(name ? name->c_str() : nullptr) != WAVROT_OK)
          throw py::value_error("no kernel '" + *name + "' on this processor; wavrot.kernels() lists them: " +
                                text_of(kernel_names()));
      },
      py::arg("name"), "Uses that kernel in every rotator (for tests and benchmarks); None goes back to the widest.");
}
