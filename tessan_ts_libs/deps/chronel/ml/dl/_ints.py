"""Integer arguments of the deep-learning models."""

import numpy as np


def plain_int(value):
    """A NumPy integer as a Python int; anything else unchanged, for its user to judge."""
    return int(value) if isinstance(value, np.integer) else value
