"""The three-frequency harmonic fit of a light curve and its 24 features."""

import warnings

import numpy as np
from scipy.optimize import curve_fit

from tessan_ts_libs.utils._powers_of_two import largest_exponent

from ._lightcurve_cache import RecentResults, checked_curve, content_key
from ._lightcurve_periodogram import __fasper__
from ._shared import NAN, float_errors_ignored

__all__ = ["__cal_freq_harmonics_amplitude__", "harmonic_feature"]

_PASSES = 3
_HARMONICS = 4
_FIT_OFAC = 6.0
_FIT_HIFAC = 100.0


def _near_unit(values):
    """``values`` times the power of two that brings the largest of them near 1, exactly.

    The periodogram's peak does not change with the scale, but its sums of squares under- or
    overflow far from 1 (at 1e-150 or 1e150).
    """
    return np.ldexp(values, -largest_exponent(values))


def _linear_fit(times, values, freq):
    """The least-squares (a, b, c) of a·sin + b·cos + c at ``freq``: the model is linear in
    them, so this is the answer, whatever the level and scale of ``values``; the fitter only
    confirms it (from a fixed start it stops short when the level dwarfs the wave)."""
    phase = 2 * np.pi * freq * times
    level = np.mean(values)
    design = np.column_stack([np.sin(phase), np.cos(phase), np.ones_like(times)])
    (a, b, c), *_ = np.linalg.lstsq(design, values - level, rcond=None)
    return a, b, c + level


def __cal_freq_harmonics_amplitude__(x, y):
    """Fits four harmonics of each of the three leading frequencies of the magnitudes ``x``
    over the times ``y``, removing each frequency's harmonics before looking for the next.

    Returns (amplitudes, phases, phases relative to the first harmonic), one entry per
    frequency in the order found. A frequency whose periodogram has no peak (the residual is
    constant or not finite) gets NaN values, and so do the frequencies after it.
    """

    def model(x, a, b, c, freq):
        return a * np.sin(2 * np.pi * freq * x) + b * np.cos(2 * np.pi * freq * x) + c

    def yfunc(freq):
        def func(x, a, b, c):
            return a * np.sin(2 * np.pi * freq * x) + b * np.cos(2 * np.pi * freq * x) + c

        return func

    y = y - np.min(y)
    m = x
    a1, ph, scaled_ph = [], [], []
    for _ in range(_PASSES):
        freqs, powers, _nout, jmax, _prob = __fasper__(y, _near_unit(m), _FIT_OFAC, _FIT_HIFAC)
        if np.isnan(powers[jmax]):
            break
        fundamental_freq = freqs[jmax]
        a_temp, ph_temp, popts = [], [], []
        for j in range(_HARMONICS):
            with warnings.catch_warnings():
                # a residual fitted exactly leaves no covariance to estimate
                warnings.simplefilter("ignore")
                freq = (j + 1) * fundamental_freq
                popt, _pcov = curve_fit(yfunc(freq), y, m, p0=_linear_fit(y, m, freq))
            a, b, _c = popt
            a_temp.append(np.sqrt(a**2 + b**2))
            ph_temp.append(np.arctan(b / a))
            popts.append(popt)
        a1.append(a_temp)
        ph.append(ph_temp)
        for j in range(_HARMONICS):
            m = np.array(m) - model(y, *popts[j], (j + 1) * fundamental_freq)
    while len(a1) < _PASSES:
        a1.append([np.float64(NAN)] * _HARMONICS)
        ph.append([np.float64(NAN)] * _HARMONICS)
    for p in ph:
        scaled_ph.append(np.array(p) - p[0])
    return a1, ph, scaled_ph


def _fit_tables(x, y):
    """The amplitude and relative-phase tables, all NaN for a curve too short or degenerate to
    fit: fewer than three observations, times not finite or all equal, magnitudes not finite or
    all equal."""
    if x.size < 3 or not (np.isfinite(x).all() and np.isfinite(y).all()) or np.ptp(y) == 0 or np.ptp(x) == 0:
        nan = np.full((_PASSES, _HARMONICS), NAN)
        return nan, nan
    try:
        a1, _ph, scaled_ph = __cal_freq_harmonics_amplitude__(x, y)
    except RuntimeError:
        # the least-squares fit found no solution within its evaluation limit
        nan = np.full((_PASSES, _HARMONICS), NAN)
        return nan, nan
    return np.array(a1, dtype=np.float64), np.array(scaled_ph, dtype=np.float64)


_RECENT_FITS = RecentResults(8)


def harmonic_feature(name, table, k, h):
    """The feature ``name``: element [k - 1][h] of the amplitude table (``table`` 0) or of the
    relative-phase table (``table`` 2) of the harmonic fit."""
    index = 0 if table == 0 else 1

    @float_errors_ignored
    def feature(x, y):
        x, y = checked_curve(x, y)
        x = np.asarray(x, dtype=np.float64)
        y = np.asarray(y, dtype=np.float64)
        tables = _RECENT_FITS.get(content_key(x, y), lambda: _fit_tables(x, y))
        return tables[index][k - 1][h]

    feature.__name__ = feature.__qualname__ = name
    # bound under this name in the public module, where pickle finds it
    feature.__module__ = __package__ + ".dyvelta"
    feature.__doc__ = (
        f"Computes {name}.\n\n"
        "    Parameters:\n"
        "        x (numpy array, required): magnitude array.\n"
        "        y (numpy array, required): time array.\n"
        "    Return:\n"
        "        float.\n"
    )
    return feature
