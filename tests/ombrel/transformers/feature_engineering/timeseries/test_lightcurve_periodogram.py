"""The fast Lomb-Scargle periodogram: kernel against the step-by-step definition and astropy."""

import numpy as np
import pytest
from astropy.timeseries import LombScargle

from tessan_ts_libs.ombrel.transformers.feature_engineering.timeseries import dyvelta
from tessan_ts_libs.ombrel.transformers.feature_engineering.timeseries._lightcurve_periodogram import (
    _fasper_reference,
)
from tessan_ts_libs.utils.messages.messages import Messages

LENGTHS = Messages.get_message(message_id="TESSANTSLIBS0024E")
SPREAD = Messages.get_message(message_id="TESSANTSLIBS0025E")


def irregular_curve(n, seed, freq=0.37, amplitude=1.0, span=60.0):
    rng = np.random.default_rng(seed)
    t = rng.uniform(0.0, span, n)
    return t, amplitude * np.sin(2 * np.pi * freq * t + 0.4) + rng.normal(0.0, 1.0, n)


@pytest.mark.parametrize(
    "n, ofac, hifac, macc",
    [
        (7, 6.0, 100.0, 4),  # the small grids are transformed as they stand
        (60, 6.0, 100.0, 4),
        (400, 6.0, 100.0, 4),
        (250, 4.0, 10.0, 10),
        (300, 6.0, 100.0, 1),
        (90, 1.5, 3.0, 2),
    ],
)
def test_kernel_agrees_with_the_definition(n, ofac, hifac, macc):
    t, y = irregular_curve(n, seed=n)
    fx, fy, nout, jmax, prob = dyvelta.__fasper__(t, y, ofac, hifac, macc)
    rfx, rfy, rnout, rjmax, rprob = _fasper_reference(t, y, ofac, hifac, macc)
    assert (nout, jmax) == (rnout, rjmax)
    np.testing.assert_array_equal(fx, rfx)
    np.testing.assert_allclose(fy, rfy, rtol=1e-9, atol=1e-9)
    np.testing.assert_allclose(prob, rprob, rtol=1e-9, atol=1e-300)


@pytest.mark.parametrize("n, bin_, amplitude", [(40, 17, 3.0), (300, 233, 0.6), (2000, 4100, 0.3)])
def test_peak_is_astropys_on_a_planted_sinusoid(n, bin_, amplitude):
    rng = np.random.default_rng(n)
    t = rng.uniform(0.0, 80.0, n)
    df = 1.0 / ((t.max() - t.min()) * 6.0)
    y = amplitude * np.sin(2 * np.pi * bin_ * df * t) + rng.normal(0.0, 1.0, n)
    fx, fy, _nout, jmax, prob = dyvelta.__fasper__(t, y, 6.0, 100.0)
    astropy_power = LombScargle(t, y, fit_mean=False, center_data=True).power(fx, method="fast")
    assert jmax == np.argmax(astropy_power) == bin_ - 1
    assert prob < 1e-3


def test_powers_are_the_classical_lomb_periodogram():
    # astropy's direct sums, standard normalisation, scaled from 1 / sum of squares to
    # 1 / (2 * sample variance)
    t, y = irregular_curve(150, seed=5, freq=0.8)
    fx, fy, *_ = dyvelta.__fasper__(t, y, 6.0, 100.0)
    exact = LombScargle(t, y, fit_mean=False, center_data=True).power(fx, method="slow")
    np.testing.assert_allclose(fy, exact * (len(t) - 1) / 2, atol=2e-4 * fy.max())


def test_grid_sizes_and_frequencies():
    t = np.array([3.0, 5.0])
    fx, fy, nout, *_ = dyvelta.__fasper__(t, np.array([1.0, 2.0]), 6.0, 100.0)
    assert nout == 600 == len(fx) == len(fy)
    np.testing.assert_allclose(fx, np.arange(1, 601) / 12.0, rtol=1e-15)


def test_sample_order_changes_only_rounding():
    t, y = irregular_curve(120, seed=2)
    order = np.random.default_rng(0).permutation(len(t))
    _, fy, *_ = dyvelta.__fasper__(t, y, 6.0, 100.0)
    _, shuffled, *_ = dyvelta.__fasper__(t[order], y[order], 6.0, 100.0)
    np.testing.assert_allclose(shuffled, fy, rtol=1e-9, atol=1e-9)


@pytest.mark.parametrize(
    "values",
    [np.full(30, 1.0), np.full(30, 0.1), np.r_[np.ones(29), np.nan], np.r_[np.ones(29), np.inf]],
    ids=["ones", "tenths", "nan", "inf"],
)
def test_constant_or_non_finite_values_have_no_peak(values):
    t = np.linspace(0.0, 10.0, 30) ** 1.3
    fx, fy, nout, jmax, prob = dyvelta.__fasper__(t, values, 6.0, 100.0)
    assert np.isnan(fy).all() and len(fx) == nout
    assert jmax == 0 and np.isnan(prob)


@pytest.mark.parametrize(
    "t, y, macc, error, message",
    [
        (np.arange(3.0), np.arange(4.0), 4, ValueError, LENGTHS),
        (np.array([]), np.arange(2.0), 11, ValueError, LENGTHS),
        (np.arange(5.0), np.arange(5.0), 11, ValueError, SPREAD),
        (np.full(4, 2.0), np.arange(4.0), 4, ValueError, "span"),
        (np.array([1.0]), np.array([1.0]), 4, ValueError, "span"),
        (np.array([0.0, np.nan, 2.0]), np.arange(3.0), 4, ValueError, "finite"),
        (np.array([]), np.array([]), 4, ValueError, "no samples"),
        (np.arange(5.0), np.arange(5.0), 0, ValueError, "macc"),
        (np.arange(5.0), np.arange(5.0), 4.0, TypeError, "macc"),
    ],
)
def test_refused_input(t, y, macc, error, message):
    before = t.copy()
    with pytest.raises(error, match=message):
        dyvelta.__fasper__(t, y, 6.0, 100.0, macc)
    np.testing.assert_array_equal(t, before)


@pytest.mark.parametrize(
    "ofac, hifac, message",
    [
        (-6.0, -100.0, "ofac and hifac must be positive and finite"),
        (0.0, 100.0, "ofac and hifac must be positive and finite"),
        (6.0, np.inf, "the number of frequencies is not a representable size"),
        (1e-3, 1.0, "fewer than one frequency"),
    ],
)
def test_refused_factors(ofac, hifac, message):
    with pytest.raises(ValueError, match=message):
        dyvelta.__fasper__(np.arange(5.0), np.arange(5.0), ofac, hifac)


def zeros(n):
    return np.zeros(n, dtype=complex)


@pytest.mark.parametrize(
    "y, x, m, n, cells",
    [
        (1.0, 2.5, 4, 128, {1: -0.0625, 2: 0.5625, 3: 0.5625, 4: -0.0625}),
        (1.0, 0.5, 4, 128, {1: 2.1875, 2: -2.1875, 3: 1.3125, 4: -0.3125}),
        (1.0, 127.5, 4, 128, {124: -0.3125, 125: 1.3125, 126: -2.1875, 127: 2.1875}),
        (1.0, 3.7, 1, 128, {4: 1.0}),
        (2.0, 5.0, 10, 128, {5: 2.0}),
        (2.0, 5.0, 1, 128, {5: 2.0}),
    ],
)
def test_spread_worked_values(y, x, m, n, cells):
    yy = zeros(n)
    dyvelta.__spread__(y, yy, n, x, m)
    expected = zeros(n)
    for cell, share in cells.items():
        expected[cell] = share
    np.testing.assert_allclose(yy, expected, atol=1e-15)


@pytest.mark.parametrize("n, x, first", [(12, 5.5, 1), (10, 4.5, 0)])
def test_spread_over_ten_cells(n, x, first):
    yy = zeros(n)
    dyvelta.__spread__(1.0, yy, n, x, 10)
    shares = yy[first : first + 10].real
    np.testing.assert_allclose(shares, shares[::-1], rtol=1e-12)
    np.testing.assert_allclose(shares[[0, 4]], [0.000534, 0.605621], atol=5e-7)
    assert shares.sum() == pytest.approx(1.0, abs=1e-12)
    dyvelta.__spread__(1.0, yy, n, x, 10)
    assert yy.real.sum() == pytest.approx(2.0, abs=1e-12)


@pytest.mark.parametrize("x", [5.5, 5.0])
def test_spread_refuses_eleven_cells_before_touching_the_grid(x):
    yy = zeros(16)
    with pytest.raises(ValueError, match=SPREAD):
        dyvelta.__spread__(1.0, yy, 16, x, 11)
    assert not yy.any()
