"""The batch kernel against the per-window path, feature by feature, on awkward windows."""

import numpy as np
import pandas as pd
import pytest

from tessan_ts_libs import _kernels as kernels
from tessan_ts_libs.ombrel.transformers.preprocessing import _feature_batch, lumbrix
from tessan_ts_libs.ombrel.transformers.preprocessing.lumbrix import (
    AdvancedSummaryStatistics,
    RandomTimeSeriesFeatures,
    SummaryStatistics,
    TimeSeriesFeatureUnion,
    TimeTensorTransformer,
    customTimeSeriesFeatures,
)

# reverse alphabetical: the wavelet bands come before the quantiles that share its buffers
FUNCTION_NAMES, PANDAS_NAMES = (sorted(names, reverse=True) for names in kernels.window_feature_names())

# Values whose exact result is near zero carry the rounding noise of the sums they come from;
# below that scale only the order of the additions decides, and the two paths add differently
# (the cosine transform's library sums in its own fast order).
_NOISE_SCALED = ("fft_coefficient_real", "fft_coefficient_abs", "trend_slop", "discrete_cosine")
# The small-sample kurtosis subtracts a constant of order one from a sum of fourth powers that
# numpy rounds differently with and without AVX-512: its noise is absolute too.
_NOISE_ABSOLUTE = ("corr_coefficient", "agg_auto_correlation", "small_kurtosis")
# Moments over the bin index of a spectrum whose upper bins are rounding noise (a flat window).
_NOISE_IN_BINS = ("fft_aggregated_centroid", "fft_aggregated_variance")
# Autocovariances the other path takes from an FFT: their rounding noise scales with the lag-0
# value (the sum of squares), so that lags near zero differ far beyond their own size.
_NOISE_OF_LAG_ZERO = ("auto_covariance",)
# Fits and recursions whose solvers or summation orders differ: equal to 1e-9 relative.
_FITTED = (
    "partial_auto_correlation",
    "ar_coefficient",
    "augmented_dickey_fuller",
    "friedrich_coefficients",
    "max_langevin_fixed_point",
    "agg_auto_correlation",
    "fft_aggregated",
)


def _rng_table(kind, rows=70):
    rng = np.random.default_rng(sum(map(ord, kind)))
    return {
        "normal": lambda: rng.normal(size=(rows, 2)) * [1e-3, 1e4],
        "rounded": lambda: np.round(rng.normal(size=(rows, 2)), 1),
        "constant": lambda: np.full((rows, 2), 0.1),
        "integer": lambda: rng.integers(-50, 50, size=(rows, 2)),
        # differences of unsigned values wrap around unless taken signed
        "uint8": lambda: rng.integers(0, 256, size=(rows, 2)).astype(np.uint8),
        # squares and products of epoch seconds leave int64
        "epoch": lambda: 1_700_000_000
        + 60 * np.arange(rows * 2).reshape(rows, 2)
        + rng.integers(0, 30, size=(rows, 2)),
        "tiny": lambda: rng.normal(size=(rows, 2)) * 1e-9,
        "offset": lambda: 1e6 + rng.normal(size=(rows, 2)),
        "steps": lambda: np.repeat(rng.normal(size=(rows // 7, 2)), 7, axis=0),
        "walk": lambda: rng.normal(size=(rows, 2)).cumsum(axis=0),
    }[kind]()


def _windows(X, lookback):
    t = TimeTensorTransformer([0, 1], [0], lookback, 1).fit(X)
    return t.transform(X)[0]


def _per_window(windows, func_list, pd_func_list):
    t = TimeTensorTransformer([0, 1], [0])
    rows = [t._apply_transformer_func(pd.DataFrame(w), func_list, pd_func_list) for w in windows]
    return np.array([row.to_numpy().ravel() for row in rows], dtype=float), list(rows[0].columns)


def _tolerances(columns, windows, reference):
    """Absolute tolerance per value: zero, except for values made of cancelling sums."""
    scale = windows.shape[1] * np.abs(windows).max(axis=1).astype(float)  # (windows, columns)
    atol = np.zeros_like(reference)
    for j, name in enumerate(columns):
        column = int(name[1 : name.index("_")])
        if any(feature in name for feature in _NOISE_SCALED):
            atol[:, j] = 1e-12 * scale[:, column]
        elif any(feature in name for feature in _NOISE_ABSOLUTE):
            atol[:, j] = 1e-12
        elif any(feature in name for feature in _NOISE_IN_BINS):
            atol[:, j] = 1e-12 * windows.shape[1] ** 2
        elif any(feature in name for feature in _NOISE_OF_LAG_ZERO):
            lag_zero = columns.index(name[: name.rindex("_")] + "_0")
            atol[:, j] = 1e-14 * np.abs(reference[:, lag_zero])
    return atol


@pytest.mark.parametrize("lookback", [4, 5, 7, 16, 24, 33, 64])
@pytest.mark.parametrize(
    "kind", ["normal", "rounded", "constant", "integer", "uint8", "epoch", "tiny", "offset", "steps", "walk"]
)
@pytest.mark.parametrize("lists", ["functions", "aggregations"])
def test_batch_equals_per_window_path(kind, lookback, lists):
    func_list, pd_func_list = (FUNCTION_NAMES, None) if lists == "functions" else (None, PANDAS_NAMES)
    windows = _windows(_rng_table(kind), lookback)
    batch, deferred = kernels.window_features(windows.astype(float), func_list or [], pd_func_list or [], 3)
    reference, columns = _per_window(windows, func_list, pd_func_list)
    assert batch.shape == reference.shape
    atol = _tolerances(columns, windows, reference)
    rtol = np.array([1e-9 if any(f in name for f in _FITTED) else 1e-12 for name in columns])
    # equal infinities (a spread over a zero mean) are close too
    with np.errstate(invalid="ignore"):
        close = (batch == reference) | (np.abs(batch - reference) <= atol + rtol * np.abs(reference))
    mismatch = ~(close | (np.isnan(batch) & np.isnan(reference)))
    # values left to the per-call function are NaN in the kernel's table
    width = batch.shape[1] // 2
    names = [c[c.index("_") + 1 :] for c in columns[:width]]
    for window, column, feature in deferred:
        j = column * width + names.index(func_list[feature])
        assert np.isnan(batch[window, j])
        mismatch[window, j] = False
    assert not mismatch.any(), [columns[j] for j in np.unique(np.nonzero(mismatch)[1])]


@pytest.mark.parametrize("kind", ["walk", "steps", "constant", "integer"])
def test_long_windows_take_their_lag_products_from_a_transform(kind):
    # beyond 128 rows the kernel sums lag products through a Fourier transform
    names = ["autocor_length", "auto_covariance"]
    windows = _windows(_rng_table(kind, rows=520), 460)
    batch, _ = kernels.window_features(windows.astype(float), names, [], 1)
    reference, columns = _per_window(windows, names, None)
    atol = _tolerances(columns, windows, reference)
    assert (np.abs(batch - reference) <= atol + 1e-12 * np.abs(reference)).all()


def test_lag_products_beyond_the_double_range_are_left_to_the_per_call_function():
    # squares near 1e400 overflow the per-call function's sums and transforms (NaN there),
    # squares near 1e-340 underflow them; plain windows between stay with the kernel
    rng = np.random.default_rng(8)
    X = np.concatenate([rng.normal(size=(12, 2)) * scale for scale in (1e200, 1.0, 1e-170, 1.0)])
    names = ["autocor_length", "auto_covariance"]
    windows = _windows(X, 5)
    _, deferred = kernels.window_features(windows, names, [], 1)
    assert {names[feature] for _, _, feature in deferred} == set(names)
    batch = _feature_batch.kernel_features(windows, windows, names, [], 1)
    reference, columns = _per_window(windows, names, None)
    atol = _tolerances(columns, windows, reference)
    with np.errstate(invalid="ignore"):
        close = np.abs(batch - reference) <= atol + 1e-12 * np.abs(reference)
    assert (close | (np.isnan(batch) & np.isnan(reference))).all()


@pytest.mark.parametrize("scale", [1e-170, 1e-300, 1e200, 1e300])
def test_spectrum_moduli_keep_their_size_where_squares_leave_the_double_range(scale):
    # the squares of the real and imaginary parts under- or overflow, their moduli do not
    windows = np.random.default_rng(3).normal(size=(20, 33, 1)) * scale
    batch, deferred = kernels.window_features(windows, ["fft_coefficient_abs"], [], 1)
    assert len(deferred) == 0
    with np.errstate(over="ignore"):
        reference = np.abs(np.fft.rfft(windows[:, :, 0], axis=1))
    np.testing.assert_allclose(batch, reference, rtol=1e-12)


def test_transformers_take_the_batch_for_covered_names(monkeypatch):
    def refuse(*args, **kwargs):
        raise AssertionError("the per-window path ran")

    monkeypatch.setattr(TimeTensorTransformer, "_apply_transformer_func", refuse)
    X = _rng_table("normal")
    for t in (SummaryStatistics([0, 1], [0], 6, n_jobs=2), TimeSeriesFeatureUnion([1], [0], 9)):
        assert t.fit(X).transform(X)[0].shape[0] == 70 - t.lookback_win
    rtsf = RandomTimeSeriesFeatures([0], [0], 5, random_state=0, n_jobs=1).fit(X)
    rtsf.func_list, rtsf.pd_func_list = ["abs_energy"], ["kurt"]
    assert rtsf.predict_transform(X)[0].shape == (65, 2)


def test_mixed_lists_join_kernel_values_and_per_window_values(monkeypatch):
    X = _rng_table("normal")
    func_list = ["trend_slop", "abs_energy", "fft_coefficient_real", "identity"]
    # pandas aggregations beyond the kernel's ten take the per-window path
    pd_func_list = ["sem", "mean", "skew", "prod", "sum"]
    t = customTimeSeriesFeatures([1, 0], [0], func_list, pd_func_list, 6, n_jobs=1).fit(X)
    seen = []
    apply = TimeTensorTransformer._apply_transformer_func

    def spy(self, df, func_list=None, pd_func_list=None):
        seen.append((func_list, pd_func_list))
        return apply(self, df, func_list, pd_func_list)

    monkeypatch.setattr(TimeTensorTransformer, "_apply_transformer_func", spy)
    joined = t.transform(X)[0]
    assert set(map(str, seen)) == {str((None, ["sem", "prod"]))}
    monkeypatch.setattr(_feature_batch, "_kernels", None)
    reference = t.transform(X)[0]
    assert joined.shape == reference.shape == (64, 2 * (1 + 1 + 4 + 6 + 5))
    np.testing.assert_allclose(joined, reference, rtol=1e-12, atol=1e-12 * 6 * np.abs(X).max())


@pytest.mark.parametrize(
    "func_list, pd_func_list, dtype, rest",
    [
        (["trend_slop"], ["mean", "sem"], float, (None, ["sem"])),
        (["identity"], ["kurt"], int, (None, None)),
        # float64 holds every value of these, so both paths take them as float64
        (["trend_slop"], ["mean"], np.float32, (None, None)),
        (["trend_slop"], ["mean"], bool, (None, None)),
        (None, ["sem"], float, None),  # nothing for the kernel
    ],
)
def test_what_the_kernel_takes(func_list, pd_func_list, dtype, rest):
    windows = _feature_batch.exact_float64(_windows(_rng_table("normal"), 6).astype(dtype))
    plan = _feature_batch.batch_plan(windows, func_list, pd_func_list)
    assert (plan is None) if rest is None else plan.rest == rest


@pytest.mark.parametrize(
    "table",
    [
        pytest.param(lambda X: X.astype(np.float32), id="float32"),
        pytest.param(lambda X: X > 0, id="bool"),
    ],
)
def test_float32_and_bool_tables_take_the_kernel_on_their_float64_values(monkeypatch, table):
    X = table(_rng_table("normal"))
    expected = AdvancedSummaryStatistics([0, 1], [0], 8, n_jobs=1).fit(X).transform(X.astype(np.float64))[0]

    def refuse(*args, **kwargs):
        raise AssertionError("the per-window path ran")

    monkeypatch.setattr(TimeTensorTransformer, "_apply_transformer_func", refuse)
    t = AdvancedSummaryStatistics([0, 1], [0], 8, n_jobs=1).fit(X)
    np.testing.assert_array_equal(t.transform(X)[0], expected)


@pytest.mark.parametrize("kind", ["offset", "steps", "walk"])
def test_values_left_to_the_per_call_function_are_filled_in_place(monkeypatch, kind):
    func_list = [
        "augmented_dickey_fuller_teststat",
        "trend_slop",
        "ar_coefficient",
        "max_langevin_fixed_point",
        "partial_auto_correlation",
        "fft_coefficient_real",
        "augmented_dickey_fuller_used_lag",
        "friedrich_coefficients",
    ]
    X = _rng_table(kind, rows=300)
    t = customTimeSeriesFeatures([1, 0], [0], func_list, ["mean"], 33, n_jobs=2).fit(X)
    windows = _windows(X[:, [1, 0]], 33).astype(float)
    _, deferred = kernels.window_features(windows, func_list, ["mean"], 1)
    assert len(deferred)  # the fill path runs
    batch = t.transform(X)[0]
    monkeypatch.setattr(_feature_batch, "_kernels", None)
    reference = t.transform(X)[0]
    np.testing.assert_allclose(batch, reference, rtol=1e-9, atol=1e-12 * 33 * np.abs(X).max())


def test_large_integers_and_short_windows_stay_on_the_per_window_path():
    windows = _windows(_rng_table("integer") * 2**30, 6)
    assert _feature_batch.batch_plan(windows, ["abs_energy"], None) is None
    short = _windows(_rng_table("normal"), 3)
    assert _feature_batch.batch_plan(short, ["abs_energy"], None) is None


@pytest.mark.parametrize("kind", ["offset", "uint8"])
def test_feature_tables_of_both_paths_are_equal_through_the_transformers(monkeypatch, kind):
    X = _rng_table(kind)
    t = customTimeSeriesFeatures([1, 0], [0], lumbrix.FUNC_LIST_UNION, lumbrix.PD_FUNC_LIST_UNION, 12, 2, n_jobs=1).fit(
        X
    )
    batch, targets = t.transform(X)
    monkeypatch.setattr(_feature_batch, "_kernels", None)
    reference, same_targets = t.transform(X)
    np.testing.assert_array_equal(targets, same_targets)
    assert batch.shape == reference.shape
    fft = slice(13 + 48, 13 + 48 + 7)
    width = batch.shape[1] // 2
    for c in (0, 1):
        block = slice(c * width, (c + 1) * width)
        rest = np.ones(width, bool)
        rest[fft] = False
        np.testing.assert_allclose(batch[:, block][:, rest], reference[:, block][:, rest], rtol=1e-12, atol=1e-12)
        np.testing.assert_allclose(
            batch[:, block][:, fft], reference[:, block][:, fft], rtol=1e-12, atol=1e-12 * 12 * np.abs(X).max()
        )


@pytest.mark.parametrize("middle", [[-0.0], [-0.0, -0.0]], ids=["odd", "even"])
def test_medians_of_negative_zeros_carry_the_sign_pandas_and_numpy_give(middle):
    # both start their sum from 0.0, so a median of -0.0 comes out as 0.0
    window = np.array([-2.0, -1.0, *middle, 1.0, 2.0])
    names = ["symmetry_looking", "proportion_within_std_median"]
    batch, _ = kernels.window_features(window.reshape(1, -1, 1), names, ["median"], 1)
    reference, _ = _per_window(window.reshape(1, -1, 1), names, ["median"])
    np.testing.assert_array_equal(np.signbit(batch), np.signbit(reference))
    assert not np.signbit(batch[0, -1])
