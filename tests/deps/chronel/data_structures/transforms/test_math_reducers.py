"""The engine's numeric reducers against numpy, scipy, pandas, statsmodels and scikit-learn."""

import collections
import math

import numpy as np
import pandas as pd
import pytest
import scipy.stats
from sklearn.metrics import mutual_info_score
from statsmodels.tsa.stattools import acf

from tessan_ts_libs.deps.chronel.data_structures.Stats import Stats
from tessan_ts_libs.deps.chronel.exceptions import EngineError
from tessan_ts_libs.deps.chronel.functions import reducers


@pytest.fixture
def x(rng):
    return np.round(rng.gamma(2.0, 1.5, 41), 6)  # skewed, with some repeated values


def _dcov2(a, b):
    def centred(v):
        d = np.abs(v[:, None] - v[None, :])
        return d - d.mean(0) - d.mean(1)[:, None] + d.mean()

    return (centred(a) * centred(b)).mean()


UNARY = [
    ("sum", reducers.sum, np.nansum),
    ("average", reducers.average, np.nanmean),
    ("min", reducers.min, np.nanmin),
    ("max", reducers.max, np.nanmax),
    ("median", reducers.median, np.nanmedian),
    ("standard_deviation", reducers.standard_deviation, lambda v: pd.Series(v).std()),
    ("skewness", reducers.skewness, lambda v: pd.Series(v).skew()),
    ("kurtosis", reducers.kurtosis, lambda v: pd.Series(v).kurt()),
    ("percentile", lambda: reducers.percentile(0.37), lambda v: np.nanquantile(v, 0.37)),
    ("entropy", reducers.entropy, lambda v: scipy.stats.entropy(list(collections.Counter(v.tolist()).values()))),
    ("abs_energy", reducers.abs_energy, lambda v: np.sum(v**2)),
    ("abs_sum_of_changes", reducers.abs_sum_of_changes, lambda v: np.sum(np.abs(np.diff(v)))),
    ("c3", lambda: reducers.c3(2), lambda v: np.mean(v[4:] * v[2:-2] * v[:-4])),
    ("energy_ratio", lambda: reducers.energy_ratio(7.5), lambda v: np.sum(v**2) / 7.5),
    ("distance_variance", reducers.distance_variance, lambda v: math.sqrt(_dcov2(v, v))),
]


@pytest.mark.parametrize("name,make,oracle", UNARY, ids=[u[0] for u in UNARY])
def test_unary_statistics_match_their_oracles(series, x, name, make, oracle):
    assert series(x).reduce(make()) == pytest.approx(oracle(x), rel=1e-10)


@pytest.mark.parametrize("name,make,oracle", UNARY[:9], ids=[u[0] for u in UNARY[:9]])
def test_statistics_skip_missing_values(series, x, name, make, oracle):
    with_gaps = x.copy()
    with_gaps[[3, 17, 30]] = np.nan
    expected = oracle(with_gaps[~np.isnan(with_gaps)])
    assert series(with_gaps).reduce(make()) == pytest.approx(expected, rel=1e-10)


@pytest.mark.parametrize(
    "make", [reducers.sum, reducers.average, reducers.min, reducers.median, reducers.standard_deviation]
)
def test_empty_and_all_missing_input_give_nan(series, make):
    assert math.isnan(series([]).reduce(make()))
    assert math.isnan(series([float("nan")] * 3).reduce(make()))


def test_list_reducers_match_numpy_and_statsmodels(series, x):
    np.testing.assert_allclose(list(series(x).reduce(reducers.fft())), np.abs(np.fft.rfft(x)), rtol=1e-9, atol=1e-9)
    np.testing.assert_allclose(
        list(series(x).reduce(reducers.auto_correlation())), acf(x, nlags=len(x) - 1, fft=False), rtol=1e-9, atol=1e-12
    )
    counts = np.histogram(x, 6, (1.0, 5.0))[0]
    assert list(series(x).reduce(reducers.histogram(1.0, 5.0, 6))) == counts.tolist()
    shares = list(series(x).reduce(reducers.histogram(1.0, 5.0, 6, normalize=True)))
    np.testing.assert_allclose(shares, counts / counts.sum())
    edges = np.linspace(0.5, 6.0, 8)
    expected = np.searchsorted(np.sort(x), edges[1:], side="right") / len(x)
    np.testing.assert_allclose(list(series(x).reduce(reducers.cdf(0.5, 6.0, 7))), expected)


def test_integral_and_regression_use_the_ticks(series, rng):
    ticks = np.cumsum(rng.integers(1, 5, 30))
    y = 0.4 * ticks + rng.normal(size=30)
    s = series(y, ticks)
    assert s.reduce(reducers.integral()) == pytest.approx(np.trapz(y, ticks), rel=1e-12)
    fit = scipy.stats.linregress(ticks, y)
    out = s.reduce(reducers.regression())
    assert (out["slope"], out["intercept"], out["r_squared"]) == pytest.approx(
        (fit.slope, fit.intercept, fit.rvalue**2), rel=1e-9
    )
    slope = np.linalg.lstsq(ticks[:, None].astype(float), y, rcond=None)[0][0]
    origin = s.reduce(reducers.regression(False))
    assert origin["slope"] == pytest.approx(slope, rel=1e-9) and origin["intercept"] == 0.0


def test_binary_reducers_match_numpy(series, rng, x):
    y = 0.5 * x + rng.normal(size=len(x))
    z = rng.normal(size=17)
    sx, sy, sz = series(x), series(y), series(z)
    assert sx.reduce(sy, reducers.correlation()) == pytest.approx(np.corrcoef(x, y)[0, 1], rel=1e-10)
    cross = np.correlate(x - x.mean(), z - z.mean(), "full") / (len(x) * x.std() * z.std())
    np.testing.assert_allclose(list(sx.reduce(sz, reducers.cross_correlation())), cross, rtol=1e-9, atol=1e-12)
    long_a, long_b = rng.normal(size=300), rng.normal(size=200)  # through the FFT path
    np.testing.assert_allclose(
        list(series(long_a).reduce(series(long_b), reducers.convolve())),
        np.convolve(long_a, long_b),
        rtol=1e-9,
        atol=1e-9,
    )
    np.testing.assert_allclose(list(sx.reduce(sz, reducers.convolve())), np.convolve(x, z), rtol=1e-12)
    dcov = math.sqrt(_dcov2(x, y))
    assert sx.reduce(sy, reducers.distance_covariance()) == pytest.approx(dcov, rel=1e-10)
    dcor = math.sqrt(_dcov2(x, y) / math.sqrt(_dcov2(x, x) * _dcov2(y, y)))
    assert sx.reduce(sy, reducers.distance_correlation()) == pytest.approx(dcor, rel=1e-10)


def test_mutual_information_bins_numbers_and_labels_other_values(series, rng):
    n = 50
    a = rng.normal(size=n)
    b = a + rng.normal(0, 0.5, n)
    bins = math.ceil(math.sqrt(n))

    def labels(v):
        return np.minimum(np.floor((v - v.min()) / (v.max() - v.min()) * bins), bins - 1)

    expected = mutual_info_score(labels(a), labels(b))
    assert series(a).reduce(series(b), reducers.mutual_information()) == pytest.approx(expected)
    words = ["x", "y", "z"] * 10
    other = rng.integers(0, 2, 30).astype(float)
    assert series(words).reduce(series(other), reducers.mutual_information()) == pytest.approx(
        mutual_info_score(words, labels(other))
    )


def test_describe_gives_the_series_statistics(series):
    stats = series([3.0, 1.0, 3.0]).reduce(reducers.describe())
    assert isinstance(stats, Stats)
    assert (stats.top, stats.frequency, stats.count, stats.unique) == (3.0, 2, 3, 2)


def test_general_reducers(series):
    values = [2.0, "a", 2.0, None, float("nan"), float("nan"), "a", 2.0]
    counts = series(values).reduce(reducers.count_by_value())
    assert list(counts.keys())[:2] == [2.0, "a"]
    assert [counts[2.0], counts["a"], counts[None], counts.get(float("nan"))] == [3, 2, 1, 2]
    assert len(counts) == 4
    assert series(values).reduce(reducers.count()) == 8
    for duplicate, expected in [(None, True), (2.0, True), ("a", True), ("b", False)]:
        assert series(values).reduce(reducers.has_duplicate(duplicate)) is expected
    assert series([1, 2, 3]).reduce(reducers.has_duplicate()) is False
    assert series([1, 2, 3]).reduce(reducers.has_duplicate(2)) is False


def test_a_reducer_on_a_segment_series_reduces_each_segment(series, ctx):
    from tessan_ts_libs.deps.chronel.data_structures.transforms import Partolen

    segments = series([1.0, 2.0, 5.0, 6.0, 7.0, 1.0]).transform(Partolen.Factory(ctx._jvm).static_threshold(4.0))
    sums = segments.transform(reducers.sum()).to_numpy()
    assert list(sums[0]) == [0, 2, 5] and list(sums[1]) == [3.0, 18.0, 1.0]
    with pytest.raises(EngineError, match="segment"):
        series([1.0]).transform(reducers.sum())


@pytest.mark.parametrize(
    "make,message",
    [
        (lambda: reducers.percentile(1.5), r"\[0, 1\]"),
        (lambda: reducers.histogram(1.0, 1.0, 3), "must exceed"),
        (lambda: reducers.cdf(0.0, 1.0, 0), "at least 1"),
        (lambda: reducers.energy_ratio(0.0), "non-zero"),
        (lambda: reducers.c3(-1), "negative"),
    ],
)
def test_bad_parameters_fail_when_the_reducer_is_built(make, message):
    with pytest.raises(EngineError, match=message):
        make()


def test_reducers_of_the_wrong_arity_are_refused(series):
    with pytest.raises(EngineError, match="binary reducer"):
        series([1.0]).reduce(series([1.0]), reducers.sum())
    with pytest.raises(EngineError, match="unary reducer"):
        series([1.0]).reduce(reducers.correlation())
    with pytest.raises(EngineError, match="differ in length"):
        series([1.0, 2.0]).reduce(series([1.0]), reducers.correlation())


def _long_columns(rng, n=200_003):
    """Long columns with gaps, shaped to defeat a sampled selection in different ways."""
    stride = n // 8192  # the spacing of an evenly spaced sample
    shapes = {
        "normal": rng.normal(size=n),
        "sorted": np.sort(rng.normal(size=n)),
        "few values": np.round(rng.normal(size=n)),
        "spikes on the sample": np.where(np.arange(n) % stride == 0, 100.0, rng.normal(size=n)),
    }
    for values in shapes.values():
        values[rng.choice(n, 500, replace=False)] = np.nan
    return shapes


def test_long_series_statistics_match_numpy(series, rng):
    for shape, x in _long_columns(rng).items():
        s = series(x)
        for q in (0.0, 0.001, 0.37, 0.5, 0.999, 1.0):
            assert s.reduce(reducers.percentile(q)) == np.nanquantile(x, q), (shape, q)
        assert s.reduce(reducers.median()) == np.nanmedian(x), shape
        assert (s.reduce(reducers.min()), s.reduce(reducers.max())) == (np.nanmin(x), np.nanmax(x))
        assert s.reduce(reducers.sum()) == pytest.approx(np.nansum(x), rel=1e-10, abs=1e-9)
        assert s.reduce(reducers.abs_energy()) == pytest.approx(np.nansum(x * x), rel=1e-12)


@pytest.mark.parametrize(
    "values,least,greatest",
    [
        ([math.inf, math.nan], math.inf, math.inf),
        ([math.nan, -math.inf, 1.0], -math.inf, 1.0),
        ([math.nan] * 9 + [-math.inf], -math.inf, -math.inf),
    ],
)
def test_extremes_keep_infinite_values(series, values, least, greatest):
    s = series(values)
    assert (s.reduce(reducers.min()), s.reduce(reducers.max())) == (least, greatest)


def test_correlation_skips_the_pairs_with_a_gap(series, rng):
    x, y = rng.normal(size=37), rng.normal(size=37)
    x[[2, 9]], y[[9, 20]] = np.nan, np.nan
    expected = pd.Series(x).corr(pd.Series(y))  # over the complete pairs
    assert series(x).reduce(series(y), reducers.correlation()) == pytest.approx(expected, rel=1e-12)


def _quantile_next_to_infinities(values, q):
    """numpy's answer, except where its interpolation forms inf - inf between an infinite and a
    finite neighbour: there the answer is the infinite neighbour."""
    lower, higher = (np.nanquantile(values, q, method=m) for m in ("lower", "higher"))
    if lower == higher:
        return lower
    if math.isinf(lower) != math.isinf(higher):
        return lower if math.isinf(lower) else higher
    return np.nanquantile(values, q)


@pytest.mark.parametrize(
    "values",
    [
        [1.0, math.inf, 3.0],
        [-math.inf, 1.0, 2.0, math.inf],
        [math.inf, math.inf, 2.0, math.nan],
        [-math.inf, -math.inf, 5.0, 0.5, 7.0],
        [2.0, -math.inf],
        [-math.inf, math.inf],
    ],
)
def test_quantiles_next_to_infinite_values(series, values):
    s = series(values)
    np.testing.assert_equal(s.reduce(reducers.median()), np.nanmedian(values))
    for q in (0.0, 0.1, 0.25, 0.5, 0.75, 0.9, 1.0):
        np.testing.assert_equal(
            s.reduce(reducers.percentile(q)), _quantile_next_to_infinities(values, q), err_msg=str(q)
        )


def test_histogram_and_cdf_put_values_on_the_edges_where_numpy_does(series):
    # Tenths and the edges linspace draws (3 * 0.1 is 0.30000000000000004) differ by an ulp.
    x = np.concatenate([np.arange(11) / 10, np.linspace(0.0, 1.0, 11), [0.3, 0.7, 0.6]])
    s = series(x)
    assert list(s.reduce(reducers.histogram(0.0, 1.0, 10))) == np.histogram(x, 10, (0.0, 1.0))[0].tolist()
    below = np.searchsorted(np.sort(x), np.linspace(0.0, 1.0, 11)[1:], side="right") / len(x)
    np.testing.assert_array_equal(list(s.reduce(reducers.cdf(0.0, 1.0, 10))), below)


def test_distance_correlation_with_a_constant_series_is_zero(series):
    x = series([1.0, 4.0, 2.0, 8.0])
    assert x.reduce(series([5.0] * 4), reducers.distance_correlation()) == 0.0
    assert series([5.0] * 4).reduce(x, reducers.distance_correlation()) == 0.0


@pytest.mark.parametrize(
    "values,expected",
    [
        ([1.0, math.nan, 2.0, 7.0, math.nan, 4.0], 9.0),
        ([math.nan, 3.0, math.nan], 0.0),
        ([5.0], 0.0),
        ([], 0.0),
    ],
)
def test_abs_sum_of_changes_skips_missing_values_then_sums_the_changes(series, values, expected):
    assert series(values).reduce(reducers.abs_sum_of_changes()) == expected


@pytest.mark.parametrize("n", [30, 150])  # direct sums and the transform path
def test_auto_correlation_with_missing_values_follows_the_conservative_rule(series, rng, n):
    x = rng.normal(size=n) + np.sin(np.arange(n) / 3)
    x[[1, n // 2, n - 3]] = np.nan
    expected = acf(x, nlags=n - 1, fft=False, missing="conservative")
    np.testing.assert_allclose(list(series(x).reduce(reducers.auto_correlation())), expected, rtol=1e-9, atol=1e-12)
