"""Expressions the engine evaluates in place of Python callables, so that a filter or a map
over a stream runs without calling back into Python for each value.

``value()`` stands for the value being looked at and ``constant(x)`` for a fixed value; the
comparisons, ``and_``, ``or_``, ``not_`` and ``is_null`` combine them. An operand that is not
an expression is taken as a constant::

    from tessan_ts_libs.deps.chronel.functions import expressions as ex
    stream.filter(ex.and_(ex.ge(ex.value(), 3), ex.lt(ex.value(), 10)))
    stream.map(ex.is_null(ex.value()))

Comparisons of values that have no order (null, NaN, a text against a number) are false;
``is_null`` is true for null and NaN.
"""

import numpy as np


def _expression_class():
    # The engine class transforms.utils.python.Expression, bound by bind_expressions in
    # engine/gateway/bind_transforms.cc; the adapters import this module, so it reaches the
    # gateway directly rather than through the context.
    from tessan_ts_libs.deps.chronel import _engine

    return _engine.Expression


def _wrap_object_expression(obj):
    """What the engine receives for ``obj``: an expression or an adapter as it is, anything
    else as the constant expression of that value (a NumPy array as the list of its values)."""
    cls = _expression_class()
    if isinstance(obj, cls) or getattr(type(obj), "__engine_role__", None) is not None:
        return obj
    return cls.constant(obj.tolist() if isinstance(obj, np.ndarray) else obj)


def _operand(obj):
    operand = _wrap_object_expression(obj)
    if not isinstance(operand, _expression_class()):
        raise TypeError(f"an expression operand must be an expression or a value, got {type(obj).__name__}")
    return operand


def value():
    """The value being looked at."""
    return _expression_class().value()


def constant(obj):
    """The fixed value ``obj``."""
    return _operand(obj)


def _comparison(name):
    def compare(left, right):
        return getattr(_expression_class(), name)(_operand(left), _operand(right))

    compare.__name__ = name
    compare.__doc__ = f"Whether ``left`` {_SYMBOLS[name]} ``right``."
    return compare


_SYMBOLS = {"lt": "<", "gt": ">", "le": "<=", "ge": ">=", "eq": "==", "ne": "!="}
lt = _comparison("lt")
gt = _comparison("gt")
le = _comparison("le")
ge = _comparison("ge")
eq = _comparison("eq")
ne = _comparison("ne")


def and_(left, right):
    """True when both operands are true (truth as in Python: null, NaN, 0 and empty are false)."""
    return _expression_class().and_(_operand(left), _operand(right))


def or_(left, right):
    """True when either operand is true."""
    return _expression_class().or_(_operand(left), _operand(right))


def not_(operand):
    """True when ``operand`` is false."""
    return _expression_class().not_(_operand(operand))


def is_null(operand):
    """True when ``operand`` is null or NaN."""
    return _expression_class().isNull(_operand(operand))
