"""Small guards shared by the variability and shape families."""

import functools
import numbers

import numpy as np

# the empty (and degenerate) result of a feature: a plain float, not a numpy scalar
NAN = float("nan")


def float_errors_ignored(function):
    """Runs ``function`` with numpy's floating-point errors ignored.

    Zero spreads, zero means and infinite values give infinities and NaN by design; the
    result must not depend on the warning filters of the caller. A fresh errstate per call
    keeps concurrent calls from restoring each other's state.
    """

    @functools.wraps(function)
    def run(*args, **kwargs):
        with np.errstate(all="ignore"):
            return function(*args, **kwargs)

    return run


def require_integer(value, name, function):
    """Raises a type error naming ``value`` unless it is an integer (numpy integers included)."""
    if isinstance(value, bool) or not isinstance(value, numbers.Integral):
        raise TypeError(f"{function}: {name} must be an integer, got {value!r}")
