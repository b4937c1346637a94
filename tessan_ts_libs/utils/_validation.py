"""Argument checks shared across the library: each names the argument and the value it got."""

import numbers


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


def check_real_at_least(value, name, minimum):
    """``value`` as a float, refused unless it is a real number (not NaN) of at least ``minimum``."""
    if isinstance(value, bool) or not isinstance(value, numbers.Real):
        raise TypeError(f"{name} must be a real number, got {value!r}")
    if not value >= minimum:
        raise ValueError(f"{name}={value!r} must be >= {minimum}")
    return float(value)
