import importlib
import re
import textwrap

import numpy as np
import pandas as pd
import pytest
from sklearn.base import clone

from tessan_ts_libs.ombrel.estimators.time_series.models.Daravin import Daravin
from tessan_ts_libs.ombrel.estimators.time_series.models.Tavimor import Tavimor
from tessan_ts_libs.sklearn.conduvex import TessanTSPipeline
from tessan_ts_libs.utils.messages.messages import Messages
from tessan_ts_libs.utils.score import Score
from tests._isolated import run_python

daravin_module = importlib.import_module("tessan_ts_libs.ombrel.estimators.time_series.models.Daravin")

PARAMS = dict(trend="Linear", residual="Linear", lookback_win=4)


@pytest.fixture(scope="module")
def table():
    """Four series of different trend, season and noise; 120 rows of history then 10 new ones."""
    rng = np.random.default_rng(11)
    t = np.arange(130)
    columns = [
        5 + 0.1 * t + np.sin(2 * np.pi * t / 12),
        -3 + 2 * np.cos(2 * np.pi * t / 7),
        0.05 * t + rng.normal(scale=0.2, size=130),
        10 - 0.2 * t + np.sin(2 * np.pi * t / 5),
    ]
    data = np.column_stack(columns) + rng.normal(scale=0.05, size=(130, 4))
    return data[:120], data[120:]


def _oracle(history, column, prediction_win=12, **overrides):
    """A Tavimor fitted on one column by itself: what Daravin must reproduce for that target."""
    params = dict(PARAMS, prediction_win=prediction_win, **overrides)
    return Tavimor(**params).fit(history[:, column].reshape(-1, 1))


def _fitted(history, targets, n_jobs=1, prediction_win=12):
    return Daravin(targets, prediction_win=prediction_win, n_jobs=n_jobs, **PARAMS).fit(history)


def _message(message_id, *values):
    return re.escape(Messages.get_message(*values, message_id=message_id))


# ---------------------------------------------------------------- construction


def test_name():
    assert Daravin([0]).name() == "Daravin"


@pytest.mark.parametrize(
    "cpus, n_jobs, n_targets, expected",
    [
        pytest.param(8, -1, 3, 3, id="minus-one-capped"),
        pytest.param(8, -1, 10, 7, id="minus-one"),
        pytest.param(8, -1.0, 10, 7, id="minus-one-float"),
        pytest.param(1, -1, 3, 1, id="single-processor"),
        pytest.param(8, 0, 3, 1, id="zero"),
        pytest.param(8, -2, 3, 1, id="minus-two"),
        pytest.param(8, -100, 3, 1, id="minus-hundred"),
        pytest.param(8, 5, 3, 3, id="above-targets"),
        pytest.param(8, 3, 3, 3, id="equal-targets"),
        pytest.param(8, 3.0, 3, 3, id="float-equal-targets"),
        pytest.param(8, 2, 3, 2, id="below-targets"),
        pytest.param(8, 8, 1, 1, id="one-target"),
    ],
)
def test_n_jobs_rule(monkeypatch, cpus, n_jobs, n_targets, expected):
    monkeypatch.setattr(daravin_module, "cpu_count", lambda: cpus)
    estimator = Daravin(list(range(n_targets)), n_jobs=n_jobs)
    assert estimator.n_jobs == expected and type(estimator.n_jobs) is type(expected)
    assert estimator.get_params()["n_jobs"] == expected


def test_constructor_keeps_arguments_and_builds_the_template():
    targets = [2, 0]
    estimator = Daravin(targets, trend="Mean", residual="Difference", lookback_win=6, prediction_win=4)
    assert estimator.target_columns is targets
    assert estimator.trained_models == []
    assert estimator.base_model.get_params() == Tavimor("Mean", "Difference", 6, 4).get_params()
    copy = clone(estimator)
    assert copy.get_params() == estimator.get_params()


@pytest.mark.parametrize(
    "kwargs, error, match",
    [
        pytest.param(dict(target_columns=[]), ValueError, re.escape("target_columns=[] must name"), id="empty-targets"),
        pytest.param(dict(target_columns=[0], trend="Cubic"), Exception, _message("TESSANTSLIBS0038E"), id="trend"),
        pytest.param(
            dict(target_columns=[0], residual="Ridge"), Exception, _message("TESSANTSLIBS0039E"), id="residual"
        ),
        pytest.param(dict(target_columns=5), TypeError, "len", id="targets-without-length"),
    ],
)
def test_constructor_rejects_bad_arguments(kwargs, error, match):
    with pytest.raises(error, match=match):
        Daravin(**kwargs)


# ---------------------------------------------------------------- fitting and forecasting


@pytest.mark.parametrize("n_jobs", [1, 2], ids=["sequential", "parallel"])
def test_forecast_stacks_targets_in_target_order(table, n_jobs):
    history, _ = table
    estimator = _fitted(history, [3, 1], n_jobs=n_jobs)
    forecast = estimator.predict()
    assert forecast.shape == (12, 2)
    np.testing.assert_allclose(forecast[:, 0], _oracle(history, 3).predict(), rtol=1e-12)
    np.testing.assert_allclose(forecast[:, 1], _oracle(history, 1).predict(), rtol=1e-12)
    assert len(estimator.trained_models) == 2


@pytest.mark.parametrize("scale", [1e-150, 1e150])
def test_forecasts_and_intervals_scale_with_the_table(table, scale):
    history, _ = table
    base, scaled = _fitted(history, [0, 3]), _fitted(history * scale, [0, 3])
    np.testing.assert_allclose(scaled.predict() / scale, base.predict(), rtol=1e-12)
    np.testing.assert_allclose(scaled.predict_proba() / scale, base.predict_proba(), rtol=1e-12)


@pytest.mark.parametrize("n_jobs", [1, 2], ids=["sequential", "parallel"])
def test_forecast_after_new_history(table, n_jobs):
    history, new = table
    estimator = _fitted(history, [0, 2, 3], n_jobs=n_jobs)
    expected = np.column_stack([_oracle(history, c).predict(new[:, c]) for c in (0, 2, 3)])
    np.testing.assert_allclose(estimator.predict(new), expected, rtol=1e-12)
    np.testing.assert_allclose(estimator.predict(pd.DataFrame(new)), expected, rtol=1e-12)
    # new history is not stored: a forecast without it still starts after the fitted one
    np.testing.assert_allclose(estimator.predict()[:, 0], _oracle(history, 0).predict(), rtol=1e-12)


def test_one_target_forecast_is_one_column_and_ignores_y(table):
    history, _ = table
    estimator = Daravin([2], n_jobs=4, **PARAMS).fit(history, y=np.zeros(5))
    assert estimator.n_jobs == 1
    forecast = estimator.predict()
    assert forecast.shape == (12, 1)
    np.testing.assert_allclose(forecast[:, 0], _oracle(history, 2).predict(), rtol=1e-12)


def test_refit_takes_new_parameters_and_targets(table):
    history, _ = table
    estimator = _fitted(history, [0, 1])
    estimator.set_params(trend="Mean", prediction_win=5, target_columns=[3, 2, 1])
    forecast = estimator.fit(history).predict()
    assert forecast.shape == (5, 3)
    np.testing.assert_allclose(
        forecast[:, 0], _oracle(history, 3, prediction_win=5, trend="Mean").predict(), rtol=1e-12
    )


@pytest.mark.parametrize("n_jobs", [1, 2], ids=["sequential", "parallel"])
def test_failed_refit_keeps_the_fitted_forecasters(table, n_jobs):
    history, _ = table
    estimator = _fitted(history, [0, 1], n_jobs=n_jobs)
    before = estimator.predict()
    estimator.set_params(target_columns=[0, 9])
    with pytest.raises(ValueError, match=re.escape("target_columns=[0, 9] names column 9, but the table has 4")):
        estimator.fit(history)
    estimator.set_params(target_columns=[0, 1])
    np.testing.assert_allclose(estimator.predict(), before, rtol=1e-12)


@pytest.mark.parametrize("prediction_type", [None, "forecast", "FoReCaSt"])
def test_forecast_prediction_types(table, prediction_type):
    history, _ = table
    estimator = _fitted(history, [0, 1], prediction_win=3)
    np.testing.assert_array_equal(estimator.predict(prediction_type=prediction_type), estimator.predict())


@pytest.mark.parametrize(
    "prediction_win, prediction_type",
    [
        pytest.param(0, "Sliding_Window", id="zero-window"),
        pytest.param(-3, "SLIDING_WINDOW", id="negative-window"),
        pytest.param(3, "fore", id="abbreviation"),
        pytest.param(3, "sliding", id="other-abbreviation"),
    ],
)
def test_unknown_prediction_type_names_it_as_written(prediction_win, prediction_type):
    estimator = Daravin([0], prediction_win=prediction_win)
    with pytest.raises(Exception, match=_message("TESSANTSLIBS0046E", prediction_type)):
        estimator.predict(np.zeros((3, 1)), prediction_type=prediction_type)


def _with_text_cell(new):
    cells = new.astype(object)
    cells[2, 3] = "x"
    return cells


def test_sequential_forecast_on_bad_new_history_carries_its_cause(table):
    history, new = table
    estimator = _fitted(history, [0, 3])
    cause = "ValueError: could not convert string to float: 'x'"
    with pytest.raises(Exception, match=_message("TESSANTSLIBS0055E", cause)) as raised:
        estimator.predict(_with_text_cell(new))
    assert "{0}" not in str(raised.value) and isinstance(raised.value.__cause__, ValueError)


@pytest.mark.parametrize(
    "X, message",
    [
        pytest.param(None, "X=None: a sliding-window prediction needs the new observations", id="none"),
        pytest.param(
            np.zeros(5),
            r"X must be a table of new observations \(rows, columns\), got shape \(5,\)",
            id="one-dimensional",
        ),
    ],
)
def test_sliding_window_without_a_table_of_new_observations_is_refused(table, X, message):
    estimator = _fitted(table[0], [0, 3], prediction_win=2)
    with pytest.raises(ValueError, match=message):
        estimator.predict(X, "sliding_window")


def test_data_frames_are_taken_by_column_position(table):
    history, new = table
    frame = pd.DataFrame(history, columns=list("abcd"), index=np.arange(len(history)) + 500)
    expected = _fitted(history, [2, 0], prediction_win=3)
    estimator = _fitted(frame, [2, 0], prediction_win=3)
    np.testing.assert_array_equal(estimator.predict(), expected.predict())
    np.testing.assert_array_equal(
        estimator.predict(pd.DataFrame(new), "sliding_window"), expected.predict(new, "sliding_window")
    )
    np.testing.assert_array_equal(estimator.predict_proba(pd.DataFrame(new)), expected.predict_proba(new))


def test_parallel_forecast_on_bad_new_history_raises_the_workers_error(table):
    history, new = table
    estimator = _fitted(history, [0, 3], n_jobs=2)
    with pytest.raises(ValueError, match="could not convert string to float: 'x'"):
        estimator.predict(_with_text_cell(new))


# ---------------------------------------------------------------- sliding windows


@pytest.mark.parametrize("n_jobs", [1, 2], ids=["sequential", "parallel"])
def test_one_step_sliding_window(table, n_jobs):
    history, new = table
    estimator = _fitted(history, [2, 0], n_jobs=n_jobs, prediction_win=1)
    expected = np.column_stack([_oracle(history, c, 1).predict_sliding_window(new[:, [c]]) for c in (2, 0)])
    result = estimator.predict(new, prediction_type="SLIDING_WINDOW")
    np.testing.assert_allclose(result, expected, rtol=1e-12)
    assert result.shape == (10, 2)
    assert [a.shape for a in estimator.ret_ans] == [(10,), (10,)]
    np.testing.assert_array_equal(estimator.predict_multi_step_sliding_window(new, 1), result)


@pytest.mark.parametrize("n_jobs", [1, 2], ids=["sequential", "parallel"])
def test_multi_step_layout_is_window_by_window_then_step_by_step(table, n_jobs):
    history, new = table
    X = new[:4]
    estimator = _fitted(history, [3, 1], n_jobs=n_jobs, prediction_win=3)
    windows = {c: _oracle(history, c, 3).predict_multi_step_sliding_window(X[:, [c]], 3) for c in (3, 1)}
    result = estimator.predict(X, prediction_type="sliding_window")
    assert result.shape == (6, 2)
    # row 4: step 2 of the window that starts at row 1, i.e. the prediction of row 2
    np.testing.assert_allclose(result[4], [windows[3][1, 1], windows[1][1, 1]], rtol=1e-12)
    expected = np.column_stack([windows[c].reshape(-1) for c in (3, 1)])
    np.testing.assert_allclose(result, expected, rtol=1e-12)
    assert [a.shape for a in estimator.ret_ans] == [(2, 3), (2, 3)]


def test_multi_step_on_fewer_rows_than_the_window_has_no_rows(table):
    history, new = table
    estimator = _fitted(history, [3, 1], prediction_win=3)
    assert estimator.predict(new[:2], prediction_type="sliding_window").shape == (0, 2)
    assert [a.shape for a in estimator.ret_ans] == [(0, 3), (0, 3)]


def test_sliding_window_ignores_non_target_columns(table):
    history, new = table
    estimator = _fitted(history, [1], prediction_win=2)
    scrambled = new.copy()
    scrambled[:, [0, 2, 3]] = 1e6
    np.testing.assert_array_equal(
        estimator.predict(scrambled, prediction_type="sliding_window"),
        estimator.predict(new, prediction_type="sliding_window"),
    )
    assert estimator.predict(new, prediction_type="sliding_window").shape == (9 * 2, 1)


# ---------------------------------------------------------------- intervals


@pytest.mark.parametrize("n_jobs", [1, 2], ids=["sequential", "parallel"])
def test_intervals_stack_targets_on_the_middle_axis(table, n_jobs):
    history, new = table
    estimator = _fitted(history, [2, 0], n_jobs=n_jobs, prediction_win=5)
    without = estimator.predict_proba()
    assert without.shape == (5, 2, 2)
    np.testing.assert_allclose(without[:, 0, :], _oracle(history, 2, 5).predict_interval(), rtol=1e-12)
    np.testing.assert_allclose(without[:, 1, :], _oracle(history, 0, 5).predict_interval(), rtol=1e-12)
    with_new = estimator.predict_proba(new)
    assert with_new.shape == (5, 2, 2)
    np.testing.assert_allclose(with_new[:, 1, :], _oracle(history, 0, 5).predict_interval(new[:, 0]), rtol=1e-12)
    np.testing.assert_array_equal(estimator.predict_proba(), without)


def test_one_target_interval_shape(table):
    history, _ = table
    assert _fitted(history, [3]).predict_proba().shape == (12, 1, 2)


# ---------------------------------------------------------------- persistence


def test_saved_pipeline_forecasts_the_same_in_a_new_process(table, tmp_path):
    history, new = table
    pipe = TessanTSPipeline([("daravin", Daravin([0, 3], n_jobs=2, prediction_win=6, **PARAMS))]).fit(history)
    path = str(tmp_path / "daravin.pkl.gz")
    assert Score.save(pipe, path)
    np.save(tmp_path / "new.npy", new)
    script = textwrap.dedent(f"""
        import numpy as np
        from tessan_ts_libs.utils.score import Score
        pipe = Score.load({path!r})
        new = np.load({str(tmp_path / 'new.npy')!r})
        np.save({str(tmp_path / 'out.npy')!r},
                np.concatenate([pipe.predict(), pipe.predict(new, prediction_type="sliding_window")]))
        print(Score.get_lookback_win(pipe))
    """)
    done = run_python(script, 300)
    assert done.returncode == 0, done.stderr
    assert done.stdout.strip() == "4"
    expected = np.concatenate([pipe.predict(), pipe.predict(new, prediction_type="sliding_window")])
    np.testing.assert_array_equal(np.load(tmp_path / "out.npy"), expected)
