// kernels/src/entropy.cc
#include "entropy.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include "kernel_binding.h"
#include "python_signals.h"

namespace py = pybind11;

// The array flags make pybind11 convert other input, such as a list of integers, to contiguous
// float64 values, so the kernel can walk a bare pointer. The limits on m and n are left to the
// kernel.
void bind_entropy(py::module_ &m) {
    tse_kernels::define_kernel(
        m, {"approximate_entropy"},
        [](py::array_t<double, py::array::c_style | py::array::forcecast> x, long run_length,
           double r) {
            if (x.ndim() != 1)
                throw tse_kernels::KernelError(
                    "approximate_entropy: x must be one-dimensional, got ndim=" +
                    std::to_string(x.ndim()));
            // Pointer and length are taken before the release, so the kernel's loops need no
            // Python object; x, held by value, keeps the buffer alive.
            const double *data = x.data();
            const std::size_t n = static_cast<std::size_t>(x.shape(0));
            tse::gateway::GilReleased release;
            return tse_kernels::approximate_entropy(data, n, run_length, r,
                                                    tse_kernels::poll_python_signals);
        },
        "Approximate entropy |Phi(m+1) - Phi(m)| of a float64 series with run length m >= 1 and "
        "absolute tolerance r; needs more than m values.",
        py::arg("x"), py::arg("m"), py::arg("r"));
}
