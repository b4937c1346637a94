"""A guard that keeps numeric warnings of numpy, SciPy and statsmodels out of feature results.

Feature functions turn numeric trouble into NaN or infinite values; the guard makes them behave
the same whatever warning filters the caller has installed (a test runner that turns warnings
into errors included).
"""

import contextlib
import warnings

import numpy as np


@contextlib.contextmanager
def quiet():
    """Silences floating-point errors and library warnings inside the block."""
    with np.errstate(all="ignore"), warnings.catch_warnings():
        warnings.simplefilter("ignore")
        yield
