"""Engine expressions and the filters made of them."""

import math

import pytest

from tessan_ts_libs.deps.chronel.exceptions import EngineError


@pytest.fixture
def E(ctx):
    return ctx._jvm.com.qelmar.dovrane.time_series.transforms.utils.python.Expression


@pytest.fixture
def to_filter(ctx):
    return ctx._jvm.com.qelmar.dovrane.tidelane.transforms.utils.python.Expressions.toFilterFunction


VALUES = [3, 7.5, None, math.nan, "b", 10, True]


@pytest.mark.parametrize(
    "build,kept",
    [
        (lambda E: E.gt(E.value(), E.constant(5)), [1, 5]),
        (lambda E: E.le(E.value(), 3), [0]),  # a bool is not a number
        (lambda E: E.eq(E.value(), "b"), [4]),
        (lambda E: E.ne(E.value(), 3), [1, 2, 3, 4, 5, 6]),
        (lambda E: E.isNull(E.value()), [2, 3]),
        (lambda E: E.not_(E.isNull(E.value())), [0, 1, 4, 5, 6]),
        (lambda E: E.and_(E.ge(E.value(), 3), E.lt(E.value(), 10)), [0, 1]),
        (lambda E: E.or_(E.eq(E.value(), "b"), E.gt(E.value(), 9)), [4, 5]),
    ],
)
def test_a_filter_keeps_the_values_its_expression_accepts(series, E, to_filter, build, kept):
    out = series(VALUES)._j_ts.filter(to_filter(build(E)))
    assert list(out.toArrays()[0]) == kept


def test_orderings_of_unlike_or_missing_values_are_false(E):
    for v in (None, math.nan, "a"):
        assert E.lt(E.value(), 1).evaluate(v) is False
        assert E.ge(E.value(), 1).evaluate(v) is False
    assert E.lt(E.value(), "b").evaluate("a") is True


@pytest.mark.parametrize(
    "argument,message",
    [
        (None, "anchor/filter expression is null"),
        ("value > 3", "text expressions are not supported; build one with functions.expressions"),
        (3, "expected an Expression"),
    ],
)
def test_only_engine_expressions_make_filters(to_filter, argument, message):
    with pytest.raises(EngineError, match=message):
        to_filter(argument)
