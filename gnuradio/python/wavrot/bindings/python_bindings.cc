// The Python module gnuradio.wavrot.wavrot_python, as GNU Radio 3.10 binds
// its blocks: pybind11, one bind_* function a block, and gnuradio.gr
// imported first so that the block's base classes are known to Python.
#include <pybind11/pybind11.h>

namespace py = pybind11;

void bind_rotator_cc(py::module& m);

PYBIND11_MODULE(wavrot_python, m) {
  py::module::import("gnuradio.gr");
  bind_rotator_cc(m);
}
