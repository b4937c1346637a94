"""Guards and one shared statistic of the variability and shape families."""

import functools
import numbers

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
float_errors_ignored = _errors_ignored_numpy1 if hasattr(np, "geterrobj") else _errors_ignored_errstate
float_errors_ignored.__doc__ = "Runs the decorated function with numpy's floating-point errors ignored."


def mean_and_std(x):
    """numpy's mean and (population) standard deviation of ``x`` from one pass for the mean.

    Bit for bit what ``np.mean`` and ``np.std`` give: the same float64 sum for the mean, the
    same sum of squared deviations divided by the length for the variance.
    """
    m = np.mean(x)
    d = x - m
    return m, np.sqrt(np.mean(d * d))


def require_integer(value, name, function):
    """Raises a type error naming ``value`` unless it is an integer (numpy integers included)."""
    if isinstance(value, bool) or not isinstance(value, numbers.Integral):
        raise TypeError(f"{function}: {name} must be an integer, got {value!r}")
