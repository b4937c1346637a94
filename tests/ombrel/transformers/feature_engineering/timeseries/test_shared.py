"""What the variability and shape families share beyond the common contract: the helpers of
``_shared`` bit for bit against numpy, look-ups on the face, and percentiles by numpy's own
calls."""

import warnings

import numpy as np
import pytest
from scipy import stats

from tessan_ts_libs.ombrel.transformers.feature_engineering.timeseries import _shared
from tessan_ts_libs.ombrel.transformers.feature_engineering.timeseries import functions as F


def test_features_restore_the_callers_floating_point_error_settings():
    with np.errstate(divide="raise", invalid="raise"):
        assert F.mean_variance(np.array([-1.0, 1.0])) == np.inf
        with pytest.raises(TypeError):
            F.lumpiness(np.arange(10.0), width=2.0)
        with pytest.raises(FloatingPointError):
            np.array([1.0]) / 0.0
        assert np.geterr()["invalid"] == "raise"


@pytest.mark.parametrize(
    "x",
    [
        np.random.default_rng(1).normal(1e3, 7.0, size=999),
        np.random.default_rng(2).integers(-(10**6), 10**6, size=500),
        np.random.default_rng(3).normal(size=300).astype(np.float32),
        np.random.default_rng(3).normal(size=300).astype(np.float16),
        np.array([0.1] * 7),
        np.array([1.0, np.nan, 2.0]),
        np.array([1.0, np.inf]),
    ],
    ids=["float64", "int64", "float32", "float16", "tenths", "nan", "inf"],
)
@pytest.mark.parametrize("ddof", [0, 1])
def test_the_shared_mean_and_std_are_numpys_bit_for_bit(x, ddof):
    with np.errstate(all="ignore"):
        m, s = _shared.mean_and_std(x, ddof)
        expected_m, expected_s = np.mean(x), np.std(x, ddof=ddof)
    np.testing.assert_array_equal([m, s], [expected_m, expected_s])
    assert type(m) is type(expected_m) and type(s) is type(expected_s)


def test_bowley_skewness_asks_the_faces_quantile_for_each_quartile(monkeypatch):
    calls = []

    def fake_quantile(x, q, ignore_nan):
        calls.append((q, ignore_nan))
        return {0.25: 1.0, 0.5: 2.0, 0.75: 5.0}[q]

    monkeypatch.setattr(F, "quantile", fake_quantile)
    assert F.bowley_skewness(np.arange(4.0), ignore_nan=False) == pytest.approx(0.5)
    assert calls == [(0.25, False), (0.5, False), (0.75, False)]


@pytest.mark.parametrize(
    "name, sibling, fake, expected",
    [
        # the 90 % quantile of the deviations, in standard deviations (std of 0..4 is sqrt 2)
        ("p_left", "quantile", lambda d, q: 3.0, 3.0 / np.sqrt(2.0)),
        # a zero spread leaves only the values equal to the median in the band
        ("proportion_within_std_median", "quantile_range", lambda x: 0.0, 0.2),
    ],
)
def test_features_look_their_siblings_up_on_the_face_at_call_time(monkeypatch, name, sibling, fake, expected):
    monkeypatch.setattr(F, sibling, fake)
    assert getattr(F, name)(np.arange(5.0)) == pytest.approx(expected)


@pytest.mark.parametrize(
    "guard",
    [_shared._errors_ignored_numpy1, _shared._errors_ignored_errstate],
    ids=["numpy1", "errstate"],
)
def test_both_float_error_shared_ignore_inside_and_restore_outside(guard):
    @guard
    def divide(fail):
        result = np.array([1.0, 0.0]) / 0.0
        if fail:
            raise KeyError("inside")
        return result

    with np.errstate(divide="raise", invalid="raise"):
        np.testing.assert_array_equal(divide(False), [np.inf, np.nan])
        with pytest.raises(KeyError):
            divide(True)
        assert np.geterr()["divide"] == "raise" and np.geterr()["invalid"] == "raise"


@pytest.mark.parametrize(
    "x",
    [
        np.random.default_rng(4).normal(size=999),
        np.random.default_rng(5).normal(size=1000),
        np.array([2**60, 2**60 + 1, -(2**62), 7]),
        np.array([3, 1, 2], dtype=np.int8),
        np.random.default_rng(6).normal(size=10).astype(np.float32),
        np.array([-0.0]),
        np.array([-0.0, -0.0, 1.0, -1.0]),
        np.array([np.inf, -np.inf]),
        np.array([1e308, 1e308]),
        np.array([1.0, np.nan, 2.0]),
    ],
    ids=["odd", "even", "huge_ints", "int8", "float32", "negative_zero", "zeros", "infinities", "overflow", "nan"],
)
def test_the_shared_median_is_numpys_bit_for_bit(x):
    with np.errstate(all="ignore"):
        result, expected = _shared.median(x), np.median(x)
    assert type(result) is type(expected)
    if np.isnan(expected):
        assert np.isnan(result)
    else:
        assert result == expected and np.signbit(result) == np.signbit(expected)


def _nearest(x, rank):
    return np.percentile(x, rank, method="nearest")


def _flux_reference(lower, upper):
    return lambda x: (_nearest(x, upper) - _nearest(x, lower)) / (_nearest(x, 95) - _nearest(x, 5))


def _between(x, per):
    return x[(x > np.percentile(x, per)) & (x < np.percentile(x, 100 - per))]


PERCENTILE_REFERENCES = {
    "flux_percentile_ratio_mid20": _flux_reference(40, 60),
    "flux_percentile_ratio_mid35": _flux_reference(32.5, 67.5),
    "flux_percentile_ratio_mid50": _flux_reference(25, 75),
    "flux_percentile_ratio_mid65": _flux_reference(17.5, 82.5),
    "flux_percentile_ratio_mid80": _flux_reference(10, 90),
    "percent_difference_flux_percentile": lambda x: (_nearest(x, 95) - _nearest(x, 5)) / np.median(x),
    "g_skew": lambda x: np.median(x[x <= np.percentile(x, 3)])
    + np.median(x[x >= np.percentile(x, 97)])
    - 2 * np.median(x),
    "mean_outlier_test": lambda x: np.mean(_between(x, 2)),
    "std_outlier_test": lambda x: np.std(_between(x, 2)) / np.std(x),
}


@pytest.mark.parametrize("name", list(PERCENTILE_REFERENCES))
@pytest.mark.parametrize(
    "x",
    [
        np.random.default_rng(7).normal(size=101),
        np.random.default_rng(9).integers(-50, 50, size=37),
        # equal values of either sign: numpy's one-rank partition decides which one is picked
        np.array([0, -1, 1, 0, -1, -0.0, 1, -1, 1, 1, 1, -1, 0, -1, -1, 1, -0.0, 0, 1]),
        np.array([1, 0, 0, 0, -1, -1, -0.0, 1, 1, -0.0, 0, 0, -0.0, 0, -0.0, 0, -0.0]),
        np.array([1.0, np.inf, -np.inf, 2.0]),
        np.array([4.0]),
        np.array([1.0, np.nan, 2.0, 5.0], dtype=np.float32),
        np.random.default_rng(10).normal(size=20).astype(np.float32),
    ],
    ids=["n101", "ints", "zeros_a", "zeros_b", "infinities", "one", "nan32", "float32"],
)
def test_percentile_features_take_each_percentile_by_its_own_numpy_call(name, x):
    with np.errstate(all="ignore"), warnings.catch_warnings():
        warnings.simplefilter("ignore")
        expected = PERCENTILE_REFERENCES[name](x)
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        result = getattr(F, name)(x, ignore_nan=False)
    assert type(result) is type(expected)
    if np.isnan(expected):
        assert np.isnan(result)
    else:
        assert result == expected and np.signbit(result) == np.signbit(expected)


def _median_buffer_reference(x):
    band = (np.max(x) - np.min(x)) / 10
    return np.mean((x > np.median(x) - band) & (x < np.median(x) + band))


@pytest.mark.parametrize(
    "name, reference",
    [(name, PERCENTILE_REFERENCES[name]) for name in PERCENTILE_REFERENCES if "flux" in name]
    + [
        ("median_buffer_range_percentage", _median_buffer_reference),
        ("mle_uniform", lambda x: np.array(stats.uniform.fit(x))),
    ],
)
@pytest.mark.parametrize("dtype", [np.int8, np.int16, np.int32])
def test_differences_of_small_integers_do_not_wrap_around(name, reference, dtype):
    info = np.iinfo(dtype)
    values = np.array([info.min, info.max, 0, 3, -7, 11, 60, -30, 90, -100, 5])
    result = getattr(F, name)(values.astype(dtype))
    np.testing.assert_allclose(result, reference(values.astype(np.float64)), rtol=1e-14)


X_LINE = "x (numpy array, required): array of numbers."
IGNORE_NAN_LINE = "ignore_nan (boolean, optional): if True, then NaN are ignored."
PER_LINE = "per (integer): integer, the percentage of values to remove beyond upper and lower " "percentiles."


@pytest.mark.parametrize(
    "name, summary, parameter_lines",
    [
        ("bowley_skewness", "Computes Bowley skewness.", [X_LINE, IGNORE_NAN_LINE]),
        ("g_skew", "Computes median-based measure of the skew of an array.", [X_LINE, IGNORE_NAN_LINE]),
        ("anderson_darling", "Computes anderson_darling of an array.", [X_LINE, IGNORE_NAN_LINE]),
        ("mean_abs_dev", "Computes mean absolute deviation of an array.", [X_LINE, IGNORE_NAN_LINE]),
        (
            "outlier_segment_count",
            "Computes the count of given number of consecutive measurements that are out of 2sigma "
            "range, and normalized by N-2.",
            [X_LINE, "consecutive (integer): integer.", IGNORE_NAN_LINE],
        ),
        (
            "std_outlier_test",
            "Computes how distributional statistics depend on distributional outliers.",
            [X_LINE, PER_LINE, IGNORE_NAN_LINE],
        ),
        ("mean_outlier_test", None, [X_LINE, PER_LINE, IGNORE_NAN_LINE]),
        ("flux_percentile_ratio_mid80", "Computes flux percentile ratio of mid 80.", [X_LINE, IGNORE_NAN_LINE]),
        ("flux_percentile_ratio_mid65", "Computes flux percentile ratio of mid 65.", [X_LINE, IGNORE_NAN_LINE]),
        ("flux_percentile_ratio_mid50", "Computes flux percentile ratio of mid 50.", [X_LINE, IGNORE_NAN_LINE]),
        ("percent_difference_flux_percentile", "Computes percentile ratio against median.", [X_LINE, IGNORE_NAN_LINE]),
        ("percent_amplitude", "Computes percent amplitude of an array.", [X_LINE, IGNORE_NAN_LINE]),
        ("median_buffer_range_percentage", "Computes median buffer range percentage.", [X_LINE, IGNORE_NAN_LINE]),
    ],
)
def test_documentation_quotes_its_summary_and_one_line_per_parameter(name, summary, parameter_lines):
    lines = [line.strip() for line in getattr(F, name).__doc__.splitlines()]
    if summary is not None:
        assert lines[0] == summary
    parameters, returns = lines.index("Parameters:"), lines.index("Return:")
    assert lines[parameters + 1 : returns] == parameter_lines
