"""Small guards shared by the variability and shape families."""

import contextlib
import numbers
import warnings

import numpy as np

# the empty (and degenerate) result of a feature: a plain float, not a numpy scalar
NAN = float("nan")


@contextlib.contextmanager
def quiet():
    """Silences numpy's floating-point errors and every warning raised inside the block.

    The face installs a process-wide "ignore" filter, but a caller (or a test runner) may put
    its own filter in front of it; the features must give the same result either way.
    """
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        with np.errstate(all="ignore"):
            yield


def require_integer(value, name, function):
    """Raises a type error naming ``value`` unless it is an integer (numpy integers included)."""
    if isinstance(value, bool) or not isinstance(value, numbers.Integral):
        raise TypeError(f"{function}: {name} must be an integer, got {value!r}")
