"""Data transformation schemes of the windowed pipeline forecaster.

The forward functions change the scale of the feature and target columns before the pipeline
steps see them; the inverse functions bring predictions back to the scale of the data. Every
function works element by element on whole arrays.
"""

import operator

import numpy as np

FISHER_BOUND = 0.99999999

SCHEMES = (
    "log",
    "mean_division",
    "mean_substraction",
    "mean_division_log",
    "mean_substraction_log",
    "sqrt",
    "reciprocal",
    "anscombe",
    "fisher",
)
MEAN_SCHEMES = {
    "mean_division": "division",
    "mean_substraction": "substraction",
    "mean_division_log": "division",
    "mean_substraction_log": "substraction",
}


def _get_log_transform(x):
    """Signed logarithm: ln(1 + x) for x >= 0, -ln(1 - x) below; odd, and 0 maps to 0."""
    x = np.asarray(x, dtype=float)
    with np.errstate(invalid="ignore", divide="ignore"):
        return np.where(x >= 0, np.log1p(x), -np.log1p(-x))


def _get_inv_log_transform(x):
    """Inverse of the signed logarithm."""
    x = np.asarray(x, dtype=float)
    with np.errstate(over="ignore"):
        return np.where(x >= 0, np.expm1(x), -np.expm1(-x))


def sqrt_fun(x):
    with np.errstate(invalid="ignore"):
        return np.sqrt(x)


def reci_fun(x):
    """1 / (x + 1); infinite at -1."""
    with np.errstate(divide="ignore"):
        return np.reciprocal(np.asarray(x, dtype=float) + 1.0)


def fisher_fun(x):
    """Fisher z of x clipped to +-0.99999999, so that every finite value has a finite image."""
    return np.arctanh(np.clip(x, -FISHER_BOUND, FISHER_BOUND))


def anscombe_fun(x):
    with np.errstate(invalid="ignore"):
        return 2.0 * np.sqrt(np.asarray(x, dtype=float) + 0.375)


_ELEMENT_FUNCTIONS = {
    "log": _get_log_transform,
    "sqrt": sqrt_fun,
    "reciprocal": reci_fun,
    "anscombe": anscombe_fun,
    "fisher": fisher_fun,
}


def _mean_transform(clm_index, x, operation):
    """Column means of ``x[:, clm_index]`` and ``x`` scaled by them in place.

    Returns the pair (x, means). Under "division" a zero mean is stored as 1.0, so the column
    keeps its values.
    """
    mean_clm = np.mean(x[:, clm_index], axis=0)
    apply_means(clm_index, x, mean_clm, operation)
    return x, mean_clm


def apply_means(clm_index, x, mean_clm, operation):
    """Divides or subtracts the given column means in place (zero means made 1.0 for "division")."""
    if operation == "division":
        mean_clm[mean_clm == 0] = 1.0
        x[:, clm_index] = x[:, clm_index] / mean_clm
    elif operation == "substraction":
        x[:, clm_index] = x[:, clm_index] - mean_clm
    return x


def inv_mean_transform(y, target_len, mean_clm, mean_clm_index, operation):
    """Multiplies ("division") or adds ("substraction") the means at positions ``mean_clm_index``.

    With several targets, ``y`` is read in runs of ``target_len`` values, value j of a run taking
    the j-th selected mean; the result has the shape of ``y``.
    """
    combine = operator.mul if operation == "division" else operator.add
    means = np.asarray(mean_clm)[mean_clm_index]
    y = np.asarray(y, dtype=float)
    if target_len > 1:
        return combine(y.reshape(-1, target_len), means).reshape(y.shape)
    return combine(y, means)


def forward(scheme, x, clm_index, means=None):
    """Applies ``scheme`` to the columns ``clm_index`` of the float table ``x`` in place.

    For a mean scheme, ``means`` are the column means to reuse; when none are given they are
    computed from ``x``. Returns the pair (x, means), means being None for the other schemes.
    """
    if scheme in MEAN_SCHEMES:
        operation = MEAN_SCHEMES[scheme]
        if means is None:
            x, means = _mean_transform(clm_index, x, operation)
        else:
            apply_means(clm_index, x, np.array(means, dtype=float), operation)
        if scheme.endswith("_log"):
            x[:, clm_index] = _get_log_transform(x[:, clm_index])
        return x, means
    x[:, clm_index] = _ELEMENT_FUNCTIONS[scheme](x[:, clm_index])
    return x, None


def inverse(scheme, y, target_len=1, mean_clm=None, target_positions=None):
    """Undoes ``scheme``, one of ``SCHEMES``, on predictions ``y``."""
    y = np.asarray(y, dtype=float)
    if scheme in MEAN_SCHEMES:
        if scheme.endswith("_log"):
            y = _get_inv_log_transform(y)
        return inv_mean_transform(y, target_len, mean_clm, target_positions, MEAN_SCHEMES[scheme])
    if scheme == "log":
        return _get_inv_log_transform(y)
    if scheme == "sqrt":
        return np.square(y)
    if scheme == "reciprocal":
        with np.errstate(divide="ignore"):
            return np.reciprocal(y) - 1.0
    if scheme == "anscombe":
        return np.square(y) / 4.0 - 0.375
    return np.tanh(y)  # "fisher"
