// kernels/src/lomb_scargle.cc
#include "lomb_scargle.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <exception>
#include <new>

#include "python_signals.h"

namespace py = pybind11;

namespace {

using Series = py::array_t<double, py::array::c_style | py::array::forcecast>;

// Refused input is a ValueError and exhaustion a MemoryError, whatever exception translators
// other modules of the process have registered (pybind11 shares them across modules).
[[noreturn]] void raise_as_python(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::invalid_argument &e) {
        throw py::value_error(e.what());
    } catch (const std::bad_alloc &) {
        PyErr_SetString(PyExc_MemoryError, "lomb_scargle: not enough memory for the periodogram grid");
        throw py::error_already_set();
    }
}

py::tuple lomb_scargle_fast(Series t, Series y, double ofac, double hifac, int macc) {
    if (t.ndim() != 1 || y.ndim() != 1) throw py::value_error("lomb_scargle_fast: t and y must be one-dimensional");
    if (t.shape(0) != y.shape(0)) throw py::value_error("lomb_scargle_fast: t and y must have the same length");
    const std::size_t n = static_cast<std::size_t>(t.shape(0));
    long long nout = 0;
    try {
        // Validates the sizes before the result arrays are allocated.
        if (n > 0) nout = std::max(tse_kernels::lomb_scargle_sizes(n, ofac, hifac, macc).nout, 0LL);
    } catch (...) {
        raise_as_python(std::current_exception());
    }
    py::array_t<double> freq(nout), power(nout);
    const double *tp = t.data(), *yp = y.data();
    double *fp = freq.mutable_data(), *pp = power.mutable_data();
    tse_kernels::LombScarglePeak peak{};
    std::exception_ptr failure;
    {
        py::gil_scoped_release release;
        try {
            peak = tse_kernels::lomb_scargle_fast(tp, yp, n, ofac, hifac, macc, fp, pp,
                                                 tse_kernels::poll_python_signals);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (failure) raise_as_python(failure);
    return py::make_tuple(freq, power, nout, peak.jmax, peak.prob);
}

}  // namespace

void bind_lomb_scargle(py::module_ &m) {
    m.def("lomb_scargle_fast", &lomb_scargle_fast, py::arg("t"), py::arg("y"), py::arg("ofac"),
          py::arg("hifac"), py::arg("macc") = 4,
          "Fast Lomb normalised periodogram of the float64 samples (t, y): returns (frequencies, "
          "powers, nout, jmax, prob) at the frequencies df * (1 .. nout).");
}
