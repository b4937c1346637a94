"""Which engine model a forecaster asks for, with which settings, and how it names it."""

import re

import pytest

from tessan_ts_libs.utils.messages.messages import Messages
from tessan_ts_libs.zephcast.prevolan import ZephcastForecaster


def _build(fake_engine, n, **kw_args):
    f = ZephcastForecaster(algorithm=kw_args.get("algorithm", "hw"))
    f._totalsamples = n
    model = f._getModel(**kw_args)
    function, received = fake_engine.calls[-1]
    assert model.function == function
    return f, function, received


@pytest.mark.parametrize(
    "n, given, expected",
    [
        pytest.param(100, {}, {"samples_per_season": 25, "initial_training_seasons": 4}, id="quarter-of-n"),
        pytest.param(None, {}, {"samples_per_season": 2, "initial_training_seasons": 2}, id="n-unknown"),
        pytest.param(
            100, {"samples_per_season": 0.3}, {"samples_per_season": 30, "initial_training_seasons": 3}, id="fraction"
        ),
        pytest.param(
            100,
            {"samples_per_season": 0.8},
            {"samples_per_season": 50, "initial_training_seasons": 2},
            id="fraction-capped-at-half",
        ),
        pytest.param(
            100,
            {"samples_per_season": 0.001},
            {"samples_per_season": 2, "initial_training_seasons": 50},
            id="fraction-to-nothing",
        ),
        pytest.param(
            100, {"samples_per_season": 12}, {"samples_per_season": 12, "initial_training_seasons": 8}, id="count"
        ),
        pytest.param(3, {}, {"samples_per_season": 2, "initial_training_seasons": 1}, id="short-history"),
        pytest.param(1, {}, {"samples_per_season": 2, "initial_training_seasons": 2}, id="one-sample"),
        pytest.param(
            100,
            {"samples_per_season": 200},
            {"samples_per_season": 200, "initial_training_seasons": 2},
            id="season-longer-than-history",
        ),
    ],
)
def test_holt_winters_season_form(fake_engine, n, given, expected):
    f, function, received = _build(fake_engine, n, algorithm="hw", **given)
    assert function == "hws"
    assert received == {**expected, "algorithm_type": "additive"}
    derived = {key: value for key, value in expected.items() if key not in given}
    assert {key: f.all_args[key] for key in derived} == derived


def test_holt_winters_description_identifier_and_names(fake_engine):
    f, _, _ = _build(fake_engine, 100, algorithm="hw")
    assert f.model_description == (
        "hw_additive_{'samples_per_season': 25, 'initial_training_seasons': 4, " "'algorithm_type': 'additive'}"
    )
    assert (f.model_name, f.algorithm, f.model_id) == ("hw_additive", "hw", "st_")
    assert f.all_args["algorithm"] == "hw"
    f._getModel(algorithm="hw", algorithm_type="multiplicative")
    assert (f.model_name, f.algorithm) == ("hw_additive", "hw")


def test_holt_winters_given_settings_come_first_in_visit_order(fake_engine):
    _, _, received = _build(
        fake_engine,
        100,
        algorithm="hw",
        use_full_error_history=True,
        error_history_length=0.8,
        compute_seasonality=False,
        other=1,
    )
    assert list(received.items()) == [
        ("compute_seasonality", False),
        ("error_history_length", 50),
        ("use_full_error_history", True),
        ("samples_per_season", 25),
        ("initial_training_seasons", 4),
        ("algorithm_type", "additive"),
    ]


@pytest.mark.parametrize(
    "m, hw_type, samples, identifier",
    [
        pytest.param(0.995, None, 500, "st_6", id="almost-all"),
        pytest.param(0.5, None, 250, "st_6", id="half"),
        pytest.param(2000000, None, 1000000, "st_6", id="capped"),
        pytest.param(120, "multiplicative", 120, "st_7", id="multiplicative"),
    ],
)
def test_holt_winters_sample_count_form(fake_engine, m, hw_type, samples, identifier):
    given = {"algorithm_type": hw_type} if hw_type else {}
    f, function, received = _build(fake_engine, 500, algorithm="hw", min_training_data=m, **given)
    hw_type = hw_type or "additive"
    assert (function, received) == (
        "hws",
        {"is_season_length": False, "number_of_samples": samples, "algorithm_type": hw_type},
    )
    assert f.model_id == identifier and f.model_name == "hw_" + hw_type
    assert f.model_description == (
        f"hw_{hw_type}_{{'algorithm_type': '{hw_type}', 'number_of_samples': "
        f"{samples}, 'min_training_data': {m}, 'is_season_length': False}}"
    )


@pytest.mark.parametrize("m", [None, 0.5])
def test_holt_winters_sample_count_needs_a_count_it_can_compute(fake_engine, m):
    f = ZephcastForecaster()
    with pytest.raises(TypeError, match=f"min_training_data={m}"):
        f._getModel(algorithm="hw", min_training_data=m)
    assert fake_engine.calls == [] and f.model_description is None


@pytest.mark.parametrize(
    "algorithm, n, given, function, expected",
    [
        pytest.param("arima", 100, {}, "arima", {"min_training_data": 99}, id="arima-default"),
        pytest.param("arima", 100, {"min_training_data": -1}, "arima", {"min_training_data": -1}, id="arima-engine"),
        pytest.param(
            "arima", 100, {"min_training_data": None, "p_max": 3}, "arima", {"p_max": 3}, id="arima-none-left-out"
        ),
        pytest.param(
            "arima",
            100,
            {"error_horizon_length": 0.004, "d": 1},
            "arima",
            {"error_horizon_length": 2, "min_training_data": 99, "d": 1},
            id="arima-horizon",
        ),
        pytest.param(
            "ARMA",
            100,
            {"q_max": 2, "error_horizon_length": 3},
            "arma",
            {"min_training_data": 99, "q_max": 2},
            id="arma",
        ),
        pytest.param("Bats", 100, {}, "bats", {"training_sample_size": 99}, id="bats-default"),
        pytest.param(
            "bats", 100, {"training_sample_size": None}, "bats", {"training_sample_size": 100}, id="bats-none"
        ),
        pytest.param(
            "bats", None, {"training_sample_size": None}, "bats", {"training_sample_size": 8}, id="bats-none-n-unknown"
        ),
        pytest.param(
            "bats",
            100,
            {"training_sample_size": -0.5, "box_cox_transform": True},
            "bats",
            {"training_sample_size": -50, "box_cox_transform": True},
            id="bats-no-floor",
        ),
        pytest.param("AutoForecaster", 5, {}, "auto", {"min_training_data": 8}, id="auto-raised-to-8"),
        pytest.param(
            "autoforecaster",
            100,
            {"error_history_length": 0.5},
            "auto",
            {"min_training_data": 99, "error_history_length": 50},
            id="auto",
        ),
    ],
)
def test_other_algorithms_receive_resolved_settings(fake_engine, algorithm, n, given, function, expected):
    f, called, received = _build(fake_engine, n, algorithm=algorithm, **given)
    assert (called, received) == (function, expected)
    assert list(received) == list(expected)
    assert f.model_name == algorithm


def test_automatic_choice_writes_back_a_missing_minimum(fake_engine):
    f, _, received = _build(fake_engine, 5, algorithm="autoforecaster", min_training_data=None)
    assert received == {"min_training_data": 8} and f.all_args["min_training_data"] == 8
    assert f.model_id == "st_5"


@pytest.mark.parametrize(
    "name, params, identifier",
    [
        pytest.param(
            "hw",
            {"algorithm_type": "additive", "compute_seasonality": False, "use_full_error_history": False},
            "st_1",
            id="hw-1",
        ),
        pytest.param("HW", {"algorithm_type": "Multiplicative", "compute_seasonality": 0}, "st_2", id="hw-2"),
        pytest.param(
            "hw",
            {"algorithm_type": "multiplicative", "compute_seasonality": False, "use_full_error_history": False},
            "st_",
            id="hw-2-needs-no-history-setting",
        ),
        pytest.param(
            "hw",
            {
                "algorithm_type": "additive",
                "compute_seasonality": False,
                "use_full_error_history": 0,
                "is_season_length": False,
                "number_of_samples": 5,
            },
            "st_16",
            id="hw-1-and-6",
        ),
        pytest.param("bats", {"box_cox_transform": False}, "st_3", id="bats"),
        pytest.param("bats", {}, "st_", id="bats-without-box-cox"),
        pytest.param(
            "arima", {"use_full_error_history": True, "force_model": 1, "min_training_data": -1}, "st_4", id="arima"
        ),
        pytest.param(
            "arima",
            {"use_full_error_history": True, "force_model": True, "min_training_data": 20},
            "st_",
            id="arima-sized",
        ),
        pytest.param("AutoForecaster", {}, "st_5", id="auto"),
        pytest.param("arma", {"box_cox_transform": False}, "st_", id="arma"),
        pytest.param(
            "hw_additive",
            {"algorithm_type": "additive", "compute_seasonality": False, "use_full_error_history": False},
            "st_",
            id="suffixed-name",
        ),
    ],
)
def test_get_model_id(name, params, identifier):
    assert ZephcastForecaster.get_model_id(name, **params) == identifier


def test_arima_identifier_through_the_build(fake_engine):
    f, _, received = _build(
        fake_engine, 100, algorithm="arima", use_full_error_history=True, force_model=True, min_training_data=-1
    )
    assert received["min_training_data"] == -1 and f.model_id == "st_4"


def test_unknown_algorithm_changes_nothing(fake_engine):
    f = ZephcastForecaster(algorithm="hw_additive")
    before = (dict(f.all_args), f.model_name, f.model_id, f.model_description)
    with pytest.raises(ValueError, match=re.escape(Messages.get_message(message_id="TESSANTSLIBS0004E"))):
        f._getModel(**f.all_args)
    assert (dict(f.all_args), f.model_name, f.model_id, f.model_description) == before
    assert fake_engine.calls == []


def test_missing_algorithm_is_a_key_error(fake_engine):
    with pytest.raises(KeyError, match="algorithm"):
        ZephcastForecaster()._getModel(samples_per_season=4)


def test_substituted_defaults_do_not_reach_all_args(fake_engine):
    f = ZephcastForecaster(algorithm="arima")
    f._totalsamples = 100
    f._getModel(**f.all_args)
    assert f.all_args == {"algorithm": "arima"}
