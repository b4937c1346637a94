"""Construction, parameters, model copies and model-state queries of ZephcastForecaster."""

import importlib.util
import logging
import sys

import pytest
from sklearn.base import clone

from tessan_ts_libs.zephcast import prevolan
from tessan_ts_libs.zephcast.prevolan import ZephcastForecaster


def test_defaults():
    f = ZephcastForecaster()
    expected = {
        "ts_icol_loc": -1,
        "target_column_indices": -1,
        "prediction_horizon": 1,
        "lookback_win": 1,
        "debug": False,
        "log_transform": True,
        "log_transformed": True,
        "compute_periodicity": True,
        "model": [],
        "model_update_predict": None,
        "_timestamps": None,
        "_totalsamples": None,
        "model_description": None,
        "model_family": "statistical",
        "model_name": "hw",
        "model_id": None,
        "algorithm": "hw",
        "all_args": {"algorithm": "hw"},
    }
    assert {key: getattr(f, key) for key in expected} == expected
    assert not hasattr(f, "is_fitted_") and not hasattr(f, "n_features_")
    assert f.name() == "ZephcastForecaster"


def test_further_keywords_go_to_all_args_before_the_algorithm():
    f = ZephcastForecaster(algorithm="arima", p_max=3, log_transform=False)
    assert (f.algorithm, f.model_name, f.log_transformed) == ("arima", "arima", False)
    assert list(f.all_args.items()) == [("p_max", 3), ("algorithm", "arima")]
    assert not hasattr(f, "p_max")


def test_each_forecaster_has_its_own_mutable_state():
    a, b = ZephcastForecaster(), ZephcastForecaster()
    assert a.all_args is not b.all_args and a.model is not b.model


@pytest.mark.parametrize("algorithm", [None, "None", 5])
def test_constructor_refuses_a_missing_algorithm(algorithm):
    with pytest.raises(ValueError, match=f"algorithm={algorithm!r}"):
        ZephcastForecaster(algorithm=algorithm)


def test_set_params_replaces_all_args_only():
    f = ZephcastForecaster(algorithm="arima", p_max=3)
    assert f.set_params(p_max=2) is f
    assert f.all_args == {"p_max": 2} and f.algorithm == "arima" and f.model_name == "arima"
    f.set_params(algorithm="arma")
    assert f.all_args == {"algorithm": "arma"} and f.algorithm == "arima"
    f.set_params()
    assert f.all_args == {}
    with pytest.raises(TypeError):
        f.set_params({"p_max": 1})


def test_get_model_params_is_the_live_mapping(fake_engine):
    f = ZephcastForecaster(log_transform=False)
    f.get_model_params()["samples_per_season"] = 5
    f.fit([[1.0], [2.0], [3.0], [4.0], [5.0], [6.0], [7.0], [8.0], [9.0], [10.0]], None, _reset_model=True)
    assert fake_engine.calls[-1][1]["samples_per_season"] == 5


def test_scikit_learn_sees_every_named_parameter():
    f = ZephcastForecaster(algorithm="arma", ts_icol_loc=[0], log_transform=False, p_max=2)
    params = f.get_params()
    assert params == {
        "algorithm": "arma",
        "ts_icol_loc": [0],
        "prediction_horizon": 1,
        "log_transform": False,
        "lookback_win": 1,
        "target_column_indices": -1,
        "debug": False,
    }
    copy = clone(f)
    assert copy.get_params() == params and copy.all_args == {"algorithm": "arma"}
    assert "log_transform=False" in repr(f)


def test_clone_of_a_fitted_forecaster_is_unfitted_and_fits(make_fitted):
    f = make_fitted(rows=20)
    assert f.model_name == "hw_additive" and f.algorithm == "hw"
    copy = clone(f)
    assert copy.model == [] and not hasattr(copy, "is_fitted_")
    copy.fit([[float(v)] for v in range(1, 21)], None)
    assert copy.is_fitted_ and len(copy.model) == 1


def test_queries_before_a_fit(caplog):
    f = ZephcastForecaster()
    assert (f.get_train_interval(), f.get_last_updated(), f.get_train_size()) == (-1, -1, None)
    with caplog.at_level(logging.ERROR, logger=prevolan.__name__):
        assert f.get_models_copy() is None
    assert "No model defined" in caplog.text


def test_queries_read_the_last_initialised_model(make_fitted, fake_engine):
    f = make_fitted(rows=100, columns=2)
    assert (f.get_last_updated(), f.get_train_interval()) == (99, 1.0)
    f._totalsamples = None
    assert f.get_train_size() == 100 and f._totalsamples == 100
    assert f.get_last_updated([]) == -1
    fresh = fake_engine.model_class("hws", {})
    assert f.get_last_updated([fresh]) == -1


def test_models_copy_is_independent_and_ordered(make_fitted):
    f = make_fitted(rows=10, columns=2)
    copies = f.get_models_copy()
    assert [c.values[0] for c in copies] == [1.0, 1001.0]
    assert all(c is not m for c, m in zip(copies, f.model))
    copies[0].update_model(10, 5.0)
    assert f.model[0].last_time_updated == 9


def test_models_copy_failure_is_logged_not_raised(make_fitted, caplog, monkeypatch):
    f = make_fitted(rows=10)
    monkeypatch.setattr(type(f.model[0]), "__reduce_ex__", lambda self, protocol: 1 / 0)
    with caplog.at_level(logging.ERROR, logger=prevolan.__name__):
        assert f.get_models_copy() is None
    assert "Model Copy failed" in caplog.text


def test_module_loads_without_the_time_series_package(monkeypatch, caplog):
    monkeypatch.setitem(sys.modules, "tessan_ts_libs.deps.chronel", None)
    spec = importlib.util.spec_from_file_location("prevolan_without_engine", prevolan.__file__)
    module = importlib.util.module_from_spec(spec)
    with caplog.at_level(logging.WARNING):
        spec.loader.exec_module(module)
    warnings = [r.getMessage() for r in caplog.records if r.name == "prevolan_without_engine"]
    assert warnings[0].startswith("Error importing QELMAR chronel: Make sure QELMAR CHRONEL is installed")
    assert "tessan_ts_libs.deps.chronel" in warnings[1] and len(warnings) == 2
    assert not hasattr(module, "tessan_ts_libs")
    f = module.ZephcastForecaster(log_transform=False)
    with pytest.raises(Exception, match="tessan_ts_libs"):
        f.fit([[float(v)] for v in range(10)], None, _reset_model=True)
