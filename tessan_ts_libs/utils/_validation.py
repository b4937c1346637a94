"""Argument checks shared across the library: each names the argument and the value it got."""

import numbers

import numpy as np


def check_int(value, name):
    """``value`` as a plain int; a type error unless it is an integer (numpy's included).

    bool is an integer type to Python, but True passed as a count is a mistake, so it is refused.
    """
    if isinstance(value, bool) or not isinstance(value, numbers.Integral):
        raise TypeError(f"{name} must be an integer, got {value!r}")
    return int(value)


def check_int_at_least(value, name, minimum):
    """``value`` as a plain int, refused unless it is an integer of at least ``minimum``."""
    value = check_int(value, name)
    if value < minimum:
        raise ValueError(f"{name}={value} must be >= {minimum}")
    return value


def check_int_between(value, name, minimum, maximum):
    """``value`` as a plain int, refused unless it is an integer from ``minimum`` to ``maximum``."""
    value = check_int(value, name)
    if not minimum <= value <= maximum:
        raise ValueError(f"{name}={value} must be between {minimum} and {maximum}")
    return value


def _check_real(value, name, noun):
    if isinstance(value, bool) or not isinstance(value, numbers.Real):
        raise TypeError(f"{name} must be {noun}, got {value!r}")


def check_real_at_least(value, name, minimum):
    """``value`` as a float, refused unless it is a real number (not NaN) of at least ``minimum``."""
    _check_real(value, name, "a real number")
    if not value >= minimum:
        raise ValueError(f"{name}={value!r} must be >= {minimum}")
    return float(value)


def check_real_between(value, name, minimum, maximum, *, noun="a real number"):
    """``value`` as a float, refused unless it is a real number (not NaN) from ``minimum`` to ``maximum``.

    noun: what the type refusal says the value must be.
    """
    _check_real(value, name, noun)
    if not minimum <= value <= maximum:
        raise ValueError(f"{name}={value!r} must be between {minimum} and {maximum}")
    return float(value)


def as_table(X, name="X", *, dtype=None, one_column=True, numpy_only=False, allow_none=False, any_shape=False):
    """``X`` as a two-dimensional numpy array; a refusal names ``name`` and the shape it got.

    one_column: a one-dimensional input becomes one column; when false it is refused.
    numpy_only: only a numpy array is taken, for callers that keep the caller's own array.
    allow_none: None comes back as None. any_shape: any array-like comes back as an array of its own shape.
    dtype: the element type, converted without a copy when the array already holds it.
    """
    if X is None and allow_none:
        return None
    if numpy_only:
        if not isinstance(X, np.ndarray) or X.ndim != 2:
            raise ValueError(
                f"{name} must be a two-dimensional numpy array, got {type(X).__name__} " f"of shape {np.shape(X)}"
            )
        table = X
    else:
        table = np.asarray(X)
        if one_column and table.ndim == 1 and not any_shape:
            table = table.reshape(-1, 1)
        if table.ndim != 2 and not any_shape:
            allowed = "one- or two-dimensional" if one_column else "two-dimensional"
            raise ValueError(f"{name} must be {allowed}, got shape {table.shape}")
    return table if dtype is None else table.astype(dtype, copy=False)


def _is_index(value):
    return isinstance(value, numbers.Integral) and not isinstance(value, bool)


def check_no_dates(X, name="X", columns=None):
    """Refuses a table or column holding date-times or time spans, naming the column.

    The forecasters take numbers: numpy would either fail without naming anything or turn the
    dates into nanoseconds without a word. ``columns``: the positions to check, all by default.
    """
    dtypes = getattr(X, "dtypes", None)
    if dtypes is not None and hasattr(dtypes, "items"):
        width = len(dtypes)
        wanted = None if columns is None else {c % width for c in columns if _is_index(c) and -width <= c < width}
        checked = [
            (f"{name} column {label!r} (position {position})", dtype)
            for position, (label, dtype) in enumerate(dtypes.items())
            if wanted is None or position in wanted
        ]
    elif hasattr(X, "dtype"):
        checked = [(name, X.dtype)]
    else:
        return
    for where, dtype in checked:
        if getattr(dtype, "kind", "") in ("M", "m"):
            raise TypeError(
                f"{where} holds {dtype} values: the forecasters take numbers; give times as "
                "numbers (for example ticks or epoch seconds) or leave the column out"
            )


def check_columns_within(columns, width, name):
    """Refuses a column index of ``columns`` that is not a column of a table ``width`` wide."""
    for column in columns:
        if _is_index(column) and not -width <= column < width:
            raise ValueError(
                f"{name}={list(columns)!r} names column {column}, but the table has {width} "
                f"column{'s' if width != 1 else ''}"
            )
