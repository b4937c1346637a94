import re

import numpy as np
import pytest
from sklearn.base import clone

from tessan_ts_libs.ombrel.transformers.feature_engineering.timeseries import tabrino
from tessan_ts_libs.ombrel.transformers.preprocessing.lumbrix import (
    RandomTimeSeriesFeatures,
    RandomTimeTensorTransformer,
    TimeTensorTransformer,
)
from tessan_ts_libs.utils.messages.messages import Messages


def _message(message_id, *values):
    return re.escape(Messages.get_message(*values, message_id=message_id))


@pytest.fixture
def table():
    rng = np.random.default_rng(2)
    return np.column_stack([np.arange(100.0), rng.normal(size=100), rng.normal(size=100)])


@pytest.mark.parametrize(
    "n_intervals, count",
    [
        ("sqrt", 10),
        ("log", 4),
        (0.25, 25),
        (1.0, 100),
        (1e-9, 1),
        (np.float32(0.5), 50),
    ],
)
def test_window_count_rules(table, n_intervals, count):
    t = RandomTimeTensorTransformer([0], [0], 5, 1, n_intervals, random_state=1).fit(table)
    windows, targets = t.transform(table)
    assert windows.shape == (count, 5, 1) and targets.shape == (count, 1)
    # column 0 holds the row numbers: each window ends right before its target row
    starts = windows[:, 0, 0]
    assert np.all(np.diff(starts) >= 0) and starts.min() >= 0 and starts.max() <= 94
    np.testing.assert_array_equal(targets[:, 0], starts + 5)


@pytest.mark.parametrize("n_intervals", [10, True, "SQRT", 0.0, -0.5, 1.5, None])
def test_window_count_rules_refused(table, n_intervals):
    t = RandomTimeTensorTransformer([0], [0], 5, 1, n_intervals).fit(table)
    with pytest.raises(ValueError, match=_message("TESSANTSLIBS0034E", format(n_intervals))):
        t.transform(table)


def test_draw_is_the_sorted_randint_sample_of_the_windowing_base(table):
    t = RandomTimeTensorTransformer([2, 1], [1, 0], 6, 3, 0.3, random_state=42).fit(table)
    windows, targets = t.transform(table)
    positions = np.sort(np.random.RandomState(42).randint(6, 100 - 3 + 1, size=30))
    every = TimeTensorTransformer([2, 1], [1, 0], 6, 3).fit(table)
    all_windows, all_targets = every.transform(table)
    np.testing.assert_array_equal(windows, all_windows[positions - 6])
    np.testing.assert_array_equal(targets, all_targets[positions - 6])
    assert targets.shape == (30, 3, 2)


def test_seeds_repeat_and_generators_advance(table):
    seeded = RandomTimeTensorTransformer([1], [1], 5, random_state=0).fit(table)
    np.testing.assert_array_equal(seeded.transform(table)[0], seeded.transform(table)[0])
    generator = np.random.RandomState(0)
    moving = RandomTimeTensorTransformer([0], [0], 5, n_intervals=0.5, random_state=generator)
    moving.fit(table)
    assert not np.array_equal(moving.transform(table)[0], moving.transform(table)[0])


def test_predict_transform_cuts_every_window(table):
    t = RandomTimeTensorTransformer([0], [0], 5, 2, random_state=0).fit(table)
    windows, targets = t.predict_transform(table)
    assert windows.shape == (94, 5, 1) and targets.shape == (94, 2, 1)
    unwindowed = RandomTimeTensorTransformer([0], [0], -1).fit(table)
    assert unwindowed.predict_transform(table)[0].shape == (100,)
    with pytest.raises(Exception, match=_message("TESSANTSLIBS0033E", "-1")):
        unwindowed.transform(table)


def test_single_position_is_drawn_again_and_again(table):
    X = table[:7]
    windows, _ = RandomTimeTensorTransformer([0], [0], 5, 2, 1.0).fit(X).transform(X)
    assert windows.shape == (7, 5, 1)
    assert (windows[:, :, 0] == np.arange(5)).all()


def test_random_transform_refuses_negative_horizons(table):
    t = RandomTimeTensorTransformer([0], [0], 5, 1).fit(table)
    t.pred_win = -2
    with pytest.raises(ValueError, match="pred_win=-2 must be >= 0"):
        t.transform(table)


@pytest.fixture
def draw(monkeypatch):
    """Makes the registry draw the given names, split as the registry splits them."""

    def use(names):
        def fake(size):
            chosen = names[:size]
            pandas_names = [n for n in chosen if not callable(tabrino.MAPPING[n])]
            function_names = [n for n in chosen if callable(tabrino.MAPPING[n])]
            return pandas_names or None, function_names or None

        monkeypatch.setattr(tabrino, "get_random_featureset", fake)

    return use


def test_constructor_defaults_and_worker_count():
    t = RandomTimeSeriesFeatures([0], [0])
    assert (t.lookback_win, t.pred_win, t.n_intervals, t.random_state, t.n_random_features, t.baseline_feature) == (
        1,
        1,
        "sqrt",
        None,
        3,
        "identity",
    )
    assert "func_list" not in t.get_params()
    assert RandomTimeSeriesFeatures([0], [0], n_jobs=-8).n_jobs == 1


@pytest.mark.parametrize(
    "names, size, baseline, func_list, pd_func_list",
    [
        (["trend_slop", "mean", "identity"], 3, "identity", ["trend_slop", "identity"], ["mean"]),
        (["kurt", "max"], 2, "identity", ["identity"], ["kurt", "max"]),
        ([], 0, "identity", ["identity"], None),
        (["abs_energy"], 1, "mean", ["abs_energy", "mean"], None),
    ],
)
def test_feature_draw_with_baseline(table, draw, names, size, baseline, func_list, pd_func_list):
    draw(names)
    t = RandomTimeSeriesFeatures([0], [0], 5, n_random_features=size, baseline_feature=baseline)
    t.fit(table)
    assert (t.func_list, t.pd_func_list) == (func_list, pd_func_list)


def test_no_feature_at_all_is_refused(table):
    t = RandomTimeSeriesFeatures([0], [0], 5, n_random_features=0, baseline_feature=None)
    with pytest.raises(ValueError, match="n_random_features=0 .* leaves no feature"):
        t.fit(table)


@pytest.mark.parametrize("size, error", [(-1, ValueError), (139, ValueError), (1.5, TypeError)])
def test_bad_draw_sizes_fail_after_counting_columns(table, size, error):
    t = RandomTimeSeriesFeatures([0], [0], 5, n_random_features=size)
    with pytest.raises(error):
        t.fit(table)
    assert t.n_features_ == 3 and t.func_list is None


def test_feature_set_is_drawn_once_per_object(table, draw):
    draw(["abs_energy", "max"])
    t = RandomTimeSeriesFeatures([0], [0], 5, n_random_features=2).fit(table)
    draw(["trend_slop"])
    t.fit(table)
    assert (t.func_list, t.pd_func_list) == (["abs_energy", "identity"], ["max"])
    assert clone(t).fit(table).func_list == ["trend_slop", "identity"]


def test_training_and_prediction_rows(table, draw):
    draw(["abs_energy", "max"])
    t = RandomTimeSeriesFeatures([1], [0], 5, 1, random_state=0, n_random_features=2, n_jobs=1).fit(table)
    rows, targets = t.transform(table)
    assert rows.shape == (10, 7) and targets.shape == (10, 1)
    assert t._output_data_dim == (None, 7)
    # the identity block is the window itself; the target row follows it
    starts = targets[:, 0].astype(int) - 5
    for row, start in zip(rows, starts):
        window = table[start : start + 5, 1]
        np.testing.assert_allclose(row, [window @ window, *window, window.max()], rtol=1e-12)
    np.testing.assert_array_equal(rows, t.transform(table)[0])
    assert t.predict_transform(table)[0].shape == (95, 7)


def test_targets_of_several_columns_step_by_step(table, draw):
    draw(["abs_energy"])
    t = RandomTimeSeriesFeatures([1], [0, 2], 5, 3, n_intervals=0.2, random_state=3, n_random_features=1, n_jobs=1).fit(
        table
    )
    _, targets = t.transform(table)
    starts = targets[:, 0].astype(int)
    expected = np.array([table[s : s + 3][:, [0, 2]].ravel() for s in starts])
    np.testing.assert_array_equal(targets, expected)


@pytest.mark.parametrize(
    "lookback, horizon, mode, message",
    [
        (1, 1, "train", _message("TESSANTSLIBS0030E", "3")),
        (5, 0, "predict", _message("TESSANTSLIBS0031E", "0")),
        (5, 1, "Train", re.escape("Not Supported...")),
    ],
)
def test_refusals_before_any_window(table, lookback, horizon, mode, message):
    t = RandomTimeSeriesFeatures([0], [0], lookback, horizon, n_jobs=1)
    with pytest.raises(Exception, match=message):
        t._transform(table, mode=mode)
