"""Helpers that the feature test modules of this directory share."""

import numpy as np
import pytest


def a(*values):
    """A float64 series of the values, written inline in a table row."""
    return np.array(values, dtype=np.float64)


def check(result, expected, kind, rel=1e-12, abs=0.0):
    """``result`` is an instance of ``kind`` and equals ``expected`` (both NaN counts)."""
    assert isinstance(result, kind), type(result)
    if np.isnan(expected):
        assert np.isnan(result)
    else:
        assert result == pytest.approx(expected, rel=rel, abs=abs)
