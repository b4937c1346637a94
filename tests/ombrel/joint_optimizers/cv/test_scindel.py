import logging
import re

import numpy as np
import pytest
from sklearn.linear_model import LinearRegression
from sklearn.model_selection import TimeSeriesSplit, cross_val_score

from tessan_ts_libs.ombrel.joint_optimizers.cv.scindel import TimeSeriesTrainTestSplit
from tessan_ts_libs.utils.messages.messages import Messages

SHORT_TRAINING = Messages.get_message(message_id="TESSANTSLIBS0001W")


def _only_split(splitter, n_rows):
    splits = list(splitter.split(np.zeros((n_rows, 2))))
    assert len(splits) == 1
    return splits[0]


@pytest.mark.parametrize("n_rows, n_test_size", [(100, 10), (21, 10), (5, 1), (30, 14), (40, 3)])
def test_hold_out_matches_the_last_time_series_split(n_rows, n_test_size):
    train, test = _only_split(TimeSeriesTrainTestSplit(n_test_size), n_rows)
    *_, (peer_train, peer_test) = TimeSeriesSplit(n_splits=2, test_size=n_test_size).split(np.zeros((n_rows, 2)))
    np.testing.assert_array_equal(train, peer_train)
    np.testing.assert_array_equal(test, peer_test)


@pytest.mark.parametrize(
    "n_rows, n_test_size, overlap_len, train_end, test_start",
    [
        pytest.param(100, 10, 0, 90, 90, id="defaults"),
        pytest.param(100, 10, 3, 90, 87, id="overlap"),
        pytest.param(100, 10, 90, 90, 0, id="overlap_of_the_whole_training_part"),
        pytest.param(100, 10, 95, 90, 0, id="overlap_longer_than_training_starts_at_row_0"),
        pytest.param(100, 100, 0, 0, 0, id="all_rows_tested"),
        pytest.param(100, 0, 0, 100, 100, id="nothing_tested"),
    ],
)
def test_parts_and_overlap(n_rows, n_test_size, overlap_len, train_end, test_start):
    train, test = _only_split(TimeSeriesTrainTestSplit(n_test_size, overlap_len=overlap_len), n_rows)
    np.testing.assert_array_equal(train, np.arange(train_end))
    np.testing.assert_array_equal(test, np.arange(test_start, n_rows))


@pytest.mark.parametrize(
    "n_rows, n_test_size, warned", [(20, 10, False), (20, 11, True), (20, 20, True), (20, 0, False)]
)
def test_a_training_part_shorter_than_the_test_part_is_warned_about(n_rows, n_test_size, warned, caplog):
    with caplog.at_level(logging.WARNING, logger="tessan_ts_libs.ombrel.joint_optimizers.cv.scindel"):
        _only_split(TimeSeriesTrainTestSplit(n_test_size), n_rows)
    assert [record.getMessage() for record in caplog.records] == ([SHORT_TRAINING] if warned else [])


def test_a_test_part_longer_than_the_series_fails_at_the_first_request():
    splits = TimeSeriesTrainTestSplit(21).split(np.zeros((20, 1)))
    with pytest.raises(ValueError, match=re.escape(Messages.get_message(21, 20, message_id="TESSANTSLIBS0018E"))):
        next(splits)


@pytest.mark.parametrize(
    "settings, error, message",
    [
        ({"n_test_size": -1}, ValueError, "n_test_size=-1 must be >= 0"),
        ({"n_test_size": 2.5}, TypeError, "n_test_size must be an integer, got 2.5"),
        ({"overlap_len": -2}, ValueError, "overlap_len=-2 must be >= 0"),
    ],
)
def test_negative_or_fractional_sizes_are_refused(settings, error, message):
    with pytest.raises(error, match=re.escape(message)):
        _only_split(TimeSeriesTrainTestSplit(**settings), 20)


def test_n_splits_is_reported_and_the_splitter_serves_scikit_learn():
    assert TimeSeriesTrainTestSplit(n_splits=3).get_n_splits() == 3
    X = np.arange(40.0).reshape(-1, 1)
    scores = cross_val_score(LinearRegression(), X, 2 * X[:, 0], cv=TimeSeriesTrainTestSplit(8))
    assert scores.shape == (1,) and scores[0] == pytest.approx(1.0)
