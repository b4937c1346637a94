// kernels/src/window_features.cc
// Binding of the window feature batch: converts the windows and names, then computes without
// the GIL, answering Ctrl-C.
#include "window_features.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>

#include "kernel_binding.h"
#include "python_signals.h"
#include "window_batch.h"

namespace py = pybind11;

namespace {

using Windows = py::array_t<double, py::array::c_style | py::array::forcecast>;

// Both sets come from the one table kWindowFeatures, split on family alone: Pandas rows go to the
// second set and rows of any other family to the first. Frozensets keep no order, so the table's
// order doesn't reach Python.
py::tuple feature_names() {
    py::list functions, aggregations;
    for (const auto &feature : tse_kernels::kWindowFeatures)
        (feature.family == tse_kernels::Family::Pandas ? aggregations : functions)
            .append(feature.name);
    return py::make_tuple(py::frozenset(functions), py::frozenset(aggregations));
}

py::tuple window_features(Windows windows, const std::vector<std::string> &func_names,
                          const std::vector<std::string> &pd_names, int n_threads) {
    // This has to come before the shape calls below, since asking pybind11 for an axis the array
    // lacks raises a less helpful index error.
    if (windows.ndim() != 3)
        throw tse_kernels::KernelError(
            "window_features: windows must have three dimensions (windows, rows, columns), "
            "got ndim=" +
            std::to_string(windows.ndim()));
    // The count is cast to unsigned further down, where -1 would turn into 4294967295 threads with
    // a 32-bit int.
    if (n_threads < 1)
        throw tse_kernels::KernelError("window_features: n_threads must be >= 1, got " +
                                       std::to_string(n_threads));
    const auto plan = tse_kernels::plan_window_features(func_names, pd_names);
    const std::size_t n_windows = static_cast<std::size_t>(windows.shape(0));
    const std::size_t length = static_cast<std::size_t>(windows.shape(1));
    const std::size_t columns = static_cast<std::size_t>(windows.shape(2));
    const std::size_t width = tse_kernels::row_width(plan, length, columns);
    // A new numpy array starts with unset memory, so the computation has to write every cell,
    // including NaN for the deferred ones.
    py::array_t<double> table({n_windows, width});
    // Both raw pointers are taken while the GIL is still held; the block below works on them and
    // on plain C++ values. The arrays stay alive as locals of this call.
    const double *data = windows.data();
    double *out = table.mutable_data();
    std::vector<tse_kernels::DeferredCell> deferred;
    {
        tse::gateway::GilReleased release;
        deferred = tse_kernels::compute_window_features(data, n_windows, length, columns, plan,
                                                        static_cast<unsigned>(n_threads), out,
                                                        {tse_kernels::poll_python_signals});
    }
    // With nothing deferred the shape is (0, 3), so callers can still index the three columns.
    py::array_t<std::int64_t> cells({deferred.size(), std::size_t{3}});
    auto cell = cells.mutable_unchecked<2>();
    for (std::size_t i = 0; i < deferred.size(); ++i) {
        cell(i, 0) = static_cast<std::int64_t>(deferred[i].window);
        cell(i, 1) = static_cast<std::int64_t>(deferred[i].column);
        // This counts features, not table cells. With widths 1, 3 and 1, feature 2 starts 4 cells
        // into its column's block; blocks are 5 cells long, so for column 1 it is cell 9 of the
        // row.
        cell(i, 2) = static_cast<std::int64_t>(deferred[i].feature);
    }
    return py::make_tuple(table, cells);
}

// Going through the same plan as window_features keeps the widths in the order of the row layout,
// so their running sum gives each feature's offset within a column's block.
std::vector<std::size_t> feature_widths(const std::vector<std::string> &func_names,
                                        const std::vector<std::string> &pd_names,
                                        std::size_t length) {
    std::vector<std::size_t> widths;
    for (auto feature : tse_kernels::plan_window_features(func_names, pd_names))
        widths.push_back(tse_kernels::feature_width(feature, length));
    return widths;
}

}  // namespace

void bind_window_features(py::module_ &m) {
    // The docstring of window_features repeats this minimum as a literal 4, so the two must change
    // together.
    m.attr("window_min_length") = tse_kernels::kMinWindowLength;
    tse_kernels::define_kernel(
        m, {"window_feature_names"}, &feature_names,
        "The pair (registry feature names, pandas aggregation names) that window_features "
        "computes.");
    tse_kernels::define_kernel(
        m, {"window_feature_widths"}, &feature_widths,
        "Values per window column that each name of func_names, then of pd_names, gives for "
        "windows of length rows.",
        py::arg("func_names"), py::arg("pd_names"), py::arg("length"));
    tse_kernels::define_kernel(
        m, {"window_features"}, &window_features,
        "(table, deferred): the feature table of float64 windows (windows, rows >= 4, columns), "
        "one row per window; per column the registry features of func_names (array results "
        "element by element), then the pandas aggregations of pd_names, computed on n_threads "
        "threads. deferred holds rows (window, column, position in func_names) of the values "
        "left NaN (every value of the feature) for the per-call function: fits whose answer "
        "rounding would decide, sums whose terms would leave the range of doubles there.",
        py::arg("windows"), py::arg("func_names"), py::arg("pd_names"), py::arg("n_threads") = 1);
}
