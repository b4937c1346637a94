"""The fast Lomb-Scargle periodogram of the light-curve features.

``__fasper__`` runs the C++ kernel; ``_fasper_reference`` is the method written out step by
step in Python (extirpolation with ``__spread__``, then the inverse FFT of the whole grid),
the oracle the kernel is tested against.
"""

import numpy as np

from tessan_ts_libs import _kernels
from tessan_ts_libs.utils._validation import check_int
from tessan_ts_libs.utils.messages.messages import catalogue_error

__all__ = ["__fasper__", "__spread__", "_fasper_reference"]

_MAX_SPREAD = 10
_FACTORIALS = [0, 1, 1, 2, 6, 24, 120, 720, 5040, 40320, 362880]


def __spread__(y, yy, n, x, m):
    """"""
    # Lagrange weights of the m cells around x, through a recurrence on their denominators.
    if m > float(_MAX_SPREAD):
        raise catalogue_error(ValueError, "TESSANTSLIBS0025E")
    ix = int(x)
    if x == float(ix):
        yy[ix] = yy[ix] + y
        return None
    ilo = min(max(int(x - 0.5 * m + 1.0), 1), n - m)
    ihi = ilo + m - 1
    nden = _FACTORIALS[m]
    fac = x - ilo
    for j in range(ilo + 1, ihi + 1):
        fac = fac * (x - j)
    yy[ihi] = yy[ihi] + y * fac / (nden * (x - ihi))
    for j in range(ihi - 1, ilo - 1, -1):
        nden = (nden / (j + 1 - ilo)) * (j - ihi)
        yy[j] = yy[j] + y * fac / (nden * (x - j))
    return None


def _grid_sizes(n, ofac, hifac, macc):
    nout = int(0.5 * ofac * hifac * n)
    nfreqt = int(ofac * hifac * n * macc)
    nfreq = 64
    while nfreq < nfreqt:
        nfreq = 2 * nfreq
    return nout, 2 * nfreq


def _peak(fy, nout, ofac):
    # argmax takes the first NaN when there is one, else the first of equal maxima
    jmax = int(np.argmax(fy))
    pmax = fy[jmax]
    expy = np.exp(-pmax)
    effm = 2.0 * nout / ofac
    prob = effm * expy
    if prob > 0.01:
        prob = 1.0 - (1.0 - expy) ** effm
    return jmax, prob


def _fasper_reference(x, y, ofac, hifac, macc=4):
    """The fast periodogram step by step: times ``x``, values ``y``; returns (frequencies,
    powers, nout, jmax, prob). Holds two complex grids of 2 * 2**k >= 2 * ofac * hifac * n *
    macc cells, so it is only fit for short series."""
    n = len(x)
    if len(y) != n:
        raise catalogue_error(ValueError, "TESSANTSLIBS0024E")
    nout, ndim = _grid_sizes(n, ofac, hifac, macc)
    with np.errstate(all="ignore"):
        ave = np.mean(y)
        var = np.sum((y - ave) ** 2) / (len(y) - 1)
        xmin = x.min()
        xdif = x.max() - xmin
        wk1 = np.zeros(ndim, dtype=complex)
        wk2 = np.zeros(ndim, dtype=complex)
        fac = ndim / (xdif * ofac)
        ck = ((x - xmin) * fac) % ndim
        ckk = (2.0 * ck) % ndim
        for j in range(n):
            __spread__(y[j] - ave, wk1, ndim, ck[j], macc)
            __spread__(1.0, wk2, ndim, ckk[j], macc)
        wk1 = (np.fft.ifft(wk1) * ndim)[1 : nout + 1]
        wk2 = (np.fft.ifft(wk2) * ndim)[1 : nout + 1]
        rwk1, iwk1 = wk1.real, wk1.imag
        rwk2, iwk2 = wk2.real, wk2.imag
        df = 1.0 / (xdif * ofac)
        hypo2 = 2.0 * abs(wk2)
        hc2wt = rwk2 / hypo2
        hs2wt = iwk2 / hypo2
        cwt = np.sqrt(0.5 + hc2wt)
        swt = np.sign(hs2wt) * np.sqrt(0.5 - hc2wt)
        den = 0.5 * n + hc2wt * rwk2 + hs2wt * iwk2
        cterm = (cwt * rwk1 + swt * iwk1) ** 2 / den
        sterm = (cwt * iwk1 - swt * rwk1) ** 2 / (n - den)
        fx = df * (np.arange(nout) + 1.0)
        fy = (cterm + sterm) / (2.0 * var)
        jmax, prob = _peak(fy, nout, ofac)
    return fx, fy, nout, jmax, prob


def __fasper__(x, y, ofac, hifac, macc=4):
    """Fast Lomb normalised periodogram of the samples (x[i], y[i]): times ``x``, values
    ``y``.

    Returns (frequencies df * (1 .. nout) with df = 1 / ((max x - min x) * ofac), powers,
    nout, index of the highest power, false-alarm probability of that power). Values that are
    all equal, or hold a NaN, give NaN powers (no peak): index 0 and probability NaN.
    Unequal lengths, no samples, ``macc`` outside 1 .. 10, times that are all equal or not
    finite, and ``ofac`` or ``hifac`` that are not positive raise ValueError.
    """
    n = len(x)
    if len(y) != n:
        raise catalogue_error(ValueError, "TESSANTSLIBS0024E")
    if n == 0:
        raise ValueError("__fasper__: no samples")
    macc = check_int(macc, "macc")
    if macc > _MAX_SPREAD:
        raise catalogue_error(ValueError, "TESSANTSLIBS0025E")
    return _kernels.lomb_scargle_fast(
        np.asarray(x, dtype=np.float64), np.asarray(y, dtype=np.float64), ofac, hifac, int(macc)
    )
