import math
import random
import re

import numpy as np
import pandas as pd
import pytest

from tessan_ts_libs.ombrel.imputers.interpolators import (
    CubicImputer,
    LinearImputer,
    PolynomialImputer,
    PreMLImputer,
    SplineImputer,
)
from tessan_ts_libs.utils.messages.messages import Messages


class Recorder:
    """A candidate that fills with a constant and remembers the tables it was given."""

    def __init__(self, value=0.0, fails=False):
        self.value, self.fails, self.seen = value, fails, []

    def fit_transform(self, X):
        self.seen.append(np.array(X, copy=True))
        if self.fails:
            raise RuntimeError("cannot fill")
        return np.where(np.isnan(X), self.value, X)


def _ramp(rows, cols=1):
    return np.arange(rows * cols, dtype=float).reshape(rows, cols)


def test_complete_arrays_come_back_as_the_same_object_and_change_nothing():
    imputer = PreMLImputer()
    column = np.array([1.0, 2.0, 3.0])
    assert imputer.transform(column) is column
    assert not hasattr(imputer, "default_options") and not hasattr(imputer, "options_score")
    frame = pd.DataFrame({"a": [1.0, 2.0]})
    np.testing.assert_array_equal(imputer.transform(frame), [[1.0], [2.0]])


@pytest.mark.parametrize("known, hidden", [(25, 3), (10, 1)])
def test_a_tenth_of_the_known_cells_rounded_up_is_hidden(known, hidden):
    table = np.full((30, 1), np.nan)
    table[:known, 0] = np.arange(known)
    recorder = Recorder()
    imputer = PreMLImputer()
    imputer.default_options = [recorder]
    imputer.transform(table)
    scored = recorder.seen[0]
    assert np.isnan(scored).sum() - np.isnan(table).sum() == hidden


def test_hidden_cells_are_drawn_like_the_seeded_standard_generator_without_touching_it():
    table = _ramp(20, 2)
    table[3, 1] = np.nan
    recorder = Recorder()
    imputer = PreMLImputer(random_state=7)
    imputer.default_options = [recorder]
    random.seed(123)
    expected_next = random.random()
    random.seed(123)
    imputer.transform(table)
    assert random.random() == expected_next  # the process-wide generator was neither reseeded nor advanced
    eligible = [(r, c) for r in range(20) for c in range(2) if not np.isnan(table[r, c])]
    random.seed(7)
    drawn = set(random.sample(eligible, math.ceil(len(eligible) / 10)))
    newly_hidden = set(zip(*np.nonzero(np.isnan(recorder.seen[0]) & ~np.isnan(table))))
    assert newly_hidden == drawn


def test_scores_count_only_hidden_cells_and_an_unfilled_hidden_cell_scores_infinity():
    table = _ramp(30)
    table[[0, 1, 2], 0] = np.nan  # missing cells outside the hidden ones must not weigh in
    leaves_gaps = Recorder(value=np.nan)
    imputer = PreMLImputer()
    imputer.default_options = [Recorder(value=0.0), LinearImputer(), leaves_gaps, Recorder(fails=True)]
    imputer.transform(table)
    masked = imputer.default_options[0].seen[0]
    hidden = np.isnan(masked) & ~np.isnan(table)
    assert imputer.options_score[0] == pytest.approx(np.mean(table[hidden]))  # |0 - value| on hidden cells
    assert imputer.options_score[1] == 0.0  # the ramp is linear, and the known cells weigh nothing
    assert imputer.options_score[2] == math.inf
    assert math.isnan(imputer.options_score[3])
    assert list(imputer.selected_options) == [1]
    assert imputer.get_best_imputer() == (imputer.default_options[1], 0.0)


def test_ties_go_to_the_earlier_candidate_and_all_failures_to_the_first():
    table = _ramp(20)
    table[5, 0] = np.nan
    imputer = PreMLImputer()
    first, second = LinearImputer(), PolynomialImputer(order=1)
    imputer.default_options = [Recorder(value=-100.0), first, second]
    np.testing.assert_array_equal(imputer.transform(table), _ramp(20))
    assert list(imputer.selected_options) == [1, 2]
    failing = PreMLImputer()
    failing.default_options = [Recorder(fails=True), Recorder(fails=True)]
    with pytest.raises(RuntimeError):  # the final fill of the first candidate is not guarded
        failing.transform(table)
    assert failing.selected_options == [0] and all(math.isnan(s) for s in failing.options_score)


@pytest.mark.parametrize("size, rows, scored_rows", [(0.5, 9, 5), (3000, 1000, 1000), (4, 10, 4), (None, 12, 12)])
def test_sample_size_limits_the_scored_rows_and_is_not_rewritten(size, rows, scored_rows):
    table = _ramp(rows)
    table[-1, 0] = np.nan
    recorder = Recorder()
    imputer = PreMLImputer(random_sample_size=size)
    imputer.default_options = [recorder]
    imputer.transform(table)
    assert imputer.random_sample_size == size
    np.testing.assert_array_equal(np.isnan(recorder.seen[0][-1]), [True])
    assert recorder.seen[0].shape == (scored_rows, 1)
    assert recorder.seen[1].shape == (rows, 1)  # the winner fills the whole table


@pytest.mark.parametrize("size", [0, -5, 0.0, -0.5])
def test_a_sample_size_of_no_rows_is_refused_clearly(size):
    table = _ramp(10)
    table[-1, 0] = np.nan
    with pytest.raises(ValueError, match="random_sample_size"):
        PreMLImputer(random_sample_size=size).transform(table)


def test_a_sample_without_a_known_cell_widens_to_the_whole_table():
    """Nothing could be hidden in it, so no candidate could be scored; none is called perfect."""
    table = _ramp(20)
    table[-4:, 0] = np.nan
    recorder = Recorder(value=-100.0)
    imputer = PreMLImputer(random_sample_size=4)
    imputer.default_options = [recorder, LinearImputer()]
    imputer.transform(table)
    assert recorder.seen[0].shape == (20, 1)
    assert imputer.options_score[0] > 100.0 and list(imputer.selected_options) == [1]


def test_a_table_without_any_known_cell_is_refused_clearly():
    imputer = PreMLImputer()
    imputer.default_options = [Recorder()]
    with pytest.raises(ValueError, match="X holds no known value"):
        imputer.transform(np.full((30, 1), np.nan))


def test_marker_cells_are_filled_and_the_callers_array_is_kept():
    table = np.array([[1.0], [-999.0], [3.0], [4.0]])
    imputer = PreMLImputer(missing_values=-999)
    imputer.default_options = [LinearImputer()]
    np.testing.assert_array_equal(imputer.transform(table), [[1.0], [2.0], [3.0], [4.0]])
    assert table[1, 0] == -999.0


def test_same_settings_give_the_same_scores_and_choice():
    t = np.arange(80.0)
    table = np.column_stack([np.sin(t / 5), np.cos(t / 9)])
    table[[10, 11, 40], 0] = np.nan
    runs = [PreMLImputer(random_state=3) for _ in range(2)]
    results = [imputer.transform(table) for imputer in runs]
    np.testing.assert_array_equal(*results)
    assert runs[0].options_score == runs[1].options_score
    assert len(runs[0].default_options) == 11


def test_fit_prepares_the_eleven_defaults_unless_told_to_skip():
    imputer = PreMLImputer(time_column=2, missing_values=-1)
    assert imputer.fit(None, skip_fit=True) is imputer and not hasattr(imputer, "default_options")
    options = imputer.fit(None).default_options
    assert [(type(o).__name__, o.kwargs.get("order")) for o in options] == [
        ("PolynomialImputer", 1),
        ("PolynomialImputer", 2),
        ("PolynomialImputer", 3),
        ("PolynomialImputer", 5),
        ("SplineImputer", 3),
        ("SplineImputer", 4),
        ("SplineImputer", 5),
        ("CubicImputer", None),
        ("LinearImputer", None),
        ("AkimaImputer", None),
        ("QuadraticImputer", None),
    ]
    assert all((o.time_column, o.missing_values, o.enable_fillna) == (2, -1, True) for o in options)
    assert isinstance(options[4], SplineImputer) and isinstance(options[7], CubicImputer)


@pytest.mark.parametrize(
    "call, message_id",
    [
        (lambda imputer: imputer.get_best_imputer(), "TESSANTSLIBS0059E"),
        (lambda imputer: imputer.get_performance_score(), "TESSANTSLIBS0063E"),
    ],
)
def test_results_asked_for_before_any_search_raise_the_catalogue_errors(call, message_id):
    with pytest.raises(Exception, match=re.escape(Messages.get_message(message_id=message_id))):
        call(PreMLImputer())


class TestLagMatrix:
    TABLE = np.column_stack([np.arange(10.0), np.arange(40.0, 50.0)])

    def test_worked_example_round_trips(self):
        imputer = PreMLImputer()
        lags = imputer.get_X(self.TABLE, order=3)
        assert lags.shape == (8, 6)
        np.testing.assert_array_equal(lags[0], [0, 40, 1, 41, 2, 42])
        np.testing.assert_array_equal(lags[-1], [7, 47, 8, 48, 9, 49])
        np.testing.assert_array_equal(imputer.get_TS(lags), self.TABLE)
        np.testing.assert_array_equal(imputer.get_TS_old(lags), self.TABLE)
        np.testing.assert_array_equal(imputer.get_TS(lags, order=7), self.TABLE)

    @pytest.mark.parametrize("order, rows", [(1, 10), (10, 1)])
    def test_edge_orders(self, order, rows):
        imputer = PreMLImputer()
        lags = imputer.get_X(self.TABLE, order)
        assert lags.shape == (rows, 2 * order)
        np.testing.assert_array_equal(imputer.get_TS(lags), self.TABLE)

    def test_order_beyond_the_rows_gives_an_empty_matrix_and_records_the_shape(self):
        imputer = PreMLImputer()
        assert imputer.get_X(self.TABLE, 11).size == 0
        assert imputer.original_shape == (10, 2)

    def test_disagreeing_copies_average_and_nan_copies_differ_between_the_two_reconstructions(self):
        imputer = PreMLImputer()
        lags = imputer.get_X(self.TABLE[:5], 3)
        lags[[2, 1, 0], [0, 2, 4]] = [1, 2, 6]  # the three copies of step 2, variable 0
        lags[[2, 1, 0], [1, 3, 5]] = [10, 20, 60]
        np.testing.assert_array_equal(imputer.get_TS(lags)[2], [3, 30])
        lags[1, 2] = np.nan
        assert np.isnan(imputer.get_TS(lags)[2, 0])
        assert imputer.get_TS_old(lags)[2, 0] == 3.5

    def test_prefill_uses_the_last_chosen_candidate(self):
        holed = self.TABLE.copy()
        holed[4, 0] = np.nan
        imputer = PreMLImputer()
        imputer.default_options = [LinearImputer()]
        imputer.transform(holed)
        np.testing.assert_array_equal(imputer.get_X(holed, 2, is_imputed=True)[3], [3, 43, 4, 44])
