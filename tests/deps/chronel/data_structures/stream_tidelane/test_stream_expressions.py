"""Expressions built with ``functions.expressions`` as stream maps and filters, evaluated by the
engine, against the same rule written in plain Python."""

import math

import pytest

from tessan_ts_libs.deps.chronel.data_structures import utils
from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create
from tessan_ts_libs.deps.chronel.functions import expressions as ex

NAN = float("nan")
PAIRS = [(0, 3), (1, 7.5), (2, None), (3, NAN), (4, "b"), (5, 10), (6, True), (8, -2.0)]


def _num(v):
    return isinstance(v, (int, float)) and not isinstance(v, bool) and not (isinstance(v, float) and math.isnan(v))


def _missing(v):
    return v is None or (isinstance(v, float) and math.isnan(v))


# (expression, the same rule in plain Python)
RULES = [
    (lambda: ex.gt(ex.value(), 5), lambda v: _num(v) and v > 5),
    (lambda: ex.le(ex.value(), 3), lambda v: _num(v) and v <= 3),
    (lambda: ex.eq(ex.value(), "b"), lambda v: v == "b"),
    (lambda: ex.is_null(ex.value()), _missing),
    (lambda: ex.not_(ex.is_null(ex.value())), lambda v: not _missing(v)),
    (lambda: ex.and_(ex.ge(ex.value(), 3), ex.lt(ex.value(), 10)), lambda v: _num(v) and 3 <= v < 10),
    (lambda: ex.or_(ex.eq(ex.value(), "b"), ex.lt(9, ex.value())), lambda v: v == "b" or (_num(v) and v > 9)),
]


@pytest.mark.parametrize("build, rule", RULES)
def test_an_expression_maps_and_filters_like_its_python_rule(stream_of, drained, per_poll, build, rule):
    mapped = drained(stream_of(PAIRS, per_poll).map(build()))
    assert mapped == [(t, rule(v)) for t, v in PAIRS]
    kept = drained(stream_of(PAIRS, per_poll).filter(build()))
    assert [t for t, _ in kept] == [t for t, v in PAIRS if rule(v)]


@pytest.mark.parametrize("constant", [7, "x", None, 2.5])
def test_a_constant_maps_every_value_to_itself(stream_of, drained, keyed_stream_of, drained_keyed, constant):
    assert drained(stream_of(PAIRS).map(constant)) == [(t, constant) for t, _ in PAIRS]
    keyed = drained_keyed(keyed_stream_of([("a", 0, 1.0), ("b", 0, 2.0), ("a", 1, 3.0)]).map(constant))
    assert keyed == {"a": [(0, constant), (1, constant)], "b": [(0, constant)]}


def test_keyed_streams_map_filter_and_anchor_by_expressions(keyed_stream_of, drained_keyed, per_poll):
    triples = [("a", 0, 1.0), ("b", 0, 20.0), ("a", 1, 6.0), ("b", 2, 2.0), ("a", 4, 8.0), ("b", 5, None)]
    big = ex.gt(ex.value(), 5)
    assert drained_keyed(keyed_stream_of(triples, per_poll).map(big)) == {
        "a": [(0, False), (1, True), (4, True)],
        "b": [(0, True), (2, False), (5, False)],
    }
    assert drained_keyed(keyed_stream_of(triples, per_poll).filter(big)) == {
        "a": [(1, 6.0), (4, 8.0)],
        "b": [(0, 20.0)],
    }
    anchored = drained_keyed(keyed_stream_of(triples, per_poll).segment_by_anchor(big, 1, 0))
    assert {k: [(t, [o.value for o in seg]) for t, seg in v] for k, v in anchored.items()} == {
        "a": [(1, [1.0, 6.0]), (4, [8.0])],
        "b": [(0, [20.0])],
    }


def test_expression_stages_never_call_back_into_python(stream_of, drained, monkeypatch):
    def refuse(self, value):
        raise AssertionError("called back for one value")

    monkeypatch.setattr(utils.UnaryMapFunction, "__call__", refuse)
    monkeypatch.setattr(utils.FilterFunction, "__call__", refuse)
    stream = stream_of(PAIRS).map(ex.is_null(ex.value())).filter(ex.not_(ex.value()))
    assert [t for t, _ in drained(stream)] == [t for t, v in PAIRS if not _missing(v)]


def test_wrapping_passes_expressions_and_adapters_and_makes_constants():
    expression = ex.value()
    adapter = utils.UnaryMapFunction(get_or_create(), abs)
    assert ex._wrap_object_expression(expression) is expression
    assert ex._wrap_object_expression(adapter) is adapter
    assert ex._wrap_object_expression([1, "a"]).evaluate(5) == [1, "a"]
    assert ex.constant(4).evaluate("anything") == 4


def test_an_adapter_is_not_an_expression_operand():
    with pytest.raises(TypeError, match="expression operand"):
        ex.lt(ex.value(), utils.FilterFunction(get_or_create(), bool))
