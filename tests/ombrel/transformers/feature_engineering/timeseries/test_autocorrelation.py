"""Autocorrelation, autocovariance, partial and aggregated autocorrelation."""

import numpy as np
import pytest
from statsmodels.tsa.stattools import acf, acovf, levinson_durbin, pacf

from tessan_ts_libs.ombrel.transformers.feature_engineering.timeseries import _autocorrelation, functions

RNG = np.random.default_rng(11)
NOISE = RNG.normal(size=60)
WALK = np.cumsum(RNG.normal(size=300))
NAN = np.nan


def brute_auto_correlation(x, lag):
    n, mean, var = len(x), np.mean(x), np.var(x)
    return sum((x[t] - mean) * (x[t + lag] - mean) for t in range(n - lag)) / ((n - lag) * var)


@pytest.mark.parametrize("x, lag", [(NOISE, 1), (NOISE, 7), (WALK, 3), (WALK, 150), (NOISE, 59)])
def test_auto_correlation_matches_brute_force(x, lag):
    assert functions.auto_correlation(x, lag) == pytest.approx(brute_auto_correlation(x, lag), rel=1e-10)


@pytest.mark.parametrize(
    "x, lag, expected",
    [
        pytest.param([0.0, 1.0], None, -1.0, id="two-values-default-lag"),
        pytest.param([3.0, 1.0, 4.0], 0, 1.0, id="lag-zero"),
        pytest.param([3.0, 1.0, 4.0], 3, NAN, id="lag-equal-to-length"),
        pytest.param([3.0, 1.0, 4.0], 4, NAN, id="lag-beyond-length"),
        pytest.param([2.0, 2.0, 2.0, 2.0], 1, NAN, id="constant"),
        pytest.param([5.0], None, NAN, id="single-value"),
        pytest.param([1.0, 1.0 + 1e-5, 1.0], 1, NAN, id="variance-below-1e-8"),
    ],
)
def test_auto_correlation_edge_cases(x, lag, expected):
    np.testing.assert_allclose(functions.auto_correlation(np.array(x), lag), expected, rtol=1e-12)


def test_default_lag_comes_from_the_cleaned_length():
    x = np.array([1.0, NAN, 4.0, 2.0, NAN, 8.0, NAN, 5.0, 7.0, NAN])
    clean = x[~np.isnan(x)]
    assert functions.auto_correlation(x) == pytest.approx(brute_auto_correlation(clean, 3))
    assert functions.partial_auto_correlation(x) == pytest.approx(pacf(clean, nlags=3, method="ld")[3])
    expected_mean = np.mean(acf(clean, adjusted=True, nlags=3)[1:])
    assert functions.agg_auto_correlation_mean(x) == pytest.approx(expected_mean)


@pytest.mark.parametrize("x", [NOISE, WALK[:17], np.array([4.0])], ids=["noise", "walk", "single"])
def test_auto_covariance_matches_direct_sums(x):
    n, mean = len(x), np.mean(x)
    expected = [sum((x[t] - mean) * (x[t + k] - mean) for t in range(n - k)) / n for k in range(n)]
    result = functions.auto_covariance(x)
    np.testing.assert_allclose(result, expected, rtol=1e-10, atol=1e-14)
    assert result[0] == pytest.approx(np.var(x))


@pytest.mark.parametrize("x, lag", [(NOISE, 1), (NOISE, 5), (NOISE, 30), (WALK, 12), (WALK, 150)])
def test_partial_auto_correlation_matches_statsmodels_pacf(x, lag):
    expected = pacf(x, nlags=lag, method="ld")[lag]
    assert functions.partial_auto_correlation(x, lag) == pytest.approx(expected, rel=1e-10)


@pytest.mark.parametrize("lag", [31, 45, 59])
def test_partial_auto_correlation_beyond_half_the_length_is_levinson_durbin(lag):
    covariances = acovf(NOISE, adjusted=True, fft=False)
    expected = levinson_durbin(covariances, nlags=lag, isacov=True)[2][lag]
    assert functions.partial_auto_correlation(NOISE, lag) == pytest.approx(expected, rel=1e-10)


def test_partial_auto_correlation_at_lag_zero_is_one():
    assert functions.partial_auto_correlation(NOISE, 0) == 1.0


@pytest.mark.parametrize(
    "x, lag",
    [([3.0], 0), ([3.0], 2), ([1.0, 5.0, 2.0], 3), ([1.0, 5.0, 2.0], 10)],
    ids=["single-lag-0", "single-lag-2", "lag-n", "lag-beyond-n"],
)
def test_partial_auto_correlation_without_enough_values_is_nan(x, lag):
    assert np.isnan(functions.partial_auto_correlation(np.array(x), lag))


@pytest.mark.parametrize(
    "feature",
    [
        functions.auto_correlation,
        functions.partial_auto_correlation,
        functions.agg_auto_correlation_mean,
    ],
)
def test_negative_lag_is_refused(feature):
    with pytest.raises(ValueError, match="lag=-1 must be >= 0"):
        feature(NOISE, -1)
    with pytest.raises(TypeError, match="lag must be an integer, got 2.5"):
        feature(NOISE, 2.5)


AGGREGATES = [
    (functions.agg_auto_correlation_std, np.std),
    (functions.agg_auto_correlation_mean, np.mean),
    (functions.agg_auto_correlation_median, np.median),
    (functions.agg_auto_correlation_var, np.var),
]


@pytest.mark.parametrize("feature, statistic", AGGREGATES, ids=lambda f: getattr(f, "__name__", ""))
@pytest.mark.parametrize(
    "x, lag",
    [(NOISE, None), (NOISE, 4), (1e-7 * NOISE, 4), (WALK, 20), (NOISE, 100), (np.arange(1300.0) % 17, 40)],
)
def test_aggregated_auto_correlation_matches_statsmodels_acf(feature, statistic, x, lag):
    nlags = len(x) // 2 if lag is None else lag
    expected = statistic(acf(x, adjusted=True, nlags=nlags, fft=False)[1:])
    assert feature(x, lag) == pytest.approx(expected, rel=1e-9)


@pytest.mark.parametrize("feature, statistic", AGGREGATES, ids=lambda f: getattr(f, "__name__", ""))
@pytest.mark.parametrize(
    "x, lag, expected_mean_or_median, expected_spread",
    [
        pytest.param([0.0, 1.0], None, -1.0, 0.0, id="two-values"),
        pytest.param([4.0], 1, 0.0, 0.0, id="single-value-lag-1"),
        pytest.param([4.0], None, NAN, NAN, id="single-value-default-lag"),
        pytest.param([1.0, 3.0, 2.0], 0, NAN, NAN, id="lag-zero"),
        pytest.param([0.1, 0.1, 0.1], 1, 0.0, 0.0, id="constant-is-all-zero"),
    ],
)
def test_aggregated_auto_correlation_edge_cases(feature, statistic, x, lag, expected_mean_or_median, expected_spread):
    expected = expected_spread if statistic in (np.std, np.var) else expected_mean_or_median
    np.testing.assert_allclose(feature(np.array(x), lag), expected, atol=1e-12)


@pytest.mark.parametrize("n, threshold, expected_fft", [(1250, 1250, False), (1251, 1250, True), (30, 10, True)])
def test_fft_switch_reads_the_module_threshold_at_call_time(monkeypatch, n, threshold, expected_fft):
    seen = []

    def spy(x, **kwargs):
        seen.append(kwargs["fft"])
        return acf(x, **kwargs)

    monkeypatch.setattr(_autocorrelation, "acf", spy)
    monkeypatch.setattr(functions, "THRESHOLD_TO_USE_FFT", threshold)
    functions.agg_auto_correlation_std(np.sin(np.arange(n)), 5)
    assert seen == [expected_fft]
