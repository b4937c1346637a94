// kernels/src/lomb_scargle.cc
#include "lomb_scargle.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>

#include "kernel_binding.h"
#include "python_signals.h"

namespace py = pybind11;

namespace {

using Series = py::array_t<double, py::array::c_style | py::array::forcecast>;

py::tuple lomb_scargle_fast(Series t, Series y, double ofac, double hifac, int macc) {
    if (t.ndim() != 1 || y.ndim() != 1)
        throw tse_kernels::KernelError("lomb_scargle_fast: t and y must be one-dimensional");
    // The kernel takes one n for both pointers, so a shorter y would be read past its end.
    if (t.shape(0) != y.shape(0))
        throw tse_kernels::KernelError("lomb_scargle_fast: t and y must have the same length");
    const std::size_t n = static_cast<std::size_t>(t.shape(0));
    // Validates the sizes before the result arrays are allocated.
    const long long nout =
        n == 0 ? 0 : std::max(tse_kernels::lomb_scargle_sizes(n, ofac, hifac, macc).nout, 0LL);
    // The kernel derives nout from the same arguments, so its writes fit exactly: n = 100, ofac =
    // 4 and hifac = 1 give 0.5 * 4 * 1 * 100 = 200. With no samples or a negative count the arrays
    // are empty, and the kernel throws before writing.
    py::array_t<double> freq(nout), power(nout);
    const double *tp = t.data(), *yp = y.data();
    double *fp = freq.mutable_data(), *pp = power.mutable_data();
    tse_kernels::LombScarglePeak peak{};
    {
        // The inner scope ends the release before make_tuple builds Python objects; peak is
        // declared outside it to survive.
        tse::gateway::GilReleased release;
        peak = tse_kernels::lomb_scargle_fast(tp, yp, n, ofac, hifac, macc, fp, pp,
                                              tse_kernels::poll_python_signals);
    }
    // jmax counts from 0, so the peak lies at freq[jmax], which is df * (jmax + 1).
    return py::make_tuple(freq, power, nout, peak.jmax, peak.prob);
}

}  // namespace

void bind_lomb_scargle(py::module_ &m) {
    tse_kernels::define_kernel(
        m, {"lomb_scargle_fast"}, &lomb_scargle_fast,
        "Fast Lomb normalised periodogram of the float64 samples (t, y): returns (frequencies, "
        "powers, nout, jmax, prob) at the frequencies df * (1 .. nout).",
        py::arg("t"), py::arg("y"), py::arg("ofac"), py::arg("hifac"), py::arg("macc") = 4);
}
