import json
import math
import os
import pickle
import re
import warnings
from unittest import mock

import numpy as np
import pytest

from tessan_ts_libs.deps.chronel import forecasters
from tessan_ts_libs.deps.chronel.data_structures.forecasting.Vosterin import Vosterin
from tessan_ts_libs.deps.chronel.exceptions import EngineError
from tests._isolated import run_python

TYPE_ERROR = "you must provide either 2 lists or an int and float"


class _Sub(list):
    pass


@pytest.fixture
def wrapped():
    jvm = mock.MagicMock(name="jvm")
    return Vosterin(jvm, "algorithm"), jvm


def _connector(jvm):
    return jvm.com.qelmar.dovrane.time_series.transforms.forecastors.PythonConnector


def test_constructor_builds_the_engine_model_or_keeps_the_given_one(wrapped):
    model, jvm = wrapped
    engine_class = jvm.com.qelmar.dovrane.time_series.forecasting.models.Vosterin
    engine_class.assert_called_once_with("algorithm")
    assert model._j_fm is engine_class.return_value
    assert model._time_units is jvm.com.qelmar.dovrane.time_series.forecasting.timeseries.TimeUnits.Undefined
    given = object()
    assert Vosterin(jvm, "ignored", given)._j_fm is given
    assert engine_class.call_count == 1


@pytest.mark.parametrize(
    "timestamp, value, texts",
    [
        ([0, 1, 2], [1.5, 2.0, 3], ("[0, 1, 2]", "[1.5, 2.0, 3]")),
        ([], [], ("[]", "[]")),
        (_Sub([1]), [2], ("[1]", "[2]")),
        ([1, 2], [3], ("[1, 2]", "[3]")),  # lengths are the engine's to check
    ],
)
def test_two_lists_make_one_bulk_call_with_their_printed_forms(wrapped, timestamp, value, texts):
    model, jvm = wrapped
    assert model.update_model(timestamp, value) is None
    _connector(jvm).bulkTrain.assert_called_once_with(model._j_fm, *texts)
    model._j_fm.updateModel.assert_not_called()


@pytest.mark.parametrize("timestamp, value", [(3, 2.5), (3, 2), (True, 1.0), (3, np.float64(2.5))])
def test_an_int_tick_with_a_number_makes_one_update(wrapped, timestamp, value):
    model, jvm = wrapped
    assert model.update_model(timestamp, value) is None
    model._j_fm.updateModel.assert_called_once_with(model._time_units, timestamp, value)


@pytest.mark.parametrize(
    "timestamp, value",
    [
        (3.0, 1.0),
        ((1, 2), (3, 4)),
        ([1], 2.0),
        (1, [2.0]),
        (np.int64(3), 1.0),
        (3, "1.0"),
        (3, None),
    ],
)
def test_other_combinations_raise_the_type_error(wrapped, timestamp, value):
    model, jvm = wrapped
    with pytest.raises(TypeError, match=f"^{TYPE_ERROR}$"):
        model.update_model(timestamp, value)
    assert model._j_fm.mock_calls == [] and _connector(jvm).mock_calls == []


def test_queries_forward_and_return_the_engine_answers(wrapped):
    model, jvm = wrapped
    j = model._j_fm
    cases = [
        (lambda: model.forecast_at(5), j.forecastAt, (5,)),
        (lambda: model.bounds_at(5, 0.9), j.boundsAt, (5, 0.9)),
        (lambda: model.error_at(5), j.errorAt, (5,)),
        (lambda: model.is_initialized(), j.isInitialized, ()),
        (lambda: model.average_interval, j.getAverageInterval, ()),
        (lambda: model.error_horizon_length, j.getErrorHorizonLength, ()),
        (lambda: model.initial_time_updated, j.getInitialTimeUpdated, ()),
        (lambda: model.last_time_updated, j.getLastTimeUpdated, ()),
    ]
    for call, engine, args in cases:
        engine.reset_mock()
        assert call() is engine.return_value
        engine.assert_called_once_with(*args)
    j.toString.return_value = "Vosterin[text]"
    assert str(model) == repr(model) == "Vosterin[text]"
    assert model.reset_model() is None
    j.resetModel.assert_called_once_with()
    assert model.save("/tmp/x") is None
    _connector(jvm).saveVosterin.assert_called_once_with(j, "/tmp/x")
    with pytest.raises(AttributeError):
        model.last_time_updated = 3


def test_pickled_state_is_the_serialised_text_alone(wrapped, monkeypatch):
    model, jvm = wrapped
    _connector(jvm).serializeModel.return_value = "TEXT"
    assert model.__getstate__() == {"j_fm": "TEXT"}
    restoring = mock.MagicMock(name="restoring context")
    from tessan_ts_libs.deps.chronel.data_structures import context

    monkeypatch.setattr(context, "get_or_create", lambda: restoring)
    restored = Vosterin.__new__(Vosterin)
    restored.__setstate__({"j_fm": "TEXT", "other": 1})
    assert restored._jvm is restoring._jvm
    _connector(restoring._jvm).deserializeModel.assert_called_once_with("TEXT")
    with pytest.raises(KeyError):
        Vosterin.__new__(Vosterin).__setstate__({})


# --- end to end through the engine ---------------------------------------------------------


def _season(t):
    return 10.0 + 0.25 * t + 3.0 * np.sin(2 * np.pi * t / 12) + np.where(t % 12 == 3, 2.0, 0.0)


def _trained(n=60, **settings):
    model = forecasters.hws(**(settings or {"samples_per_season": 12, "initial_training_seasons": 3}))
    t = np.arange(n)
    model.update_model(t.tolist(), _season(t).tolist())
    return model


def test_holt_winters_forecasts_a_noiseless_trend_plus_season_exactly():
    model = _trained(60)
    assert model.is_initialized()
    future = np.arange(60, 90)
    np.testing.assert_allclose([model.forecast_at(int(t)) for t in future], _season(future), atol=1e-9)
    assert model.last_time_updated == 59 and model.initial_time_updated == 0
    assert model.average_interval == 1.0 and model.error_horizon_length == 1


def test_a_pickled_model_restores_as_a_separate_model_with_identical_answers():
    model = _trained(50)
    copy = pickle.loads(pickle.dumps(model))
    assert copy._j_fm is not model._j_fm
    for tick in (50, 51.5, 70):
        assert copy.forecast_at(tick) == model.forecast_at(tick)
        assert copy.error_at(tick) == model.error_at(tick)
        assert list(copy.bounds_at(tick, 0.8)) == list(model.bounds_at(tick, 0.8))
    copy.update_model(50, 1000.0)
    assert model.last_time_updated == 49 and copy.last_time_updated == 50
    assert copy.forecast_at(51) != model.forecast_at(51)


@pytest.mark.parametrize(
    "spacing, tick, step",
    [
        (1, 59, 1),
        (1, 30.5, 1),
        (1, 59.25, 1),
        (1, 60, 1),
        (1, 60.0000001, 1),
        (1, 60.5, 2),
        (1, 61, 2),
        (1, 70.999, 12),
        (1, 71, 12),
        (5, 296, 1),
        (5, 300, 1),
        (5, 302.5, 2),
        (5, 305, 2),
        (5, 305.0001, 3),
    ],
)
def test_fractional_and_spaced_ticks_round_up_to_whole_steps(spacing, tick, step):
    # Noiseless trend plus season: the h-step forecast is the series h steps on.
    model = forecasters.hws(samples_per_season=12, initial_training_seasons=3)
    model.update_model([spacing * t for t in range(60)], _season(np.arange(60)).tolist())
    expected = _season(np.array(59 + step))
    assert model.forecast_at(tick) == pytest.approx(expected, abs=1e-9)
    low, high = model.bounds_at(tick, 0.9)
    assert low <= model.forecast_at(tick) <= high
    assert model.error_at(tick) >= 0.0


_RESTORE_IN_A_FRESH_PROCESS = """
import pickle, sys
model = pickle.loads(sys.stdin.buffer.read())
answers = [model.forecast_at(t) for t in (40, 41.5, 47)]
answers += [model.error_at(45)] + list(model.bounds_at(44, 0.8))
answers += [model.last_time_updated, model.average_interval, str(model)]
model.update_model(40, 99.0)
sys.stdout.buffer.write(pickle.dumps((answers, model.forecast_at(41))))
"""


def test_a_pickled_model_restores_in_a_fresh_process():
    model = _trained(40)
    done = run_python(_RESTORE_IN_A_FRESH_PROCESS, 60, input=pickle.dumps(model), text=False)
    assert done.returncode == 0, done.stderr.decode()
    answers, after_update = pickle.loads(done.stdout)
    assert answers == [model.forecast_at(t) for t in (40, 41.5, 47)] + [model.error_at(45)] + list(
        model.bounds_at(44, 0.8)
    ) + [39, 1.0, str(model)]
    assert after_update != model.forecast_at(41) and model.last_time_updated == 39


def test_a_saved_model_loads_back(tmp_path):
    model = _trained(40)
    path = str(tmp_path / "model.json")
    model.save(path)
    loaded = forecasters.load(path)
    assert str(loaded) == str(model)
    assert loaded.forecast_at(45) == model.forecast_at(45)
    (tmp_path / "model.json").write_text('{"format": "tse.kshape", "version": 1}')
    with pytest.raises(EngineError, match="not a 'tse.vosterin' document"):
        forecasters.load(path)
    with pytest.raises(EngineError, match="IO: cannot read"):
        forecasters.load(str(tmp_path / "missing.json"))


@pytest.mark.parametrize("name", ["plain.json", "with blank é.json", "sub/dir/../model"])
def test_save_and_load_round_trip_at_any_valid_path(tmp_path, name):
    (tmp_path / "sub" / "dir").mkdir(parents=True)
    model = _trained(40)
    model.save(str(tmp_path / name))
    loaded = forecasters.load(str(tmp_path / name))
    assert loaded.__getstate__() == model.__getstate__()
    files = sorted(str(p.relative_to(tmp_path)) for p in tmp_path.rglob("*") if p.is_file())
    assert files == [os.path.normpath(name)]  # no temporary file left behind


def test_paths_with_a_nul_touch_no_other_file(tmp_path):
    cut = tmp_path / "cut"
    cut.write_text("untouched")
    model = _trained(40)
    with pytest.raises(EngineError, match="IllegalArgument: .*NUL"):
        model.save(str(cut) + "\0.json")
    assert cut.read_text() == "untouched"
    model.save(str(cut))
    with pytest.raises(EngineError, match="IllegalArgument: .*NUL"):
        forecasters.load(str(cut) + "\0.json")


def test_engine_refusals_reach_the_caller_and_change_nothing():
    model = _trained(30)
    before = model.__getstate__()
    with pytest.raises(EngineError, match="bulkTrain: 2 ticks but 3 values"):
        model.update_model([30, 31], [1.0, 2.0, 3.0])
    with pytest.raises(EngineError, match="tick 29 is not after the last accepted tick 29"):
        model.update_model(29, 1.0)
    with pytest.raises(EngineError, match="bulkTrain values"):
        model.update_model([30], ["a"])
    assert model.__getstate__() == before


def _tampered_pickle(model, monkeypatch, change):
    """The pickle of ``model`` with ``change`` applied to the model text it carries."""
    document = json.loads(model.__getstate__()["j_fm"])
    change(document)
    with monkeypatch.context() as patch:
        patch.setattr(Vosterin, "__getstate__", lambda self: {"j_fm": json.dumps(document)})
        return pickle.dumps(model)


def _set(**values):
    """Sets each value at its path of keys joined by "__"."""

    def change(document):
        for path, value in values.items():
            *parents, last = path.split("__")
            node = document
            for key in parents:
                node = node[key]
            node[last] = value

    return change


@pytest.mark.parametrize(
    "make, change, field",
    [
        pytest.param(
            lambda: forecasters.bats(36),
            _set(state__model__model__ar=[0.5], state__model__model__ma=[]),
            "ma holds 0",
            id="bats-ar-without-ma",
        ),
        pytest.param(
            lambda: forecasters.bats(36),
            _set(state__model__model__time=2**63 - 2),
            "time=9223372036854775806",
            id="bats-time-near-2^63",
        ),
        pytest.param(
            lambda: forecasters.arima(force_model=True, min_training_data=30, p_max=1, q_max=1),
            _set(state__model__filter__d=1000000),
            "d=1000000",
            id="arima-d",
        ),
        pytest.param(
            lambda: forecasters.hws(samples_per_season=6), _set(state__first=99), "first=99", id="first-after-last"
        ),
    ],
)
def test_a_tampered_pickle_is_refused_naming_the_field(make, change, field, monkeypatch):
    model = make()
    t = np.arange(40)
    model.update_model(t.tolist(), _season(t).tolist())
    assert model.is_initialized()
    blob = _tampered_pickle(model, monkeypatch, change)
    with pytest.raises(EngineError, match=re.escape(field)):
        pickle.loads(blob)


def test_printed_numpy_values_and_missing_values_train_like_floats():
    plain, wrapped_values = _trained(0), _trained(0)
    t = list(range(40))
    y = _season(np.arange(40))
    y[7] = np.nan
    plain.update_model(t, [float(v) for v in y])
    wrapped_values.update_model(t, list(y))  # np.float64 elements
    assert plain.__getstate__() == wrapped_values.__getstate__()
    assert "missing=1" in str(plain)


_NOISY = [10.0 + 0.5 * i + (1.7 if i % 4 == 1 else -0.4) + 0.3 * ((i * 7) % 5) for i in range(20)]


def _with(index, value):
    values = list(_NOISY)
    values[index] = value
    return values


@pytest.mark.parametrize(
    "ticks, values",
    [
        (list(range(20)), [int(v) for v in _NOISY]),
        (list(range(20)), _with(2, -0.0)),
        (list(range(20)), _with(2, 0)),
        (list(range(20)), _with(3, math.nan)),
        (list(range(20)), _with(9, math.inf)),
        (list(range(20)), _with(12, -math.inf)),
        (list(range(20)), _with(12, None)),
        (list(range(20)), _with(5, 1e16)),
        (list(range(20)), _with(5, 1.5e-07)),
        (list(range(20)), _with(5, 5e-324)),
        (list(range(20)), _with(5, True)),
        (list(range(20)), _with(5, 10**20)),
        (list(range(20)), [np.float64(v) for v in _NOISY]),
        (list(range(20)), [np.float32(v) for v in _NOISY]),
        (list(range(20)), _with(6, np.int64(-3))),
        (list(range(20)), _with(6, np.bool_(False))),
        ([float(t) for t in range(20)], _NOISY),
        ([np.int64(t) for t in range(20)], _NOISY),
        ([np.int32(t) for t in range(20)], _NOISY),
        ([-5, -4] + list(range(18)), _NOISY),
        ([3 * t + 2**40 for t in range(20)], _NOISY),
    ],
)
def test_every_printed_number_trains_like_the_same_single_updates(ticks, values):
    bulk, single = forecasters.hws(samples_per_season=4), forecasters.hws(samples_per_season=4)
    bulk.update_model(ticks, values)
    for tick, value in zip(ticks, values):
        if value is None or isinstance(value, (bool, np.bool_)):
            number = math.nan if value is None else float(value)
        else:
            number = float(str(value))  # the value as printed, float32 included
        single.update_model(int(tick), number)
    assert bulk.is_initialized()
    assert bulk.__getstate__() == single.__getstate__()


@pytest.mark.parametrize(
    "ticks, values, message",
    [
        ([8, 9.5], [1.0, 2.0], r"tick at position 1 \(9.5\) is not an integral time tick"),
        ([8, None], [1.0, 2.0], r"tick at position 1 \(None\)"),
        ([8, math.nan], [1.0, 2.0], r"tick at position 1 \(nan\)"),
        ([8, 2**63], [1.0, 2.0], "tick at position 1"),
        ([9, 9], [1.0, 2.0], "tick 9 at position 1 is not after the previous tick 9"),
        ([7], [1.0], "tick 7 at position 0 is not after the previous tick 7"),
        ([8, 9], [1.0, 10**400], "integer too large for a double"),
        ([8, 9], [1.0, "2"], "bulkTrain values: expected a number"),
        ([8, 9], [[1.0], 2.0], "bulkTrain values: expected a number"),
    ],
)
def test_bulk_texts_the_engine_refuses_change_nothing(ticks, values, message):
    model = _trained(8, samples_per_season=4)
    before = model.__getstate__()
    with pytest.raises(EngineError, match=message):
        model.update_model(ticks, values)
    assert model.__getstate__() == before


def test_fitted_error_matches_statsmodels():
    from statsmodels.tsa.holtwinters import ExponentialSmoothing

    rng = np.random.default_rng(4)
    t = np.arange(96)
    y = 50 + 0.3 * t + 5 * np.sin(2 * np.pi * t / 12) + 2 * np.cos(2 * np.pi * t / 6) + rng.normal(0, 1, 96)
    for kind, algorithm_type in (("add", "additive"), ("mul", "multiplicative")):
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")
            reference = ExponentialSmoothing(y, trend="add", seasonal=kind, seasonal_periods=12).fit()
        model = forecasters.hws(samples_per_season=12, initial_training_seasons=8, algorithm_type=algorithm_type)
        model.update_model(t.tolist(), y.tolist())
        # Before any tracked error, the spread is the in-sample one-step residual spread.
        sse = model.error_at(96) ** 2 * 96
        assert sse <= reference.sse * 1.001


def test_bounds_cover_gaussian_noise_at_their_confidence():
    # A local level (random walk) plus season plus Gaussian noise, which the model fits.
    rng = np.random.default_rng(0)
    n = 3000
    t = np.arange(n)
    y = 5 + np.cumsum(rng.normal(0, 0.5, n)) + 2 * np.sin(2 * np.pi * t / 12) + rng.normal(0, 1, n)
    model = forecasters.hws(samples_per_season=12, initial_training_seasons=8)
    model.update_model(t[:96].tolist(), y[:96].tolist())
    inside = 0
    for tick in range(96, n):
        low, high = model.bounds_at(tick, 0.95)
        inside += low <= y[tick] <= high
        model.update_model(tick, float(y[tick]))
    assert 0.93 <= inside / (n - 96) <= 0.97


def test_uninitialised_models_answer_nan_and_infinite_bounds():
    model = forecasters.hws()
    assert math.isnan(model.forecast_at(3)) and math.isnan(model.error_at(3))
    assert list(model.bounds_at(3, 0.5)) == [-math.inf, math.inf]
    assert model.average_interval == -1 and model.last_time_updated < 0
    assert model.error_horizon_length == 0 and not model.is_initialized()
    model.update_model(list(range(5, 104)), _season(np.arange(99)).tolist())
    assert model.last_time_updated == 103 and model.initial_time_updated < 0
    model.update_model(104, 1.0)
    assert model.is_initialized() and "s=12" in repr(model)
    assert model.initial_time_updated == 5
    model.reset_model()
    assert not model.is_initialized() and model.last_time_updated < 0
