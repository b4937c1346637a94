"""What every feature family shares: the input handling, the guard against floating-point
warnings, the empty answer, and the way back to the public face.

The feature bodies live in family modules; some of them call their siblings, the module's
constants or its private helpers through the face ``functions`` at call time, so that the face
stays the one place where those names are bound.
"""

import contextlib
import functools
import importlib
import math
import sys
import warnings

import numpy as np

from tessan_ts_libs.ombrel.transformers.utils.artisel import check_single_dimensional_array

# the empty (and degenerate) result of a feature: a plain float, not a numpy scalar
NAN = float("nan")

_FACE = __package__ + ".functions"
INT64_MAX = int(np.iinfo(np.int64).max)


def _without_wraparound(x):
    """Integer (or boolean) values as int64 when the difference of any two of them fits, else
    float64.

    Narrow and unsigned integers wrap around on subtraction (1 - 3 is 254 in uint8); int64
    holds every difference of theirs, and of int64 values unless two lie farther apart than
    its range, when float64 takes them (rounded, but without wrapping around).
    """
    if x.dtype.itemsize < 8 or not x.size:
        return x.astype(np.int64, copy=False)
    if int(x.max()) - int(x.min()) <= INT64_MAX and int(x.max()) <= INT64_MAX:
        return x.astype(np.int64, copy=False)
    return x.astype(np.float64)


def widened(x):
    """``x`` with integer or boolean values widened as ``prepare`` does, so that no difference of
    two of them wraps around; other element types unchanged."""
    return _without_wraparound(x) if x.dtype.kind in "iub" else x


def prepare(x, ignore_nan):
    """Checks ``x`` and, when ``ignore_nan`` is true, drops its NaN values.

    Returns a numpy array of at most one dimension. It may be the caller's own array (always
    for floating values when ``ignore_nan`` is false, and when there is no NaN to drop), so
    feature bodies must never modify it. Integer and boolean values come back as int64
    (float64 when two of them are farther apart than int64 reaches), so that no difference
    wraps around.
    Refused input raises the value errors of the input check unchanged; an element type
    without NaN test (text, objects) raises numpy's type error when NaN values are to be
    dropped.
    """
    x = check_single_dimensional_array(x)
    kind = x.dtype.kind
    if kind in "iub":  # booleans count as 0 and 1: numpy's "difference" of two is their xor
        x = _without_wraparound(x)
        # a zero-dimensional array becomes a series of one value, as the NaN filter makes it
        return x.reshape(1) if ignore_nan and x.ndim == 0 else x
    if ignore_nan:
        # the sum of squares is NaN exactly when a value is: one BLAS pass, no mask
        if x.ndim == 1 and kind == "f" and not math.isnan(x.dot(x)):
            return x
        # boolean selection also turns a zero-dimensional array into a one-dimensional one
        return x[~np.isnan(x)]
    return x


def face():
    """Returns the public module ``functions``, importing it on first use."""
    module = sys.modules.get(_FACE)
    if module is None:
        module = importlib.import_module(_FACE)
    return module


def _errors_ignored_numpy1(function):
    @functools.wraps(function)
    def run(*args, **kwargs):
        # the thread's own error object: an error mask of 0 ignores every floating-point error
        saved = np.geterrobj()
        np.seterrobj([saved[0], 0, saved[2]])
        try:
            return function(*args, **kwargs)
        finally:
            np.seterrobj(saved)

    return run


def _errors_ignored_errstate(function):
    @functools.wraps(function)
    def run(*args, **kwargs):
        with np.errstate(all="ignore"):
            return function(*args, **kwargs)

    return run


# Zero spreads, zero means and infinite values give infinities and NaN by design, and a result
# must not depend on the caller's warning filters. Swapping numpy 1's error object directly
# costs a fraction of an errstate block, which matters at thousands of calls per extraction.
if hasattr(np, "geterrobj"):
    float_errors_ignored = _errors_ignored_numpy1
else:
    float_errors_ignored = _errors_ignored_errstate


@contextlib.contextmanager
def quiet():
    """Silences the Python warnings of a library call (scipy, statsmodels) inside the block.

    The face installs a process-wide ignore filter when it loads, but a caller may reset the
    filters (a test runner does), and a feature's result must not depend on that. Numpy's own
    floating-point errors are the business of ``float_errors_ignored`` on the feature.
    """
    with warnings.catch_warnings(), np.errstate(all="ignore"):
        warnings.simplefilter("ignore")
        yield


def as_float(x):
    """``x`` with integer values as float64, for products and powers that leave int64."""
    return x.astype(np.float64) if x.dtype.kind in "iu" else x


def wide_sum(terms):
    """The sum of ``terms``: exact for integers whose running total stays within int64,
    in float64 for integers that could leave it."""
    if terms.dtype.kind != "i" or not len(terms):
        return np.sum(terms)
    largest = max(abs(int(terms.min())), abs(int(terms.max())))
    if len(terms) * largest <= INT64_MAX:
        return np.sum(terms)
    return np.sum(terms, dtype=np.float64)


def mean_and_std(x, ddof=0):
    """numpy's mean and standard deviation of ``x`` (divisor ``len(x) - ddof``) from one pass
    for the mean.

    Bit for bit what ``np.mean`` and ``np.std`` give for float64 and integers: the same
    float64 sum for the mean, the same sum of squared deviations divided by the same divisor
    for the variance. numpy's accumulation types differ for other element types, which are
    left to numpy.
    """
    m = np.mean(x)
    if x.dtype != np.float64 and x.dtype.kind not in "iu":
        return m, np.std(x, ddof=ddof)
    d = x - m
    return m, np.sqrt(np.sum(d * d) / (len(x) - ddof))


def float_type(x):
    """The type of numpy's mean, median or standard deviation of ``x``: the floating type of
    ``x``, float64 for other types."""
    return x.dtype.type if x.dtype.kind == "f" else np.float64


def empty_nan(x):
    """The NaN that numpy's mean, median or standard deviation of no values of ``x`` gives,
    without numpy's warning."""
    return float_type(x)(np.nan)


def median(x):
    """numpy's median of a one-dimensional array, bit for bit, from a single partition.

    numpy's own median goes through its general n-dimensional machinery, which costs several
    times the partition itself on a window of a few thousand values. Other element types than
    float64 and integers (float32, float16 and the like) are left to numpy, whose accumulation
    type differs for them.
    """
    n = len(x)
    if n == 0:
        return empty_nan(x)
    kind = x.dtype.kind
    if x.dtype != np.float64 and kind not in "iu":
        return np.median(x)
    if kind == "f" and np.isnan(x).any():
        return np.float64(np.nan)
    # numpy averages the middle value(s) in float64, its sum starting from 0.0 (so -0.0
    # comes out as 0.0)
    half = n // 2
    if n % 2:
        return 0.0 + np.float64(np.partition(x, half)[half])
    part = np.partition(x, (half - 1, half))
    return (0.0 + np.float64(part[half - 1]) + np.float64(part[half])) / 2


def real_spectrum(x):
    """numpy's real-input Fourier transform of ``x``, every coefficient but the first taken from
    the offsets ``x - x[0]``.

    The roots of unity of a coefficient past the first sum to zero, so a level adds nothing to
    it; but their rounded values do not cancel it, and leave digits of the level in coefficients
    of ordinary size. The first coefficient, the sum, gets the level back. ``x`` must not be
    empty.
    """
    x = np.real(x)  # the transform takes the real parts only
    first = float(x[0])
    if not math.isfinite(first):  # no offsets from an infinity or NaN
        return np.fft.rfft(x)
    spectrum = np.fft.rfft(x - x[0])
    spectrum[0] += len(x) * first
    return spectrum
