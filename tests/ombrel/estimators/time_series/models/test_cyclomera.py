import re

import numpy as np
import pandas as pd
import pytest
import scipy.signal
from scipy import stats

from tessan_ts_libs.ombrel.estimators.time_series.models import cyclomera


def _seasonal(period, n=600, seed=0):
    t = np.arange(n)
    noise = np.random.default_rng(seed).normal(scale=0.5, size=n)
    return 10.0 + 0.05 * t + 3.0 * np.sin(2 * np.pi * t / period) + noise


def _brute_cv_error(data, period):
    total = 0.0
    for position in range(period):
        members = np.asarray(data[position::period], dtype=float)
        n = len(members)
        sse = np.sum((members - members.mean()) ** 2)
        total += (n / (n - 1.0)) ** 2 * sse
    return total / len(data)


# --- generalized_cross_validation_error ---------------------------------------------------


@pytest.mark.parametrize(
    "data, period, error, seasons",
    [
        pytest.param([1, 3, 2, 2], 2, 1.0, [1.5, 2.5], id="two-cycles"),
        pytest.param([1, 2, 3, 1, 2, 3], 3, 0.0, [1.0, 2.0, 3.0], id="exact-season"),
        pytest.param([1, 3, 2, 2, 4], 2, 2.5, [7 / 3, 2.5], id="incomplete-last-cycle"),
        pytest.param([1, 2, 3, 4, 5, 6], 1, 4.2, [3.5], id="period-one"),
    ],
)
def test_cv_error_hand_worked(data, period, error, seasons):
    cv_mse, got_seasons = cyclomera.generalized_cross_validation_error(data, period)
    assert cv_mse == pytest.approx(error, rel=1e-12)
    np.testing.assert_allclose(got_seasons, seasons, rtol=1e-12)


def test_cv_error_exact_fit_is_plain_zero():
    cv_mse, _ = cyclomera.generalized_cross_validation_error([1, 2, 3, 1, 2, 3], np.int64(3))
    assert cv_mse == 0.0 and type(cv_mse) is float


@pytest.mark.parametrize("seed, n, period", [(0, 50, 7), (1, 97, 12), (2, 30, 2)])
def test_cv_error_matches_brute_force(seed, n, period):
    data = np.random.default_rng(seed).normal(size=n)
    cv_mse, seasons = cyclomera.generalized_cross_validation_error(data, period)
    assert cv_mse == pytest.approx(_brute_cv_error(data, period), rel=1e-10)
    np.testing.assert_allclose(seasons, [data[j::period].mean() for j in range(period)], rtol=1e-12)


def test_cv_error_is_nan_when_a_position_has_one_sample():
    cv_mse, seasons = cyclomera.generalized_cross_validation_error([1.0, 2.0, 3.0, 4.0], 8)
    assert np.isnan(cv_mse)
    assert np.isnan(seasons[5])
    assert np.isnan(cyclomera.generalized_cross_validation_error([1.0, 2.0, 3.0, 4.0, 5.0], 3)[0])


@pytest.mark.parametrize("period, error", [(0, IndexError), (-2, ValueError), (2.5, TypeError)])
def test_cv_error_rejects_bad_period(period, error):
    with pytest.raises(error, match="period"):
        cyclomera.generalized_cross_validation_error([1.0, 2.0, 3.0], period)


# --- detrending filters -------------------------------------------------------------------

SAWTOOTH = np.array([1, 9, 2, 8, 3, 7, 4], dtype=float)


@pytest.mark.parametrize(
    "window, expected",
    [
        (5, [1, 9, 3, 7, 4, 7, 4]),
        (4, [1, 9, 3, 7, 4, 7, 4]),
        (1, SAWTOOTH),
        (0, SAWTOOTH),
        (9, SAWTOOTH),  # no full window fits
    ],
)
def test_median_filter_hand_worked(window, expected):
    np.testing.assert_array_equal(cyclomera.median_filter(SAWTOOTH, window), expected)


@pytest.mark.parametrize("seed, n, window", [(0, 40, 7), (1, 101, 12), (2, 9, 3)])
def test_median_filter_matches_brute_force(seed, n, window):
    data = np.random.default_rng(seed).normal(size=n)
    half = window // 2
    expected = data.copy()
    for i in range(half, n - half):
        expected[i] = np.median(data[i - half : i + half + 1])
    np.testing.assert_array_equal(cyclomera.median_filter(data, window), expected)


def test_median_filter_keeps_integer_type_and_input():
    data = np.array([1, 4, 2, 8, 3])
    result = cyclomera.median_filter(data, 3)
    assert result.dtype == data.dtype
    np.testing.assert_array_equal(result, [1, 2, 4, 3, 3])
    np.testing.assert_array_equal(data, [1, 4, 2, 8, 3])


def test_aglet_repairs_both_ends_with_theil_sen_lines():
    src = np.array([10, 0, 1, 2, 3, 4, 5, 6, 7, -10], dtype=float)
    result = cyclomera.aglet(src, 5)
    np.testing.assert_allclose(result, [-1, 0, 1, 2, 3, 4, 5, 6, 7, 8])
    assert src[0] == 10 and src[-1] == -10


@pytest.mark.parametrize("window", [2, 3, 6, 11])
def test_aglet_keeps_a_straight_line(window):
    line = 2.0 - 0.5 * np.arange(11)
    np.testing.assert_allclose(cyclomera.aglet(line, window), line, atol=1e-12)


def test_aglet_writes_into_the_given_destination():
    src = np.arange(10, dtype=float) ** 2
    dst = np.full(10, -1.0)
    result = cyclomera.aglet(src, 5, dst)
    assert result is dst
    np.testing.assert_array_equal(dst[2:8], -1.0)
    slope = stats.theilslopes(src[:5])[0]
    np.testing.assert_allclose(dst[:2], src[2] + np.array([-2, -1]) * slope)


def test_fit_median_trend_hand_worked():
    result = cyclomera.fit_median_trend(SAWTOOTH, 3)
    np.testing.assert_allclose(result, [1.75, 2.375, 3, 7, 4, 4.125, 4.25])


def test_fit_median_trend_rejects_period_below_one():
    with pytest.raises(IndexError, match="window=-1"):
        cyclomera.fit_median_trend(SAWTOOTH, 0)


def test_spline_filter_reproduces_a_cubic():
    x = np.arange(60, dtype=float)
    cubic = 0.001 * x**3 - 0.05 * x**2 + x - 4
    np.testing.assert_allclose(cyclomera.spline_filter(cubic, 3), cubic, atol=1e-8)


@pytest.mark.parametrize("nsegs, exact", [(0, True), (1, True), (2, False)])
def test_spline_filter_knot_placement(nsegs, exact):
    # A cubic spline with its one knot at 33 is reproduced only with that knot.
    x = np.arange(100, dtype=float)
    spline = np.maximum(x - 33, 0) ** 3 / 1000 + x
    fitted = cyclomera.spline_filter(spline, nsegs)
    assert np.allclose(fitted, spline, atol=1e-6) is exact


# --- periodogram ----------------------------------------------------------------------------


def test_periodogram_of_24_samples():
    data = np.random.default_rng(3).normal(size=24)
    periods, power = cyclomera.periodogram(data)
    _, welch_power = scipy.signal.welch(data, 1.0, scaling="spectrum", nperseg=12)
    np.testing.assert_array_equal(periods, [12, 6, 4])
    np.testing.assert_allclose(power, [0.0, welch_power[2], welch_power[3]], rtol=1e-12)


def test_periodogram_merges_equal_periods_keeping_the_larger_power():
    data = np.random.default_rng(4).normal(size=20)
    periods, power = cyclomera.periodogram(data, min_period=2)
    _, welch_power = scipy.signal.welch(data, 1.0, scaling="spectrum", nperseg=10)
    np.testing.assert_array_equal(periods, [10, 5, 3, 2])
    np.testing.assert_allclose(
        power, [0.0, welch_power[2], welch_power[3], max(welch_power[4], welch_power[5])], rtol=1e-12
    )


@pytest.mark.parametrize("n, max_period, nperseg", [(3000, 512, 1024), (1536, 512, 768), (100, 33, 50)])
def test_periodogram_band_runs_from_min_period_to_max_period(n, max_period, nperseg):
    data = np.random.default_rng(5).normal(size=n)
    periods, _ = cyclomera.periodogram(data)
    freqs, _ = scipy.signal.welch(data, 1.0, scaling="spectrum", nperseg=nperseg)
    all_periods = sorted({int(round(1 / f)) for f in freqs[1:]}, reverse=True)
    expected = [min(p for p in all_periods if p >= max_period)]
    expected += [p for p in all_periods if 4 <= p < max_period]
    np.testing.assert_array_equal(periods, expected)


def test_periodogram_with_max_period_above_every_period_starts_at_the_first_entry():
    data = np.random.default_rng(6).normal(size=100)
    periods, _ = cyclomera.periodogram(data, max_period=80)
    assert periods[0] == 50 and periods[-1] == 4


@pytest.mark.parametrize("n", [3, 4])
def test_periodogram_of_tiny_series_is_empty(n):
    periods, power = cyclomera.periodogram(np.arange(n, dtype=float))
    assert len(periods) == 0 and len(power) == 0
    assert cyclomera.periodogram_peaks(np.arange(n, dtype=float)) is None


# --- periodogram_peaks ----------------------------------------------------------------------

PERIODS = np.array([20, 10, 7, 5, 4])


@pytest.fixture
def fixed_spectrum(monkeypatch):
    def install(power):
        monkeypatch.setattr(cyclomera, "periodogram", lambda *args: (PERIODS, np.array(power, dtype=float)))

    return install


@pytest.mark.parametrize(
    "power, thresh, expected",
    [
        pytest.param([1, 5, 2, 4.6, 3], 0.9, [[10, 5, 7, 20], [5, 4.6, 4, 7]], id="two-peaks"),
        pytest.param([5, 1, 2, 3, 4.8], 0.9, [[20, 5, 10, 20], [4, 4.8, 4, 5]], id="band-ends"),
        pytest.param([5, 1, 5, 3, 4], 1.0, [[20, 5, 10, 20], [7, 5, 5, 10]], id="ties-longer-first"),
        pytest.param([5, 4.9, 1, 1, 1], 0.9, [[20, 5, 10, 20], [10, 4.9, 7, 20]], id="neighbours"),
    ],
)
def test_periodogram_peaks_picks_strongest_first(fixed_spectrum, power, thresh, expected):
    fixed_spectrum(power)
    assert cyclomera.periodogram_peaks(np.zeros(10), thresh=thresh) == expected


@pytest.mark.parametrize(
    "power, thresh",
    [
        pytest.param([0, 0, 1e-9, 0, 0], 0.9, id="all-close-to-zero"),
        pytest.param([1, 5, 2, 4, 3], 1.01, id="thresh-above-one"),
        pytest.param([1, 5, 2, 4, 3], 0.0, id="thresh-zero"),
        pytest.param([1, 5, 2, 4, 3], -0.5, id="thresh-negative"),
        pytest.param([1, 5, 2, 4, 3], float("nan"), id="thresh-nan"),
        pytest.param([1, np.nan, 2, 4, 3], 0.9, id="spectrum-nan"),
    ],
)
def test_periodogram_peaks_gives_none(fixed_spectrum, power, thresh):
    fixed_spectrum(power)
    assert cyclomera.periodogram_peaks(np.zeros(10), thresh=thresh) is None


def test_periodogram_peaks_of_constant_series_is_none():
    assert cyclomera.periodogram_peaks(np.full(50, 3.0)) is None


# --- guess_period ---------------------------------------------------------------------------


@pytest.mark.parametrize("period", [7, 12, 24, 50])
def test_guess_period_finds_the_season(period):
    found = cyclomera.guess_period(_seasonal(period))
    assert found == period and type(found) is int


@pytest.mark.parametrize("scale", [1e-30, 1e-150, 1e-300, 2.0**-1000, 1e200, 1e300])
@pytest.mark.parametrize(
    "data, period",
    [
        pytest.param(_seasonal(12), 12, id="season"),
        pytest.param(_seasonal(12) + 1e4, 12, id="season-on-a-level"),
        pytest.param(np.full(40, 2.0), 0, id="constant"),
        pytest.param(np.arange(80, dtype=float), 0, id="straight-line"),
    ],
)
def test_guess_period_of_a_scaled_series_is_that_of_the_series(data, period, scale):
    assert cyclomera.guess_period(data * scale) == period


@pytest.mark.parametrize(
    "data",
    [
        pytest.param(np.full(40, 2.0), id="constant"),
        pytest.param(np.arange(80, dtype=float), id="straight-line"),
        pytest.param(np.where(np.arange(120) == 50, np.nan, np.sin(np.arange(120) / 2)), id="nan"),
    ],
)
def test_guess_period_finds_nothing(data):
    assert cyclomera.guess_period(data) == 0


@pytest.mark.parametrize(
    "data, message",
    [
        pytest.param([], "data=[] has 0 values: period detection needs at least 3", id="empty"),
        pytest.param([1.0, 2.0], "data=[1.0, 2.0] has 2 values: period detection needs at least 3", id="two"),
    ],
)
def test_guess_period_refuses_too_short_a_series(data, message):
    with pytest.raises(ValueError, match=re.escape(message)):
        cyclomera.guess_period(data)


def test_guess_period_converts_integers_and_series():
    data = np.round(_seasonal(12) * 10)
    expected = cyclomera.guess_period(data)
    assert expected == 12
    assert cyclomera.guess_period(data.astype(np.int64)) == expected
    assert cyclomera.guess_period(pd.Series(data, index=np.arange(len(data)) + 1000)) == expected


@pytest.mark.parametrize("n, max_period, median_period", [(600, 512, 200), (3000, 512, 512), (600, 100, 100)])
def test_guess_period_caps_the_median_trend_period(monkeypatch, n, max_period, median_period):
    seen = []
    monkeypatch.setattr(cyclomera, "fit_median_trend", lambda data, period: seen.append(period) or np.zeros(len(data)))
    cyclomera.guess_period(_seasonal(12, n=n), max_period=max_period)
    assert seen == [median_period]


def test_guess_period_scores_overlapping_brackets_once(monkeypatch):
    answers = iter([[[12, 1.0, 10, 14]], [[14, 0.95, 12, 16], [12, 1.0, 10, 14]]])
    monkeypatch.setattr(cyclomera, "periodogram_peaks", lambda data, **kwargs: next(answers))
    scored = []

    def score(data, period):
        scored.append(int(period))
        return (0.5 if period in (11, 13) else 0.9), np.zeros(period)

    monkeypatch.setattr(cyclomera, "generalized_cross_validation_error", score)
    assert cyclomera.guess_period(_seasonal(12)) == 11  # equal best errors: the smaller period
    assert scored == [10, 11, 12, 13, 14, 15, 16]


def test_guess_period_rejects_two_dimensional_input():
    with pytest.raises(ValueError, match=r"shape \(50, 2\)"):
        cyclomera.guess_period(np.zeros((50, 2)))
