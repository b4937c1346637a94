"""The input handling that every feature function shares, and the way back to the public face.

The feature bodies live in family modules; some of them call their siblings, the module's
constants or its private helpers through the face ``functions`` at call time, so that the face
stays the one place where those names are bound.
"""

import contextlib
import importlib
import sys
import warnings

import numpy as np

from tessan_ts_libs.ombrel.transformers.utils.artisel import check_single_dimensional_array

_FACE = __package__ + ".functions"


def prepare(x, ignore_nan):
    """Checks ``x`` and, when ``ignore_nan`` is true, drops its NaN values.

    Returns a numpy array of at most one dimension. It may be the caller's own array (always
    when ``ignore_nan`` is false, and when there is no NaN to drop), so feature bodies must
    never modify it. Refused input raises the value errors of the input check unchanged; an
    element type without NaN test (text, objects) raises numpy's type error when NaN values
    are to be dropped.
    """
    x = check_single_dimensional_array(x)
    if ignore_nan:
        missing = np.isnan(x)
        if x.ndim == 1 and not np.count_nonzero(missing):
            return x
        # boolean selection also turns a zero-dimensional array into a one-dimensional one
        return x[~missing]
    return x


def face():
    """Returns the public module ``functions``, importing it on first use."""
    module = sys.modules.get(_FACE)
    if module is None:
        module = importlib.import_module(_FACE)
    return module


@contextlib.contextmanager
def quiet():
    """Silences numpy's floating-point warnings and every Python warning inside the block.

    The face installs a process-wide ignore filter when it loads, but a caller may reset the
    filters (a test runner does), and a feature's result must not depend on that.
    """
    with warnings.catch_warnings(), np.errstate(all="ignore"):
        warnings.simplefilter("ignore")
        yield
