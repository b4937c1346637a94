"""Guards and shared statistics of the variability and shape families."""

import functools

import numpy as np

# the empty (and degenerate) result of a feature: a plain float, not a numpy scalar
NAN = float("nan")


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


def widened(x):
    """``x`` with a signed integer type narrower than 64 bits widened to int64, so that the
    difference of two of its values cannot wrap around (127 - (-128) is -1 in int8)."""
    if x.dtype.kind == "i" and x.dtype.itemsize < 8:
        return x.astype(np.int64)
    return x


