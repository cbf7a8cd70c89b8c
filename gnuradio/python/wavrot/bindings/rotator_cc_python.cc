// Python's view of gr::wavrot::rotator_cc and rate_from_text.
#include <gnuradio/wavrot/rotator_cc.h>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <string>

namespace py = pybind11;

// Registers rotator_cc and rate_from_text on m. It must run after gnuradio.gr has been imported,
// as the module's init does, because pybind11 can only name base classes whose Python types
// already exist.
void bind_rotator_cc(py::module& m) {
  using rotator_cc = gr::wavrot::rotator_cc;

  // Listing the full base chain (sync_block, block, basic_block) lets a Python object of this
  // class be passed wherever any of those types is expected. Objects are held by std::shared_ptr,
  // the same holder the base classes use.
  py::class_<rotator_cc, gr::sync_block, gr::block, gr::basic_block, std::shared_ptr<rotator_cc>>(
      m, "rotator_cc",
      "Shifts the spectrum of a complex stream by rate/125 of the sample rate, bit for bit as libwavrot and the\n"
      "wavrot tool: sample n (from 1) is turned by n steps of 2*pi*rate/125. A NaN or infinite rate turns\n"
      "every sample into NaN.")
      .def(py::init(&rotator_cc::make), py::arg("rate"), "A rotator at rate, its phase 0.")
      .def("set_rate", &rotator_cc::set_rate, py::arg("rate"),
           "A new rate from the next sample on; the running phase is kept.")
      .def("rate", &rotator_cc::rate, "The rate.")
      .def("phase_step", &rotator_cc::phase_step, "The step, in radians per sample.")
      .def("phase", &rotator_cc::phase, "The phase of the last sample rotated (0 before the first).")
      .def("set_phase", &rotator_cc::set_phase, py::arg("phase"),
           "Resumes the stream at phase: the next sample is turned one step on.");

  // bytes as they stand; a str as its UTF-8 bytes.
  m.def("rate_from_text", &gr::wavrot::rate_from_text, py::arg("text"),
        "The rate the wavrot tool reads from a df.txt holding text: its first item by the tool's rules, "
        "whatever the locale; 0.0 when there is no number.");
}
