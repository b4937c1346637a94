import math
import pickle
from concurrent.futures import ThreadPoolExecutor

import numpy as np
import pytest

from tessan_ts_libs.deps.chronel import _engine
from tessan_ts_libs.deps.chronel.data_structures import context
from tessan_ts_libs.deps.chronel.data_structures._jvm_view import GatewayClient
from tessan_ts_libs.deps.chronel.exceptions import EngineError
from tessan_ts_libs.deps.chronel.java_collections import JavaList, JavaMap, ListConverter, MapConverter
from tests._isolated import run_python
from tests.deps.chronel.conftest import engine_probes

ROOT = "com.qelmar.dovrane.time_series"


@pytest.fixture
def ctx():
    return context.get_or_create()


def test_context_is_one_per_process_and_is_not_pickled(ctx):
    assert context.get_or_create() is ctx
    with pytest.raises(TypeError):
        pickle.dumps(ctx)


def test_each_factory_is_made_once_per_context_and_the_alias_is_the_same_object():
    fresh = context.TSContext()  # its factories are all still unmade
    names = [name for name, value in vars(context.TSContext).items() if isinstance(value, context._Factory)]
    with ThreadPoolExecutor(max_workers=8) as pool:
        made = list(pool.map(lambda name: (name, getattr(fresh, name)), names * 8))
    for name in names:
        assert len({id(factory) for seen, factory in made if seen == name}) == 1, name
        assert getattr(fresh, name) is getattr(fresh, name)
    assert fresh.multi_tidelane is fresh.multi_time_series
    assert fresh.math_transforms is not context.get_or_create().math_transforms
    with pytest.raises(AttributeError, match="'TSContext' object has no attribute 'no_such_factory'"):
        _ = fresh.no_such_factory


def test_registry_holds_both_spellings_of_every_engine_name():
    registry = _engine.registry()
    for name, bound in registry.items():
        if name.startswith(ROOT):
            assert registry["com.qelmar.dovrane.tidelane" + name[len(ROOT) :]] is bound


def test_registering_an_engine_name_twice_is_an_error():
    assert engine_probes().registry_of(["a.B"]) == {f"{ROOT}.a.B": None, "com.qelmar.dovrane.tidelane.a.B": None}
    with pytest.raises(EngineError, match=f"IllegalState: the engine name {ROOT}.a.B is registered twice"):
        engine_probes().registry_of(["a.B", "c.D", "a.B"])


def _java_methods():
    """Every public method of every class in the registry, as (class, name)."""
    classes = {id(bound): bound for bound in _engine.registry().values()}.values()
    return [
        pytest.param(cls, name, id=f"{cls.__name__}.{name}")
        for cls in classes
        for name in sorted(vars(cls))
        if not name.startswith("_") and callable(getattr(cls, name))
    ]


@pytest.mark.parametrize("cls, name", _java_methods())
def test_every_registered_method_ends_in_the_catch_all(cls, name):
    # With a foreign first argument only the catch-all accepts the call, static or not.
    with pytest.raises(EngineError, match=f"IllegalArgument: no overload of .*{name} accepts"):
        getattr(cls, name)(*[object()] * 8)


# Python's mapping protocol, with its keyword `default`: no catch-all.
_MAPPING_PROTOCOL = {("JavaMap", name) for name in ("get", "items", "keys", "values")}


def _unregistered_methods():
    """Every public method of every bound class outside the registry (values, handles), as
    (class, name)."""
    registered = {id(bound) for bound in _engine.registry().values()}
    return [
        pytest.param(cls, name, id=f"{cls.__name__}.{name}")
        for cls in vars(_engine).values()
        if isinstance(cls, type) and id(cls) not in registered and issubclass(cls, _engine.EngineObject.__base__)
        for name in sorted(vars(cls))
        if not name.startswith("_") and callable(getattr(cls, name)) and (cls.__name__, name) not in _MAPPING_PROTOCOL
    ]


@pytest.mark.parametrize("cls, name", _unregistered_methods())
def test_every_method_of_an_unregistered_class_ends_in_the_catch_all(cls, name):
    with pytest.raises(EngineError, match=f"IllegalArgument: no overload of .*{name} accepts"):
        getattr(cls, name)(*[object()] * 8)


def test_jvm_view_resolves_alias_spellings_to_one_node(ctx):
    jvm = ctx._jvm
    assert jvm.com.qelmar.dovrane.time_series is jvm.com.qelmar.dovrane.tidelane
    assert (
        jvm.com.qelmar.dovrane.tidelane.forecasting.models.Vosterin
        is jvm.com.qelmar.dovrane.time_series.forecasting.models.Vosterin
        is _engine.Vosterin
    )
    assert jvm.double == jvm.double and repr(jvm.double) == "JavaPrimitive('double')"
    with pytest.raises(AttributeError, match=f"no engine package or class '{ROOT}.nowhere'"):
        _ = jvm.com.qelmar.dovrane.tidelane.nowhere


def test_new_array_makes_zeroed_double_arrays(ctx):
    array = ctx._gateway.new_array(ctx._jvm.double, 4)
    assert len(array) == 4 and list(array) == [0.0] * 4
    for i, value in enumerate([1, 2.5, True, np.float32(0.5)]):
        array[i] = value
    array[0] = np.int64(7)
    assert list(array) == [7.0, 2.5, 1.0, 0.5]
    assert len(ctx._gateway.new_array(ctx._jvm.double, 0)) == 0


@pytest.mark.parametrize(
    "index, value, error",
    [
        (0, "1.0", TypeError),
        (0, None, TypeError),
        (0, [1.0], TypeError),
        (4, 1.0, IndexError),
        (-1, 1.0, IndexError),
        ("0", 1.0, TypeError),
    ],
)
def test_double_array_refuses_bad_elements_and_indices(ctx, index, value, error):
    array = ctx._gateway.new_array(ctx._jvm.double, 4)
    with pytest.raises(error):
        array[index] = value


def test_new_array_knows_only_the_double_type(ctx):
    with pytest.raises(TypeError):
        ctx._gateway.new_array("double", 3)
    with pytest.raises(EngineError, match="DoubleArray size -1"):
        ctx._gateway.new_array(ctx._jvm.double, -1)


def test_catch_all_overload_names_the_method_and_argument_types(ctx):
    model = ctx.forecasters.hws(samples_per_season=4)._j_fm
    with pytest.raises(EngineError) as caught:
        model.forecastAt(1.0, 2)
    assert str(caught.value) == "IllegalArgument: no overload of Vosterin.forecastAt accepts (float, int)"
    assert caught.value.kind == "IllegalArgument"
    assert caught.value.engine_message.startswith("no overload of Vosterin.forecastAt")
    with pytest.raises(EngineError, match=r"Vosterin\.<init> accepts \(NoneType\)"):
        ctx._jvm.com.qelmar.dovrane.time_series.forecasting.models.Vosterin(None)


@pytest.mark.parametrize(
    "call, text",
    [
        (
            lambda T, m: T.forecasting.algorithms.Algorithms.arma(-1, 0, 5, 0),
            "Algorithms.arma accepts (int, int, int, int)",
        ),
        (lambda T, m: T.forecasting.models.Vosterin(algorithm=None), "Vosterin.<init> accepts (algorithm=NoneType)"),
        (
            lambda T, m: T.forecasting.season.SeasonSelector(0.0, None).getSeasonLength([1.0]),
            "SeasonSelector.getSeasonLength accepts (list)",
        ),
    ],
)
def test_every_engine_call_without_a_matching_overload_raises_the_catch_all_error(ctx, call, text):
    with pytest.raises(EngineError) as caught:
        call(ctx._jvm.com.qelmar.dovrane.time_series, ctx.forecasters.hws()._j_fm)
    assert str(caught.value) == f"IllegalArgument: no overload of {text}"


def _series():
    return _engine.TimeSeries.list(_engine.java_list([1.0, 2.0]))


@pytest.mark.parametrize(
    "call, message",
    [
        (
            lambda T, m: T.forecasting.algorithms.Algorithms.bats(training_sample_size=5, box_cox_transform=False),
            "Algorithms.bats() got an unexpected keyword argument 'training_sample_size'",
        ),
        (
            lambda T, m: T.forecasting.algorithms.Algorithms.auto(50, error_history_length=1),
            "Algorithms.auto() got an unexpected keyword argument 'error_history_length'",
        ),
        (
            lambda T, m: T.forecasting.algorithms.Algorithms.holtWinters(settings={}),
            "Algorithms.holtWinters() got an unexpected keyword argument 'settings'",
        ),
        (
            lambda T, m: T.forecasting.season.SeasonSelector(0.0, max_length=None),
            "SeasonSelector.__init__() got an unexpected keyword argument 'max_length'",
        ),
        (lambda T, m: m.forecastAt(tick=1), "Vosterin.forecastAt() got an unexpected keyword argument 'tick'"),
        (lambda T, m: _series().map(fun=len), "TimeSeries.map() got an unexpected keyword argument 'fun'"),
        (
            lambda T, m: _engine.java_list([1]).get(0, index=0),
            "JavaList.get() got multiple values for argument 'index'",
        ),
        (
            lambda T, m: T.forecasting.algorithms.Algorithms.auto(50, 2, errorHistoryLength=2),
            "Algorithms.auto() got multiple values for argument 'errorHistoryLength'",
        ),
        (lambda T, m: _engine.Pair(1, left=2), "Pair.__init__() got multiple values for argument 'left'"),
        # Taken by one overload and given by position there: Python's words for that one.
        (
            lambda T, m: _engine.ObservationCollectionBuilder().add(1, observation=None),
            "ObservationCollectionBuilder.add() got multiple values for argument 'observation'",
        ),
    ],
)
def test_a_wrong_keyword_or_an_argument_given_twice_is_pythons_type_error(ctx, call, message):
    with pytest.raises(TypeError) as caught:
        call(ctx._jvm.com.qelmar.dovrane.time_series, ctx.forecasters.hws()._j_fm)
    assert str(caught.value) == message


def _built(add):
    builder = _engine.ObservationCollectionBuilder()
    add(builder)
    return builder.result()


@pytest.mark.parametrize(
    "by_name, by_position",
    [
        (
            lambda: _engine.Algorithms.bats(trainingSampleSize=5, boxCoxTransform=True),
            lambda: _engine.Algorithms.bats(5, True),
        ),
        (
            lambda: _engine.Algorithms.auto(50, errorHistoryLength=2),
            lambda: _engine.Algorithms.auto(50, 2),
        ),
        (
            lambda: _engine.TimeSeries.fromNumbers(trs=None, values=[1.0, 2.5]).toString(),
            lambda: _engine.TimeSeries.fromNumbers([1.0, 2.5], None).toString(),
        ),
        (
            lambda: _engine.TimeSeries.list(values=_engine.java_list(items=[3, 4])).toString(),
            lambda: _engine.TimeSeries.list(_engine.java_list([3, 4])).toString(),
        ),
        (lambda: _engine.Pair(right="a", left=1), lambda: _engine.Pair(1, "a")),
        (lambda: _engine.Observation(tick=7, value=2.5), lambda: _engine.Observation(7, 2.5)),
        (lambda: _engine.Duration.ofMillis(millis=250), lambda: _engine.Duration.ofMillis(250)),
        # An overload named apart from the method's longest one, and the longest one.
        (
            lambda: _built(lambda b: b.add(observation=_engine.Observation(1, 2.0))),
            lambda: _built(lambda b: b.add(_engine.Observation(1, 2.0))),
        ),
        (lambda: _built(lambda b: b.add(value=2.0, tick=1)), lambda: _built(lambda b: b.add(1, 2.0))),
    ],
)
def test_a_call_by_the_argument_names_is_the_positional_call(by_name, by_position):
    assert repr(by_name()) == repr(by_position())


@pytest.mark.parametrize(
    "tick, accepted",
    [
        (3, True),
        (np.int64(3), True),
        (3.0, True),
        (True, True),
        (3.5, False),
        (float("nan"), False),
        ("3", False),
        (None, False),
        (2**70, False),
    ],
)
def test_long_parameters_accept_integral_numbers_only(ctx, tick, accepted):
    units = ctx._jvm.com.qelmar.dovrane.time_series.forecasting.timeseries.TimeUnits.Undefined
    model = ctx.forecasters.hws(samples_per_season=4)._j_fm
    if accepted:
        model.updateModel(units, tick, 1.0)
        assert model.getLastTimeUpdated() == int(tick)
    else:
        with pytest.raises(EngineError, match="IllegalArgument: Vosterin.updateModel tick"):
            model.updateModel(units, tick, 1.0)


def test_converters_build_engine_lists_and_maps(ctx):
    client = ctx._gateway._gateway_client
    values = ListConverter().convert((x for x in [1, "a", None, 2.5]), client)
    assert isinstance(values, JavaList)
    assert len(values) == values.size() == 4
    assert values[1] == "a" and values.get(2) is None and values[-1] == 2.5
    assert list(values) == [1, "a", None, 2.5] and values == [1, "a", None, 2.5]
    with pytest.raises(EngineError, match="NoSuchElement"):
        values.get(4)
    mapping = MapConverter().convert({"b": 1, "a": [2]}, client)
    assert isinstance(mapping, JavaMap)
    assert list(mapping.keys()) == ["b", "a"] and mapping["a"] == [2] and mapping.get("z") is None
    for client in (object(), None, GatewayClient()):
        with pytest.raises(TypeError, match="expected the context's gateway client"):
            ListConverter().convert([1], client)
        with pytest.raises(TypeError, match="expected the context's gateway client"):
            MapConverter().convert({}, client)


def test_converters_carry_numpy_scalars_as_the_numbers_they_stand_for(ctx):
    client = ctx._gateway._gateway_client
    inner = [1]
    values = ListConverter().convert(
        [np.float64(1.5), np.float32(0.5), np.int32(3), np.bool_(True), inner, "a"], client
    )
    assert [(type(v), v) for v in values] == [
        (float, 1.5),
        (float, 0.5),
        (int, 3),
        (bool, True),
        (list, [1]),
        (str, "a"),
    ]
    assert values[4] is inner  # other objects travel as they are
    mapping = MapConverter().convert({np.int64(2): np.float64(2.5), "k": np.bool_(False)}, client)
    assert [(type(k), type(v)) for k, v in mapping.items()] == [(int, float), (str, bool)]
    with pytest.raises(EngineError, match="outside the 64-bit integer range"):
        ListConverter().convert([np.uint64(2**64 - 1)], client)


def test_engine_nan_and_infinities_cross_as_floats(ctx):
    model = ctx.forecasters.hws(samples_per_season=4)
    assert math.isnan(model.forecast_at(1))
    assert list(model.bounds_at(1, 0.9)) == [-math.inf, math.inf]


_QUERIES_DURING_BULK_TRAINING = """
import pickle, threading
from tessan_ts_libs.deps.chronel import forecasters
model = forecasters.hws(samples_per_season=50, initial_training_seasons=20)
n = 500_000
worker = threading.Thread(target=model.update_model, args=(list(range(n)), [float(i % 50) for i in range(n)]))
worker.start()
while worker.is_alive():
    model.forecast_at(5)
    pickle.dumps(model)
worker.join()
print(model.last_time_updated)
"""


def test_queries_wait_for_long_engine_work_on_another_thread_without_deadlock():
    # The training thread takes the GIL to poll for signals while it holds the model; a
    # query that waited for the model while holding the GIL would hang both threads.
    done = run_python(_QUERIES_DURING_BULK_TRAINING, 120)
    assert done.returncode == 0, done.stderr
    assert done.stdout.strip() == "499999"


@pytest.mark.parametrize(
    "call, message",
    [
        (lambda k: k.approximate_entropy(np.arange(5.0), 0, 0.2), "approximate_entropy: m=0 must be >= 1"),
        (
            lambda k: k.lomb_scargle_fast(np.arange(5.0), np.ones(5), -1.0, 1.0),
            "lomb_scargle: ofac and hifac must be positive and finite",
        ),
        (
            lambda k: k.lomb_scargle_fast(np.arange(5.0), np.ones(4), 4.0, 1.0),
            "lomb_scargle_fast: t and y must have the same length",
        ),
        (lambda k: k.window_features(np.zeros((1, 5, 1)), ["mean"], [], 0), "window_features: n_threads must be >= 1"),
    ],
)
def test_the_engine_translates_only_its_own_exceptions(call, message):
    from tessan_ts_libs import _kernels

    assert _engine  # loaded: its translator is in place
    with pytest.raises(ValueError, match=message):
        call(_kernels)
