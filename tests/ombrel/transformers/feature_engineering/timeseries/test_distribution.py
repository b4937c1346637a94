import math
import statistics
import warnings

import numpy as np
import pytest
import scipy.stats

import tessan_ts_libs.ombrel.transformers.feature_engineering.timeseries.functions as F

pytestmark = pytest.mark.filterwarnings("error")  # results must not depend on the global filter

NAN = math.nan
A = np.array


def same(result, expected):
    if isinstance(expected, float) and math.isnan(expected):
        return math.isnan(result)
    return result == pytest.approx(expected, rel=1e-12, abs=1e-15)


@pytest.mark.parametrize(
    "name, x, kwargs, expected, kind",
    [
        ("mean", A([1.0, NAN, 3.0]), {}, 2.0, np.float64),
        ("mean", A([1.0, NAN, 3.0]), {"ignore_nan": False}, NAN, np.float64),
        ("mean", A([1, 2]), {}, 1.5, np.float64),
        ("sum_values", A([1, 2, 3]), {}, 6, np.int64),
        ("sum_values", A([1.5, NAN, 2.0]), {}, 3.5, np.float64),
        ("minimum", A([3, 1, 2]), {}, 1, np.int64),
        ("maximum", A([3.0, NAN, 2.0]), {}, 3.0, np.float64),
        ("maximum", A([3.0, NAN, 2.0]), {"ignore_nan": False}, NAN, np.float64),
        ("median", A([4.0, 1.0, 3.0, 2.0]), {}, 2.5, np.float64),
        ("std", A([1.0, 2.0, 3.0, 4.0]), {}, math.sqrt(1.25), np.float64),
        ("variance", A([1.0, 2.0, 3.0, 4.0]), {}, 1.25, np.float64),
        ("variance", A([7.0]), {}, 0.0, np.float64),
        ("count", A([1.0, NAN, 3.0]), {}, 2, int),
        ("count", A([1.0, NAN, 3.0]), {"ignore_nan": False}, 3, int),
        ("count", A([NAN, NAN]), {"ignore_nan": False}, 2, int),
        ("skew", A([1.0, 2.0, 10.0]), {}, 0.6745554845457661, np.float64),
        ("kurtosis", A([1.0, 2.0, 3.0, 4.0]), {}, -1.36, np.float64),
        ("quantile", A([1.0, 2.0, 3.0, 4.0]), {"q": 0.25}, 1.75, np.float64),
        ("quantile", A([4.0, 1.0, 3.0, 2.0]), {"q": 0.75}, 3.25, np.float64),
        ("quantile", A([5.0]), {"q": 0.3}, 5.0, np.float64),
        ("quantile", A([1.0, NAN]), {"ignore_nan": False}, NAN, np.float64),
        ("quantile", A([]), {"q": 2.0}, NAN, float),
        ("quantile_25", A([1.0, 2.0, 3.0, 4.0]), {}, 1.75, np.float64),
        ("quantile_75", A([1.0, 2.0, 3.0, 4.0]), {}, 3.25, np.float64),
        ("quantile_range", A([1.0, 2.0, 3.0, 4.0]), {}, 1.5, np.float64),
        ("quantile_25", A([4.0, 1.0, NAN, 3.0, 2.0]), {}, 1.75, np.float64),
        ("quantile_75", A([4.0, 1.0, NAN, 3.0, 2.0]), {}, 3.25, np.float64),
        ("quantile_range", A([4.0, 1.0, NAN, 3.0, 2.0]), {}, 1.5, np.float64),
        ("quantile_range", A([4.0, 1.0, NAN]), {"ignore_nan": False}, NAN, np.float64),
        ("geometric_mean", A([1.0, 4.0]), {}, 2.0, np.float64),
        ("geometric_mean", A([1, 0, 4]), {}, 0.0, np.float64),
        ("geometric_mean", A([1.0, -1.0, 4.0]), {}, NAN, np.float64),
        ("geometric_mean", A([0.0, -1.0]), {}, NAN, np.float64),
        ("sum_log_values", A([2.0, 0.0, 8.0]), {}, math.log(16), np.float64),
        ("sum_log_values", A([1.0, 0.0, 1.0]), {}, 0.0, np.float64),
        ("sum_log_values", A([0.0, 0.0]), {}, 0, int),
        ("sum_log_values", A([-1.0, 1.0]), {}, NAN, np.float64),
        ("sum_log_values", A([2.0, NAN]), {"ignore_nan": False}, NAN, np.float64),
        ("sum_log_values", A(0.0), {"ignore_nan": False}, 0, int),
    ],
)
def test_worked_examples(name, x, kwargs, expected, kind):
    result = getattr(F, name)(x, **kwargs)
    assert type(result) is kind
    assert same(result, expected)


def test_quantile_of_a_sequence_of_levels():
    np.testing.assert_array_equal(F.quantile(A([1.0, 2.0, 3.0, 4.0]), [0.0, 0.25, 1.0]), [1.0, 1.75, 4.0])


def test_quantile_level_out_of_range_raises():
    with pytest.raises(ValueError, match="Quantiles must be in the range"):
        F.quantile(A([1.0, 2.0]), 2.0)


@pytest.mark.parametrize(
    "name",
    ["mean", "median", "minimum", "maximum", "sum_values", "quantile", "quantile_25", "quantile_75", "geometric_mean"],
)
def test_one_value_is_every_location(name):
    assert getattr(F, name)(A([2.5])) == pytest.approx(2.5)


def brute_quantile(values, q):
    ordered = sorted(values)
    h = (len(ordered) - 1) * q
    low = math.floor(h)
    return ordered[low] + (h - low) * (ordered[min(low + 1, len(ordered) - 1)] - ordered[low])


def central_moment(values, k):
    m = statistics.fmean(values)
    return statistics.fmean((v - m) ** k for v in values)


ORACLES = {
    "mean": statistics.fmean,
    "sum_values": math.fsum,
    "minimum": min,
    "maximum": max,
    "median": statistics.median,
    "std": statistics.pstdev,
    "variance": statistics.pvariance,
    "count": len,
    "skew": lambda v: central_moment(v, 3) / central_moment(v, 2) ** 1.5,
    "kurtosis": lambda v: central_moment(v, 4) / central_moment(v, 2) ** 2 - 3,
    "quantile": lambda v: brute_quantile(v, 0.5),
    "quantile_25": lambda v: brute_quantile(v, 0.25),
    "quantile_75": lambda v: brute_quantile(v, 0.75),
    "quantile_range": lambda v: brute_quantile(v, 0.75) - brute_quantile(v, 0.25),
    "geometric_mean": lambda v: statistics.geometric_mean(v),
    "sum_log_values": lambda v: math.fsum(math.log(a) for a in v if a != 0),
}


@pytest.mark.parametrize("name", sorted(ORACLES))
@pytest.mark.parametrize("seed", [0, 1])
def test_random_series_against_first_principles(name, seed):
    rng = np.random.default_rng(seed)
    x = rng.gamma(2.0, size=57)
    x[rng.integers(0, 57, size=5)] = np.nan
    kept = [float(v) for v in x if not math.isnan(v)]
    assert getattr(F, name)(x) == pytest.approx(ORACLES[name](kept), rel=1e-9)


def test_kurtosis_is_excess_kurtosis():
    x = np.random.default_rng(3).normal(size=20000)
    assert abs(F.kurtosis(x)) < 0.15
    assert F.kurtosis(x) == pytest.approx(scipy.stats.kurtosis(x), rel=1e-12)


def test_geometric_mean_agrees_with_scipy():
    x = np.random.default_rng(4).uniform(0.1, 10, size=100)
    assert F.geometric_mean(x) == pytest.approx(scipy.stats.mstats.gmean(x), rel=1e-14)


@pytest.mark.parametrize(
    "name",
    [
        "mean",
        "sum_values",
        "minimum",
        "maximum",
        "median",
        "std",
        "variance",
        "skew",
        "kurtosis",
        "quantile",
        "geometric_mean",
    ],
)
def test_a_nan_left_in_gives_nan(name):
    assert math.isnan(getattr(F, name)(A([2.0, NAN, 1.0, 4.0]), ignore_nan=False))


@pytest.mark.parametrize(
    "x",
    [
        np.random.default_rng(20).gamma(2.0, size=1000),
        np.random.default_rng(21).normal(size=10_000),
        np.random.default_rng(22).integers(-5, 50, size=300),
        np.random.default_rng(23).normal(size=200).astype(np.float32),
        np.full(9, 0.1),  # a spread that is only the rounding of the mean
        1e9 + np.random.default_rng(24).normal(size=50) * 1e-3,
        A([1.0, NAN, 3.0, 4.0]),
        A([2.5]),
        A([1.0, np.inf]),
    ],
    ids=["gamma", "normal", "ints", "float32", "constant", "offset", "nan_kept", "one", "inf"],
)
@pytest.mark.parametrize("name, reference", [("skew", scipy.stats.skew), ("kurtosis", scipy.stats.kurtosis)])
def test_moment_shapes_are_scipys(name, reference, x):
    result = getattr(F, name)(x, ignore_nan=False)
    with np.errstate(all="ignore"), warnings.catch_warnings():
        warnings.simplefilter("ignore")
        expected = reference(x)
    assert type(result) is type(expected)
    np.testing.assert_allclose(result, expected, rtol=1e-12)
