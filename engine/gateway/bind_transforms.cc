// engine/gateway/bind_transforms.cc
// Transforms, reducers, segmentation, statistical tests and expressions, and their factories.
#include <pybind11/pybind11.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "binding.h"
#include "bindings.h"
#include "callbacks.h"
#include "convert.h"
#include "tse/core/error.h"
#include "tse/forecasting/shared_model.h"
#include "tse/reducers/distance.h"
#include "tse/reducers/general.h"
#include "tse/reducers/math.h"
#include "tse/transforms/anomalies.h"
#include "tse/transforms/decompose.h"
#include "tse/transforms/duplicates.h"
#include "tse/transforms/expressions.h"
#include "tse/transforms/math.h"
#include "tse/transforms/segmentation.h"
#include "tse/transforms/stat_tests.h"

namespace py = pybind11;

namespace tse::gateway {

using collections::UnaryReducer;
using reducers::ValueCounts;
using transforms::BinaryReducer;
using transforms::Expression;
using transforms::Filter;
using transforms::Transform;

namespace {

// A binary_map adapter, or null for the engine's own comparison.
std::shared_ptr<Function> binary_map_or_null(py::handle f, const std::string &what) {
    // The test for None comes first because to_function is asked for an adapter of role
    // binary_map, which None is not.
    if (f.is_none()) return nullptr;
    return to_function(f, {"binary_map"}, what);
}

void bind_handles(py::module_ &m) {
    // Transform and BinaryReducer get no methods here: Python receives them from the factories
    // below and hands them back to the engine. The shared pointer lets Python and the engine hold
    // the same object.
    EngineClass<Transform, Object, std::shared_ptr<Transform>>(m, "Transform", "Transform");
    EngineClass<BinaryReducer, Object, std::shared_ptr<BinaryReducer>>(m, "BinaryReducer",
                                                                       "BinaryReducer");
    EngineClass<ValueCounts, Object, std::shared_ptr<ValueCounts>> counts(m, "ValueCounts",
                                                                          "ValueCounts");
    // Returns a pointer to the count instead of the count itself, so that null can mean absent.
    // The pointer leads into `c.entries` and is good just as long as `c` lives unchanged; the
    // callers below read it at once. The key is converted once, ahead of the loop.
    const auto find = [](const ValueCounts &c, py::handle key) -> const long long * {
        const Value k = to_value(key);
        // A linear search, because the entries are kept in order of frequency and not by value.
        // The binding must stay a reference: with a copy, &n would point at a local that is gone
        // after the return.
        for (const auto &[v, n] : c.entries)
            if (v == k) return &n;
        return nullptr;
    };
    // Builds a new list on each call. `__iter__` walks such a list as well, and the list iterator
    // keeps it alive, so iterating needs no reference to the counts.
    const auto keys = [](const ValueCounts &c) {
        py::list out;
        for (const auto &e : c.entries) out.append(from_value(e.first));
        return out;
    };
    // The lambdas capture `find` and `keys` by value because they are called long after
    // bind_handles has returned, when its locals no longer exist.
    counts
        .method({"size", "The number of distinct values."},
                [](const ValueCounts &c) { return c.entries.size(); })
        .method({"get", "How often `key` occurs, or None.", {"key"}},
                [find](const ValueCounts &c, py::handle key) -> py::object {
                    // An absent key gives None here, while `__getitem__` raises KeyError, the same
                    // split as in a Python dict. Both branches are wrapped in py::object because
                    // the conditional operator needs one common type.
                    const long long *n = find(c, key);
                    return n ? py::object(py::int_(*n)) : py::object(py::none());
                })
        .method({"keys", "The distinct values, most frequent first."}, keys)
        .method({"values", "How often each value occurs, in the order of keys."},
                [](const ValueCounts &c) {
                    // Walks the entries in the same direction as `keys`, so position i of one list
                    // belongs to position i of the other.
                    py::list out;
                    for (const auto &e : c.entries) out.append(e.second);
                    return out;
                })
        .method({"items", "The (value, count) pairs, in the order of keys."},
                [](const ValueCounts &c) {
                    // Each pair is a new tuple with the value converted by from_value; the count
                    // is a plain integer and needs no conversion of that kind.
                    py::list out;
                    for (const auto &e : c.entries)
                        out.append(py::make_tuple(from_value(e.first), e.second));
                    return out;
                })
        .method({"toString", "The counts, as text."}, &ValueCounts::text)
        .special({"__len__", "The number of distinct values."},
                 [](const ValueCounts &c) { return c.entries.size(); })
        .special({"__getitem__", "How often `key` occurs; KeyError when it does not.", {"key"}},
                 [find](const ValueCounts &c, py::handle key) {
                     const long long *n = find(c, key);
                     // The message is the repr of the key, as Python's own dict does it: a missing
                     // text key a is reported with its quotes, which tells it apart from other
                     // types.
                     if (!n) throw py::key_error(py::repr(key).cast<std::string>());
                     return *n;
                 })
        .special({"__contains__", "Whether `key` occurs.", {"key"}},
                 [find](const ValueCounts &c, py::handle key) { return find(c, key) != nullptr; })
        .special({"__iter__", "An iterator over the distinct values."},
                 [keys](const ValueCounts &c) { return keys(c).attr("__iter__")(); })
        .special({"__repr__", "The counts, as text."}, &ValueCounts::text);
}

void bind_math_transforms(py::module_ &m) {
    namespace math = transforms::math;
    // An empty type, used just as the C++ identity of the Python class; the factories are static
    // and need no instance. The same pattern serves the other factory classes in these bindings.
    struct MathTransformers {};
    // Factories with optional arguments list one lambda for each accepted number of arguments.
    // zscore therefore takes none or both, and a mean without a deviation fits neither form; mwgn
    // without an argument uses a deviation of 0.1.
    EngineClass<MathTransformers>(m, "MathTransformers", "MathTransformers")
        .static_method(
            {"zscore",
             "A transform to z-scores, by the given mean and deviation or the series' own.",
             {"mean", "standardDeviation"}},
            [] { return math::zscore(); },
            [](py::object mean, py::object sd) {
                // The second argument of each conversion names the factory and the parameter, so
                // an error about a bad value tells the Python caller which one it was.
                return math::zscore(to_double(mean, "zscore mean"), to_double(sd, "zscore sd"));
            })
        .static_method({"difference", "A transform to the differences of consecutive values."},
                       [] { return math::difference(); })
        .static_method(
            {"detectAnomalies",
             "A transform keeping the observations outside the model's forecast interval.",
             {"model", "confidence", "updateModel"}},
            [](py::object model, py::object c, py::object update) {
                // detectAnomalies and detectAnomaliesWithInfo build on the same engine function.
                // The last argument, false here, makes it keep just the anomalies; the other
                // factory passes true to have each observation marked instead.
                return math::detect_anomalies(
                    shared_arg<forecasting::SharedModel>(
                        model, "detectAnomalies model must be a forecasting model (Vosterin)"),
                    to_double(c, "detectAnomalies confidence"),
                    to_truth(update, "detectAnomalies update"), false);
            })
        .static_method({"detectAnomaliesWithInfo",
                        "A transform marking each observation inside or outside the model's "
                        "forecast interval.",
                        {"model", "confidence", "updateModel"}},
                       [](py::object model, py::object c, py::object update) {
                           // Differs from detectAnomalies in the final true and in the error
                           // texts. The model is passed as a shared pointer, not copied in this
                           // binding, which matters when `updateModel` is true.
                           return math::detect_anomalies(
                               shared_arg<forecasting::SharedModel>(
                                   model,
                                   "detectAnomaliesWithInfo model must be a forecasting "
                                   "model (Vosterin)"),
                               to_double(c, "detectAnomaliesWithInfo confidence"),
                               to_truth(update, "detectAnomaliesWithInfo update"), true);
                       })
        .static_method(
            {"awgn",
             "A transform adding white Gaussian noise of the given mean and deviation.",
             {"mean", "standardDeviation"}},
            [] {
                // NaN takes the place of both numbers when the caller gives none. NaN compares
                // unequal even to itself, so code that has to recognise it needs isnan and not ==.
                const double nan = std::numeric_limits<double>::quiet_NaN();
                return math::awgn(nan, nan);
            },
            [](py::object mean, py::object sd) {
                return math::awgn(to_double(mean, "awgn mean"), to_double(sd, "awgn sd"));
            })
        .static_method(
            {"mwgn",
             "A transform multiplying by white Gaussian noise of the given deviation.",
             {"standardDeviation"}},
            [] { return math::mwgn(0.1); },
            [](py::object sd) { return math::mwgn(to_double(sd, "mwgn sd")); })
        .static_method(
            {"paa",
             "A transform to the piecewise aggregate approximation over `numBuckets` buckets.",
             {"numBuckets"}},
            [](py::object n) { return math::paa(to_long(n, "paa buckets")); })
        .static_method({"sax",
                        "A transform to the symbolic aggregate approximation over `numBins` bins "
                        "between `min` and `max`.",
                        {"min", "max", "numBins"}},
                       [](py::object lo, py::object hi, py::object k) {
                           // The two bounds have the same type, so exchanging them would compile
                           // without a warning; the order is min, max, then the number of bins. No
                           // range is checked in this binding, and the values go on to math::sax
                           // as converted.
                           return math::sax(to_double(lo, "sax min"), to_double(hi, "sax max"),
                                            to_long(k, "sax bins"));
                       })
        .static_method({"ema",
                        "A transform to the exponential moving average over `window` values.",
                        {"window"}},
                       [](py::object w) { return math::ema(to_long(w, "ema window")); })
        .static_method({"discreteCosine", "A transform to the discrete cosine transform."},
                       [] { return math::discrete_cosine(); })
        .static_method(
            {"fitRegression",
             "A transform to the fitted seasonal regression of period `period`.",
             {"period"}},
            [](py::object p) { return math::fit_regression(to_double(p, "fitRegression period")); })
        .static_method(
            {"minMaxScaler",
             "A transform scaling the values into [min, max] (default [0, 1]).",
             {"min", "max"}},
            [] { return math::min_max_scaler(); },
            [](py::object lo, py::object hi) {
                // Without arguments the target range is left to the engine, whose default the
                // description gives as [0, 1]; a change of that default has to be repeated in the
                // text above.
                return math::min_max_scaler(to_double(lo, "minMaxScaler min"),
                                            to_double(hi, "minMaxScaler max"));
            })
        .registered_as("transforms.transformers.math.MathTransformers");

    // A second class instead of another method of MathTransformers, because it is registered under
    // a name of its own, by which Python code finds it.
    struct PythonMathTransformers {};
    EngineClass<PythonMathTransformers>(m, "PythonMathTransformers", "PythonMathTransformers")
        .static_method({"decompose",
                        "A transform to the seasonal decomposition, `samplesPerSeason` long.",
                        {"samplesPerSeason", "multiplicative"}},
                       [](py::object s, py::object mult) {
                           // `multiplicative` goes through to_truth and has no default, so the
                           // caller states the kind of decomposition explicitly.
                           return math::decompose(to_long(s, "decompose samples per season"),
                                                  to_truth(mult, "decompose multiplicative"));
                       })
        .registered_as("transforms.transformers.math.PythonMathTransformers");
}

void bind_segmentation(py::module_ &m) {
    namespace seg = transforms::segmentation;
    // No series is passed to these factories: they take parameters and give back an object to be
    // applied later. An argument of the wrong type is thus reported when the segmentation is
    // built, not when it is used.
    struct SegmentationTransformers {};
    EngineClass<SegmentationTransformers>(m, "SegmentationTransformers", "SegmentationTransformers")
        .static_method(
            {"staticThreshold", "A segmentation where values cross `threshold`.", {"threshold"}},
            [](py::object t) {
                // One fixed limit for the whole series, in contrast to dynamicThreshold, whose
                // band moves with the values.
                return seg::static_threshold(to_double(t, "staticThreshold threshold"));
            })
        .static_method({"dynamicThreshold",
                        "A segmentation where values leave a moving band of `factor` deviations.",
                        {"alpha", "factor", "threshold"}},
                       [](py::object a, py::object f, py::object t) {
                           // All three arguments are doubles, so the compiler would not notice a
                           // changed order. It has to stay alpha, factor, threshold, as the names
                           // shown to Python promise.
                           return seg::dynamic_threshold(
                               to_double(a, "dynamicThreshold alpha"),
                               to_double(f, "dynamicThreshold factor"),
                               to_double(t, "dynamicThreshold threshold"));
                       })
        .static_method({"regression",
                        "A segmentation into pieces a regression fits within `maxError`.",
                        {"maxError", "skip", "useRelative"}},
                       [](py::object e, py::object skip, py::object rel) {
                           // The three arguments take three different conversions: the error bound
                           // is a double, `skip` a whole number, and `useRelative` a truth value.
                           return seg::regression(to_double(e, "regression max error"),
                                                  to_long(skip, "regression skip"),
                                                  to_truth(rel, "regression relative"));
                       })
        .static_method({"statisticalChangePoint",
                        "A segmentation at statistical change points.",
                        {"minSegmentSize", "threshold"}},
                       [](py::object n, py::object t) {
                           // The minimum size is a whole number and comes first; the threshold is
                           // a double. Passing them the other way round would still compile, as
                           // C++ converts between the two types silently.
                           return seg::statistical_change_point(
                               to_long(n, "statisticalChangePoint minimum segment size"),
                               to_double(t, "statisticalChangePoint threshold"));
                       })
        .static_method(
            {"cusum", "A segmentation where the cumulative sum passes `threshold`.", {"threshold"}},
            [](py::object t) { return seg::cusum(to_double(t, "cusum threshold")); })
        .registered_as("transforms.transformers.segmentation.SegmentationTransformers");
}

void bind_stat_tests(py::module_ &m) {
    namespace tests = transforms::stats;
    // These factories run a test over sliding windows and so give a series of results.
    // StatReducers below offers two of the tests without window or step, for a single result.
    struct StatTransformers {};
    EngineClass<StatTransformers>(m, "StatTransformers", "StatTransformers")
        .static_method({"augmentedDickeyFuller",
                        "A transform to the augmented Dickey-Fuller test over sliding windows.",
                        {"window", "step", "lag", "pValueThreshold"}},
                       [](py::object w, py::object s, py::object lag, py::object p) {
                           // The first three arguments are whole numbers of the same type, so
                           // their order, window, step, lag, is not guarded by the compiler. The
                           // threshold for the p-value is the one double.
                           return tests::augmented_dickey_fuller(
                               to_long(w, "augmentedDickeyFuller window"),
                               to_long(s, "augmentedDickeyFuller step"),
                               to_long(lag, "augmentedDickeyFuller lag"),
                               to_double(p, "augmentedDickeyFuller threshold"));
                       })
        .static_method({"grangerCausality",
                        "A binary transform to the Granger-causality test over sliding windows.",
                        {"window", "step", "lag"}},
                       [](py::object w, py::object s, py::object lag) {
                           // Takes two series when applied, hence a binary transform, and unlike
                           // augmentedDickeyFuller it has no threshold argument.
                           return tests::granger_causality(to_long(w, "grangerCausality window"),
                                                           to_long(s, "grangerCausality step"),
                                                           to_long(lag, "grangerCausality lag"));
                       })
        .static_method({"ljungBox",
                        "A transform to the Ljung-Box test over sliding windows.",
                        {"window", "step", "lags", "period"}},
                       [](py::object w, py::object s, py::object lags, py::object period) {
                           // Four whole numbers in a row: the order window, step, lags, period has
                           // to match the names listed above, since a swap would go unnoticed by
                           // the compiler.
                           return tests::ljung_box(
                               to_long(w, "ljungBox window"), to_long(s, "ljungBox step"),
                               to_long(lags, "ljungBox lags"), to_long(period, "ljungBox period"));
                       })
        .registered_as("transforms.transformers.stats.StatTransformers");

    namespace stats = reducers::stats;
    struct StatReducers {};
    // The two forms of `adf` do not share their first argument. A lone argument is the threshold
    // and not the lag, so `taking` gives that overload its own name list: adf(0.05) sets the
    // threshold to 0.05, while adf(2, 0.05) sets lag 2 and the same threshold.
    EngineClass<StatReducers>(m, "StatReducers", "StatReducers")
        .static_method(
            {"adf", "A reducer to the augmented Dickey-Fuller test.", {"lag", "pValueThreshold"}},
            taking({"pValueThreshold"},
                   [](py::object p) { return stats::adf(to_double(p, "adf threshold")); }),
            [](py::object lag, py::object p) {
                // Both values come from the caller here; the one-argument form leaves the lag to
                // the engine.
                return stats::adf(to_long(lag, "adf lag"), to_double(p, "adf threshold"));
            })
        .static_method({"granger", "A binary reducer to the Granger-causality test.", {"lag"}},
                       [](py::object lag) { return stats::granger(to_long(lag, "granger lag")); })
        .registered_as("transforms.reducers.stats.StatReducers");
}

void bind_general(py::module_ &m) {
    namespace general = reducers::general;
    namespace dup = transforms::duplicates;
    struct GeneralReducers {};
    // Neither factory takes a parameter, so each call gives an equivalent reducer.
    EngineClass<GeneralReducers>(m, "GeneralReducers", "GeneralReducers")
        .static_method({"countByValue", "A reducer to how often each value occurs."},
                       [] { return general::count_by_value(); })
        .static_method({"count", "A reducer to the number of observations."},
                       [] { return general::count(); })
        .registered_as("core.core_transforms.general.GeneralReducers");
    struct DuplicateReducers {};
    // The engine keeps this reducer in its `general` namespace, while Python finds it under the
    // duplicate module. The value is converted once, when the reducer is built, and compared as an
    // engine value from then on.
    EngineClass<DuplicateReducers>(m, "DuplicateReducers", "DuplicateReducers")
        .static_method(
            {"hasDuplicate", "A reducer to whether `value` occurs more than once.", {"value"}},
            [](py::object v) { return general::has_duplicate(to_value(v)); })
        .registered_as("core.core_transforms.duplicate.DuplicateReducers");
    struct DuplicateTransformers {};
    // removeConsecutiveDuplicateValues looks at neighbours and not at the whole series: from the
    // values 1, 1, 2, 1 it drops the second 1 and keeps 1, 2, 1.
    EngineClass<DuplicateTransformers>(m, "DuplicateTransformers", "DuplicateTransformers")
        .static_method({"removeConsecutiveDuplicateValues",
                        "A transform dropping each value equal to the one before."},
                       [] { return dup::remove_consecutive_duplicate_values(); })
        .static_method({"combineDuplicateTimeTicks",
                        "A transform combining the values at one tick with `function`.",
                        {"function"}},
                       [](py::object f) {
                           // The role is unary_map because the values at one tick reach the
                           // function together, as a single argument; a pairwise function of role
                           // binary_map does not fit here.
                           return dup::combine_duplicate_time_ticks(
                               to_function(f, {"unary_map"}, "combineDuplicateTimeTicks function"));
                       })
        .registered_as("core.core_transforms.duplicate.DuplicateTransformers");
}

void bind_math_reducers(py::module_ &m) {
    namespace math = reducers::math;
    struct MathReducers {};
    // Kept in a variable, unlike the other factory classes, so that `plain` and the chain further
    // down can both add to the same class.
    EngineClass<MathReducers> cls(m, "MathReducers", "MathReducers");
    // For factories without arguments. `make` is generic because the functions return different
    // reducer types, for one series or for two. It is deduced from a bare function name, so that
    // name must not be overloaded in C++. Capturing `cls` by reference is fine because `plain` is
    // used just inside this function.
    const auto plain = [&cls](MethodName name, auto make) { cls.static_method(name, make); };
    plain({"sum", "A reducer to the sum of the values."}, &math::sum);
    plain({"average", "A reducer to the mean of the values."}, &math::average);
    // A reducer of two series, registered the same way as those of one: the difference lies in the
    // type the factory returns, not in the registration.
    plain({"correlation", "A reducer to the correlation of two series."}, &math::correlation);
    plain({"crossCorrelation", "A reducer to the cross-correlation of two series."},
          &math::cross_correlation);
    plain({"autoCorrelation", "A reducer to the autocorrelation of the values."},
          &math::auto_correlation);
    plain({"convolve", "A reducer to the convolution of two series."}, &math::convolve);
    plain({"fft", "A reducer to the discrete Fourier transform of the values."}, &math::fft);
    plain({"standardDeviation", "A reducer to the standard deviation of the values."},
          &math::standard_deviation);
    plain({"skewness", "A reducer to the skewness of the values."}, &math::skewness);
    plain({"kurtosis", "A reducer to the kurtosis of the values."}, &math::kurtosis);
    plain({"min", "A reducer to the smallest value."}, &math::min);
    plain({"max", "A reducer to the largest value."}, &math::max);
    plain({"entropy", "A reducer to the entropy of the values."}, &math::entropy);
    plain({"distanceVariance", "A reducer to the distance variance of the values."},
          &math::distance_variance);
    plain({"distanceCovariance", "A reducer to the distance covariance of two series."},
          &math::distance_covariance);
    plain({"distanceCorrelation", "A reducer to the distance correlation of two series."},
          &math::distance_correlation);
    plain({"mutualInformation", "A reducer to the mutual information of two series."},
          &math::mutual_information);
    plain({"median", "A reducer to the median of the values."}, &math::median);
    // Uses the ticks as well as the values, so unevenly spaced observations weigh differently,
    // which is not so for `sum`.
    plain({"integral", "A reducer to the integral of the values over their ticks."},
          &math::integral);
    // For the values 1, -2, 3 this is 1 + 4 + 9 = 14; squaring removes the signs.
    plain({"absEnergy", "A reducer to the sum of the squared values."}, &math::abs_energy);
    // For the values 1, 4, 2 the changes are 3 and -2, so the result is 3 + 2 = 5.
    plain({"absSumOfChanges",
           "A reducer to the sum of the absolute changes between consecutive values."},
          &math::abs_sum_of_changes);
    // Needs a lambda because there is no factory function to point at: the reducer class comes
    // from `collections` and is created directly. From here on the factories take arguments or
    // build objects themselves, so `plain` no longer fits.
    cls.static_method({"describe", "A reducer to the descriptive statistics."},
                      [] { return std::make_shared<collections::DescribeReducer>(); })
        .static_method(
            {"percentile", "A reducer to the `quantile` percentile.", {"quantile"}},
            [](py::object q) { return math::percentile(to_double(q, "percentile quantile")); })
        .static_method(
            {"histogram",
             "A reducer to the histogram of `numBuckets` buckets between `min` and `max`.",
             {"min", "max", "numBuckets", "normalize"}},
            [](py::object lo, py::object hi, py::object k, py::object norm) {
                // The bounds and the bucket count are passed on as converted, without a range
                // check in this binding. `normalize` has no default and must be given.
                return math::histogram(
                    to_double(lo, "histogram min"), to_double(hi, "histogram max"),
                    to_long(k, "histogram buckets"), to_truth(norm, "histogram normalize"));
            })
        .static_method({"cdf",
                        "A reducer to the cumulative distribution over `numBuckets` buckets "
                        "between `min` and `max`.",
                        {"min", "max", "numBuckets"}},
                       [](py::object lo, py::object hi, py::object k) {
                           // The same leading arguments as `histogram`, in the same order, but
                           // without the normalize flag.
                           return math::cdf(to_double(lo, "cdf min"), to_double(hi, "cdf max"),
                                            to_long(k, "cdf buckets"));
                       })
        .static_method({"c3", "A reducer to the c3 non-linearity statistic at `lag`.", {"lag"}},
                       [](py::object lag) { return math::c3(to_long(lag, "c3 lag")); })
        .static_method({"energyRatio",
                        "A reducer to the energy ratio against `sumOfSquares`.",
                        {"sumOfSquares"}},
                       [](py::object s) {
                           // The sum of squares comes from the caller, so the reducer can compare
                           // a part of a series with the energy of the whole.
                           return math::energy_ratio(to_double(s, "energyRatio sum of squares"));
                       })
        .static_method(
            {"regression", "A reducer to the linear regression of the values.", {"intercept"}},
            [](py::object approx) {
                // `approx` holds the argument that Python callers and error texts know as
                // `intercept`; any object that to_truth accepts will do.
                return math::regression(to_truth(approx, "regression intercept"));
            })
        .registered_as("transforms.reducers.math.MathReducers");
}

void bind_distance_reducers(py::module_ &m) {
    namespace distance = reducers::distance;
    // `function` has no default in these factories: a caller who wants the engine's own comparison
    // passes None, which binary_map_or_null turns into a null pointer.
    struct DistanceReducers {};
    EngineClass<DistanceReducers>(m, "DistanceReducers", "DistanceReducers")
        .static_method(
            {"dl",
             "A distance reducer: Damerau-Levenshtein, elements compared by `function` or "
             "equality.",
             {"function"}},
            [](py::object f) {
                // What a null function means depends on the algorithm: equality for this one, the
                // absolute difference for dtw and manhattan.
                return distance::damerau_levenshtein(binary_map_or_null(f, "dl function"));
            })
        .static_method({"jaroWinkler", "A distance reducer: Jaro-Winkler."},
                       [] { return distance::jaro_winkler(); })
        .static_method({"sbd", "A distance reducer: shape-based distance."},
                       [] { return distance::shape_based(); })
        .static_method(
            {"dtw",
             "A distance reducer: dynamic time warping, elements compared by `function` or the "
             "absolute difference.",
             {"function"}},
            [](py::object f) { return distance::dtw(binary_map_or_null(f, "dtw function")); })
        .static_method({"sakoeChibaDtw",
                        "A distance reducer: dynamic time warping inside a Sakoe-Chiba band.",
                        {"function", "constraint"}},
                       [](py::object f, py::object r) {
                           // The band is given as a double, so a fractional constraint reaches the
                           // engine without rounding.
                           return distance::sakoe_chiba_dtw(
                               binary_map_or_null(f, "sakoeChibaDtw function"),
                               to_double(r, "sakoeChibaDtw constraint"));
                       })
        .static_method({"itakuraParallelogramDtw",
                        "A distance reducer: dynamic time warping inside an Itakura parallelogram.",
                        {"function", "constraint", "centerOffset"}},
                       [](py::object f, py::object s, py::object c) {
                           // Constraint and centre offset are both doubles, so their order has to
                           // be kept by hand: constraint first.
                           return distance::itakura_parallelogram_dtw(
                               binary_map_or_null(f, "itakuraParallelogramDtw function"),
                               to_double(s, "itakuraParallelogramDtw constraint"),
                               to_double(c, "itakuraParallelogramDtw centre offset"));
                       })
        .static_method({"manhattan",
                        "A distance reducer: Manhattan, elements compared by `function` or the "
                        "absolute difference.",
                        {"function"}},
                       [](py::object f) {
                           // A comparison function is optional in effect, as for dtw, yet its
                           // place in the argument list has to be filled.
                           return distance::manhattan(binary_map_or_null(f, "manhattan function"));
                       })
        .registered_as("transforms.reducers.distance.DistanceReducers");
}

// Lets the factories below take plain Python values next to expressions: in lt(value(), 5) the 5
// becomes a constant. Text becomes a constant too and is not parsed.
Expression::Ptr expression_of(py::handle e) {
    // This test has to come first, since an expression handed to to_value would be treated as a
    // plain value. The cast shares the existing node, so one expression can be part of several
    // larger ones.
    if (bound<Expression>(e)) return e.cast<Expression::Ptr>();
    return Expression::constant(to_value(e));
}

void bind_expressions(py::module_ &m) {
    using Op = Expression::Op;
    // Held by shared pointer because expressions form trees: a parent keeps its operands alive
    // even after Python has dropped them.
    EngineClass<Expression, Object, Expression::Ptr> cls(m, "Expression", "Expression");
    // `constant` calls to_value directly, while `not_` and `isNull` accept either an expression or
    // a plain value through expression_of. The trailing underscores of `not_`, `and_` and `or_`
    // are there because the bare words are reserved in Python.
    cls.static_method({"value", "The expression of the value under test."},
                      [] { return Expression::value(); })
        .static_method({"constant", "The expression of a constant.", {"value"}},
                       [](py::object c) { return Expression::constant(to_value(c)); })
        .static_method({"not_", "The negation of an expression.", {"expression"}},
                       [](py::object e) { return Expression::negation(expression_of(e)); })
        .static_method(
            {"isNull", "The expression testing whether an expression is null.", {"expression"}},
            [](py::object e) { return Expression::is_null(expression_of(e)); })
        .method(
            {"evaluate", "The expression's value for `value`.", {"value"}},
            [](const Expression &e, py::object v) { return from_value(e.evaluate(to_value(v))); })
        .special({"__repr__", "The expression, as text."}, &Expression::text);
    // Makes one factory per operator. `op` is captured by value because the returned lambda lives
    // on after this call, when the parameter is gone.
    auto binary = [](Op op) {
        return [op](py::object a, py::object b) {
            // Operands are converted separately, so either side may be a plain value.
            // and_(gt(value(), 2), lt(value(), 5)) builds two comparisons under one And: for 3
            // both hold and the result is true, for 7 the second fails and it is false.
            return Expression::binary(op, expression_of(a), expression_of(b));
        };
    };
    // Comparisons are named functions here and not Python operators, so `a < b` on two expressions
    // does not build one.
    cls.static_method({"lt", "The expression `left < right`.", {"left", "right"}}, binary(Op::Lt))
        .static_method({"gt", "The expression `left > right`.", {"left", "right"}}, binary(Op::Gt))
        .static_method({"le", "The expression `left <= right`.", {"left", "right"}}, binary(Op::Le))
        .static_method({"ge", "The expression `left >= right`.", {"left", "right"}}, binary(Op::Ge))
        .static_method({"eq", "The expression `left == right`.", {"left", "right"}}, binary(Op::Eq))
        .static_method({"ne", "The expression `left != right`.", {"left", "right"}}, binary(Op::Ne))
        .static_method({"and_", "The expression `left and right`.", {"left", "right"}},
                       binary(Op::And))
        .static_method({"or_", "The expression `left or right`.", {"left", "right"}},
                       binary(Op::Or))
        .registered_as("transforms.utils.python.Expression");

    // The argument of `test` is converted to an engine value first, so the expression sees the
    // same kind of value as it does in `evaluate`.
    EngineClass<Filter, Object, std::shared_ptr<Filter>>(m, "FilterFunction", "FilterFunction")
        .method({"test", "Whether the expression holds for `value`.", {"value"}},
                [](Filter &f, py::object v) { return f(to_value(v)); });
    struct Expressions {};
    EngineClass<Expressions>(m, "Expressions", "Expressions")
        .static_method(
            {"toFilterFunction", "A filter function testing an expression.", {"expression"}},
            [](py::object e) {
                // Tested first so that a missing expression gets a message of its own instead of
                // the general one about the wrong type.
                if (e.is_none())
                    fail(ErrorKind::IllegalArgument, "anchor/filter expression is null");
                // Text would fail the type check below anyway; the separate case tells the caller
                // what to use instead. Note the contrast with expression_of, where text is a valid
                // constant.
                if (PyUnicode_Check(e.ptr()))
                    fail(
                        ErrorKind::Unsupported,
                        "text expressions are not supported; build one with functions.expressions");
                // An Expression object is required: unlike the operands of `lt` or `and_`, a bare
                // value such as 5 is not turned into a constant. The filter takes the expression
                // by shared pointer, so it may outlive the Python variable.
                return std::make_shared<Filter>(shared_arg<Expression>(
                    e, "Expressions.toFilterFunction: expected an Expression"));
            })
        .registered_as("transforms.utils.python.Expressions");
}

void bind_java_double(py::module_ &m) {
    struct JavaDouble {};
    // Offers NaN as a ready Python float, for example as the `nullValue` of Stream.fillna. Code
    // that looks for it needs math.isnan, since NaN == NaN is false.
    EngineClass<JavaDouble>(m, "Double", "java.lang.Double")
        .constant("NaN", py::float_(std::numeric_limits<double>::quiet_NaN()))
        .registered_as_java("java.lang.Double");
}

}  // namespace

// To be called once per module, because pybind11 rejects a second registration of a type. Object
// has to be registered beforehand, as it is the base of the handle classes and of Expression. The
// handles come first, ahead of the factories that return them.
void bind_transforms(py::module_ &m) {
    bind_handles(m);
    bind_math_transforms(m);
    bind_segmentation(m);
    bind_stat_tests(m);
    bind_general(m);
    bind_math_reducers(m);
    bind_distance_reducers(m);
    bind_expressions(m);
    bind_java_double(m);
}

}  // namespace tse::gateway
