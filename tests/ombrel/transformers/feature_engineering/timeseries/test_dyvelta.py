"""Light-curve features of (magnitude, time) pairs."""

import pickle
import warnings

import numpy as np
import pandas as pd
import pytest
from scipy import stats

from tessan_ts_libs.ombrel.transformers.feature_engineering.timeseries import dyvelta
from tessan_ts_libs.utils.messages.messages import Messages

NOT_ARRAY = Messages.get_message(message_id="TESSANTSLIBS0019E")
TWO_DIMENSIONS = Messages.get_message(message_id="TESSANTSLIBS0020E")
LENGTHS = Messages.get_message(message_id="TESSANTSLIBS0024E")

PAIRWISE = ["covariance", "correlation", "max_slope", "linear_trend", "eta_e"]
PERIOD = ["period_ls", "period_prob", "psi_cs", "psi_eta"]
STRUCTURE = ["structure_function_index_21", "structure_function_index_31", "structure_function_index_32"]
HARMONIC = [f"freq{k}_harmonics_{kind}_{h}" for kind in ("amplitude", "rel_phase") for k in (1, 2, 3) for h in range(4)]
ALL = PAIRWISE + PERIOD + HARMONIC + STRUCTURE


def feature(name):
    return getattr(dyvelta, name)


def periodic_curve(n=200, seed=0, period=2.5, span=40.0, noise=0.1):
    rng = np.random.default_rng(seed)
    t = np.sort(rng.uniform(0.0, span, n))
    x = 2.0 * np.sin(2 * np.pi * t / period + 0.3) + 0.5 * np.sin(2 * np.pi * t / 0.7) + rng.normal(0, noise, n)
    return x, t


X = np.array([1.0, 3.0, 2.0, 5.0])
Y = np.array([0.0, 1.0, 3.0, 4.0])


@pytest.mark.parametrize(
    "name, x, y, expected",
    [
        ("covariance", X, Y, 7 / 3),
        ("correlation", X, Y, 7 / np.sqrt(87.5)),
        ("max_slope", X, Y, 3.0),
        ("linear_trend", X, Y, 0.7),
        ("eta_e", X, Y, 212 / 105),
        ("eta_e", np.array([0.0, 1.0, 0.0]), np.array([0.0, 1.0, 2.0]), 2.0),
        ("eta_e", X, -Y, 212 / 105),
        ("linear_trend", 2 * Y + 1, Y, 2.0),
        ("correlation", 2 * Y + 1, Y, 1.0),
        ("max_slope", np.array([1.0, 2.0]), np.array([1.0, 0.0]), -1.0),
        ("max_slope", np.array([1.0, 2.0, 4.0]), np.array([0.0, 1.0, 1.0]), np.inf),
        ("covariance", np.full(4, 3.0), Y, 0.0),
        ("max_slope", np.full(4, 3.0), Y, 0.0),
        ("max_slope", np.array([1, 3, 2, 5]), np.array([0, 1, 3, 4]), 3.0),
    ],
)
def test_pairwise_worked_values(name, x, y, expected):
    assert feature(name)(x, y) == pytest.approx(expected, rel=1e-12)


def test_pairwise_features_agree_with_scipy():
    x, y = periodic_curve(seed=3)
    fit = stats.linregress(y, x)
    assert dyvelta.linear_trend(x, y) == pytest.approx(np.polyfit(y, x, 1)[0], rel=1e-10)
    assert dyvelta.correlation(x, y) == pytest.approx(fit.rvalue, rel=1e-10)
    assert dyvelta.covariance(x, y) == pytest.approx(fit.slope * np.var(y, ddof=1), rel=1e-10)


@pytest.mark.parametrize(
    "x, y",
    [
        (np.array([1.0]), np.array([2.0])),
        (np.array([]), np.array([])),
        (np.array([1.0, np.nan, 2.0, 4.0]), Y),
        (X, np.array([0.0, np.nan, 3.0, 4.0])),
    ],
    ids=["one", "empty", "nan-magnitude", "nan-time"],
)
@pytest.mark.parametrize("name", ["covariance", "correlation", "max_slope", "eta_e"])
def test_pairwise_nan_for_short_or_missing(name, x, y):
    assert np.isnan(feature(name)(x, y))


@pytest.mark.parametrize("name", ["correlation", "eta_e"])
def test_constant_magnitude_has_no_correlation_or_eta(name):
    assert np.isnan(feature(name)(np.full(4, 2.0), Y))


def test_linear_trend_without_a_time_spread_is_nan():
    assert np.isnan(dyvelta.linear_trend(X, np.full(4, 1.0)))
    assert np.isnan(dyvelta.linear_trend(X[:1], Y[:1]))


def test_structure_indices_of_a_linear_curve():
    t = np.sort(np.random.default_rng(1).uniform(0.0, 10.0, 30))
    x = 4.0 - 0.5 * t
    got = [feature(name)(x, t) for name in STRUCTURE]
    np.testing.assert_allclose(got, [2.0, 3.0, 1.5], rtol=1e-9)


def test_structure_indices_depend_only_on_the_curve_through_the_samples():
    x, t = periodic_curve(n=60, seed=4)
    base = dyvelta.__structure_function__(x, t)
    order = np.random.default_rng(0).permutation(len(t))
    np.testing.assert_allclose(dyvelta.__structure_function__(x[order], t[order]), base, rtol=1e-12)
    # a sample added on the segment between two others changes nothing
    mid_t = (t[10] + t[11]) / 2
    with_mid = dyvelta.__structure_function__(np.r_[x, (x[10] + x[11]) / 2], np.r_[t, mid_t])
    np.testing.assert_allclose(with_mid, base, rtol=1e-9)
    assert [feature(name)(x, t) for name in STRUCTURE] == list(base)


@pytest.mark.parametrize(
    "x, y",
    [(np.full(5, 2.0), np.arange(5.0)), (np.array([1.0]), np.array([1.0])), (X, np.full(4, 2.0))],
    ids=["constant", "one", "same-time"],
)
def test_structure_indices_nan_when_nothing_to_fit(x, y):
    assert all(np.isnan(feature(name)(x, y)) for name in STRUCTURE)


def test_period_of_a_planted_sinusoid():
    x, t = periodic_curve(seed=2)
    period = dyvelta.period_ls(x, t)
    span = t.max() - t.min()
    k = 6.0 * span / period
    assert k == pytest.approx(round(k), abs=1e-9)  # a frequency of the grid
    assert abs(1 / period - 1 / 2.5) <= 1 / (6.0 * span)  # within one frequency step
    assert dyvelta.period_prob(x, t) < 1e-10
    assert dyvelta.period_ls(x, t, ofac=4.0) == pytest.approx(2.5, rel=0.02)


def test_folded_statistics_tell_a_periodic_curve_from_noise():
    x, t = periodic_curve(seed=6)
    noise = np.random.default_rng(6).normal(size=len(t))
    # successive differences of independent values have twice their variance
    assert dyvelta.psi_eta(noise, t) == pytest.approx(2.0, abs=0.4)
    assert dyvelta.psi_eta(x, t) < 0.2
    assert dyvelta.psi_cs(x, t) > dyvelta.psi_cs(noise, t) > 0.0


def test_folded_statistics_follow_their_definitions_at_the_found_period():
    x, t = periodic_curve(n=80, seed=8)
    fold = 2 * dyvelta.period_ls(x, t)
    folded = x[np.argsort(np.mod(t, fold) / fold)]
    walk = np.cumsum(folded - folded.mean()) / (len(x) * folded.std())
    assert dyvelta.psi_cs(x, t) == pytest.approx(walk.max() - walk.min(), rel=1e-12)
    von_neumann = np.sum(np.diff(folded) ** 2) / ((len(x) - 1) * folded.var())
    assert dyvelta.psi_eta(x, t) == pytest.approx(von_neumann, rel=1e-12)


@pytest.mark.parametrize(
    "x, y",
    [
        (np.full(20, 1.0), np.linspace(0, 5, 20) ** 2),
        (np.full(20, 0.1), np.linspace(0, 5, 20) ** 2),
        (np.full(20, np.nan), np.linspace(0, 5, 20) ** 2),
        (np.r_[np.arange(19.0), np.nan], np.linspace(0, 5, 20) ** 2),
        (np.arange(3.0), np.full(3, 4.0)),
        (np.array([1.0]), np.array([1.0])),
        (np.array([]), np.array([])),
        (np.arange(4.0), np.array([0.0, 1.0, np.nan, 3.0])),
    ],
    ids=["ones", "tenths", "all-nan", "one-nan", "same-time", "one", "empty", "nan-time"],
)
@pytest.mark.parametrize("name", PERIOD + ["freq1_harmonics_amplitude_0", "freq3_harmonics_rel_phase_2"])
def test_no_peak_no_made_up_period(name, x, y):
    assert np.isnan(feature(name)(x, y))


def least_squares_harmonic(x, t, freq):
    design = np.column_stack([np.sin(2 * np.pi * freq * t), np.cos(2 * np.pi * freq * t), np.ones_like(t)])
    a, b, _ = np.linalg.lstsq(design, x, rcond=None)[0]
    return np.hypot(a, b), np.arctan(b / a)


def test_harmonic_fit_of_the_leading_frequencies():
    x, t = periodic_curve(seed=9)
    t = t + 1000.0
    freq1 = 1.0 / dyvelta.period_ls(x, t)
    amplitudes, phases = zip(*(least_squares_harmonic(x, t - t.min(), (h + 1) * freq1) for h in range(4)))
    got = [feature(f"freq1_harmonics_amplitude_{h}")(x, t) for h in range(4)]
    np.testing.assert_allclose(got, amplitudes, rtol=1e-6)
    rel = [feature(f"freq1_harmonics_rel_phase_{h}")(x, t) for h in range(4)]
    np.testing.assert_allclose(rel, np.array(phases) - phases[0], atol=1e-6)
    assert got[0] == pytest.approx(2.0, abs=0.05)
    # the second frequency is the weaker sinusoid, found once the first is removed
    assert dyvelta.freq2_harmonics_amplitude_0(x, t) == pytest.approx(0.5, abs=0.05)


def test_harmonic_features_are_cells_of_the_fit_and_keep_their_ranges():
    x, t = periodic_curve(n=120, seed=11)
    amplitude, _phase, relative = dyvelta.__cal_freq_harmonics_amplitude__(x, t)
    for k in (1, 2, 3):
        assert feature(f"freq{k}_harmonics_rel_phase_0")(x, t) == 0.0
        for h in range(4):
            a = feature(f"freq{k}_harmonics_amplitude_{h}")(x, t)
            p = feature(f"freq{k}_harmonics_rel_phase_{h}")(x, t)
            assert a == amplitude[k - 1][h] and a >= 0.0
            assert p == relative[k - 1][h] and -np.pi <= p <= np.pi
    # the fit depends on the times only through their distance from the first one
    shifted = dyvelta.__cal_freq_harmonics_amplitude__(x, t + 500.0)
    np.testing.assert_allclose(shifted[0], amplitude, rtol=1e-5)


@pytest.mark.parametrize(
    "level, scale", [(1e6, 1.0), (-1e6, 1.0), (0.0, 1e-3), (0.0, 1e3), (1e6, 1e3), (0.0, 1e-150), (0.0, 1e150)]
)
def test_harmonic_fit_does_not_change_with_the_magnitude_level_or_scale(level, scale):
    # the model is linear in its amplitudes and offset: a level moves only the offset, a scale
    # scales the amplitudes, and neither moves a phase
    x, t = periodic_curve(n=150, seed=5)
    base = dyvelta.__cal_freq_harmonics_amplitude__(x, t)
    moved = dyvelta.__cal_freq_harmonics_amplitude__(level + scale * x, t)
    np.testing.assert_allclose(np.array(moved[0]) / scale, base[0], rtol=1e-6)
    np.testing.assert_allclose(moved[2], base[2], atol=1e-6)


def test_an_array_changed_in_place_is_fitted_again():
    x, t = periodic_curve(n=100, seed=12)
    first = dyvelta.freq1_harmonics_amplitude_0(x, t)
    x *= 3.0
    assert dyvelta.freq1_harmonics_amplitude_0(x, t) == pytest.approx(3.0 * first, rel=1e-6)
    assert dyvelta.period_prob(x, t) < 1e-10
    x[:] = 1.0
    assert np.isnan(dyvelta.period_ls(x, t))
    assert np.isnan(dyvelta.freq1_harmonics_amplitude_0(x, t))


@pytest.mark.parametrize("name", ["freq2_harmonics_rel_phase_3", "period_ls", "covariance"])
def test_features_travel_by_pickle(name):
    assert pickle.loads(pickle.dumps(feature(name))) is feature(name)


def test_harmonic_fit_needs_three_observations():
    assert np.isnan(dyvelta.freq1_harmonics_amplitude_0(np.array([1.0, 2.0]), np.array([0.0, 1.0])))


@pytest.mark.parametrize("name", ALL)
def test_input_convention(name):
    x, t = periodic_curve(n=40, seed=13)
    f = feature(name)
    x_before, t_before = x.copy(), t.copy()
    value = f(x, t)
    assert np.isscalar(value) and float(value) == pytest.approx(float(f(pd.Series(x), pd.Series(t))), nan_ok=True)
    np.testing.assert_array_equal(x, x_before)
    np.testing.assert_array_equal(t, t_before)
    with pytest.raises(ValueError, match=NOT_ARRAY):
        f(list(x), pd.DataFrame({"a": t, "b": t}))  # x is checked first
    with pytest.raises(ValueError, match=TWO_DIMENSIONS):
        f(x, pd.DataFrame({"a": t, "b": t}))
    with pytest.raises(ValueError, match=LENGTHS):
        f(x, t[:-1])
    with pytest.raises(TypeError):
        f(x)


def test_features_ignore_the_callers_warning_filters():
    x, t = periodic_curve(n=30, seed=14)
    x[:3] = 7.0
    t[1] = t[0]
    with np.errstate(all="raise"), warnings.catch_warnings():
        warnings.simplefilter("error")
        for name in ALL:
            feature(name)(x, t)
            feature(name)(np.full(5, 1.0), np.arange(5.0))
