// kernels/src/module.cc
#include <pybind11/pybind11.h>

#include "gil.h"
#include "kernel_error.h"

namespace py = pybind11;

void bind_entropy(py::module_ &m);
void bind_lomb_scargle(py::module_ &m);
void bind_window_features(py::module_ &m);

// Each kernel family adds a bind_<family>(m) call here.
PYBIND11_MODULE(_kernels, m) {
    m.doc() = "C++ kernels of the toolkit's hot loops; each has a Python reference implementation.";
    tse::gateway::guard_interpreter_exit();
    // The kernels' one error type, raised in Python as _kernels.KernelError (a ValueError).
    py::register_local_exception<tse_kernels::KernelError>(m, "KernelError", PyExc_ValueError);
    bind_entropy(m);
    bind_lomb_scargle(m);
    bind_window_features(m);
}
