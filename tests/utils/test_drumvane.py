import re

import numpy as np
import pandas as pd
import pytest
from sklearn.ensemble import RandomForestRegressor
from sklearn.pipeline import Pipeline
from sklearn.preprocessing import StandardScaler

from tessan_ts_libs.ombrel.imputers.fillomar import PredictiveImputer
from tessan_ts_libs.ombrel.imputers.interpolators import LinearImputer, PreMLImputer
from tessan_ts_libs.transforms import imputers as catalogue
from tessan_ts_libs.utils.drumvane import best_imputer_search_required, get_skip_imputer_params, search_best_imputer
from tessan_ts_libs.utils.messages.messages import Messages

NAN = np.nan


class Recorder:
    """A candidate that fills with a constant and remembers the row counts it was given."""

    def __init__(self, value=0.0):
        self.value, self.rows = value, []

    def fit_transform(self, X):
        self.rows.append(len(X))
        return np.where(np.isnan(X), self.value, X)


def _too_many_missing(column):
    return re.escape(Messages.get_message(str(column), message_id="TESSANTSLIBS0060E"))


@pytest.mark.parametrize(
    "X, marker, threshold, expected",
    [
        pytest.param(None, NAN, 0.5, False, id="none"),
        pytest.param(np.ones((3, 2)), NAN, 0.0, False, id="complete"),
        pytest.param(np.array([[1.0, -999.0], [2.0, 3.0]]), NAN, 0.0, False, id="marker-cells-with-nan-marker"),
        pytest.param(np.array([[1.0, NAN], [2.0, 3.0], [3.0, NAN]]), NAN, 0.7, True, id="within"),
        pytest.param(np.array([[NAN], [1.0]]), NAN, 0.5, True, id="share-equal-to-threshold"),
        pytest.param(np.array([[NAN, -999.0], [1.0, 2.0]]), -999.0, 0.5, True, id="marker-ignores-nan"),
    ],
)
def test_search_required(X, marker, threshold, expected):
    assert best_imputer_search_required(X, marker, threshold) is expected


def test_search_refuses_a_table_of_more_than_two_dimensions_as_every_table_check_does():
    with pytest.raises(ValueError, match=re.escape("X must be one- or two-dimensional, got shape (2, 2, 2)")):
        best_imputer_search_required(np.ones((2, 2, 2)), NAN, 0.5)


@pytest.mark.parametrize(
    "X, threshold, printed, column",
    [
        pytest.param(np.array([[1.0, NAN], [2.0, 3.0], [3.0, NAN]]), 0.5, f"1 {2 / 3}", 2, id="second-column"),
        pytest.param(np.array([[NAN], [1.0]]), 0.49, "0 0.5", 1, id="just-above"),
        pytest.param(np.array([[NAN, NAN], [1.0, NAN]]), 0.4, "0 0.5", 1, id="first-offender-only"),
    ],
)
def test_a_column_beyond_the_threshold_is_printed_and_refused(X, threshold, printed, column, capsys):
    with pytest.raises(Exception, match=_too_many_missing(column)):
        best_imputer_search_required(X, NAN, threshold)
    assert capsys.readouterr().out == printed + "\n"


def test_an_empty_candidate_list_is_refused_before_the_table_is_looked_at():
    with pytest.raises(Exception, match=re.escape(Messages.get_message(message_id="TESSANTSLIBS0061E"))):
        search_best_imputer("not a table", [], 0.5, NAN)
    with pytest.raises(TypeError):
        search_best_imputer(np.ones((2, 2)), None, 0.5, NAN)


@pytest.mark.parametrize(
    "X, candidates, expected",
    [
        pytest.param(np.ones((4, 2)), 3, 2, id="complete-takes-the-last"),
        pytest.param(None, 2, 1, id="none-takes-the-last"),
        pytest.param(np.array([[1.0], [NAN], [3.0]]), 1, 0, id="single-candidate"),
    ],
)
def test_nothing_is_scored_without_gaps_or_with_one_candidate(X, candidates, expected):
    recorders = [Recorder() for _ in range(candidates)]
    assert search_best_imputer(X, recorders, 0.5, NAN) == (recorders[expected], 0.0, [(recorders[expected], 0.0)])
    assert not any(recorder.rows for recorder in recorders)


def test_linear_wins_on_a_linear_ramp_with_holes():
    ramp = np.column_stack([np.arange(60.0), 5.0 - 0.5 * np.arange(60.0)])
    holed = ramp.copy()
    holed[[4, 5, 17, 33, 50], 0] = NAN
    holed[[9, 40, 41], 1] = NAN
    toolkit = catalogue.TessanTSImputer.get_default_imputer_list()[3:]
    # A small forest of its own: the class's shared default model stays as it is.
    toolkit[6].set_params(base_model=RandomForestRegressor(n_estimators=3, n_jobs=1, random_state=33))
    # Akima is exact on a ramp too, so ties are settled by putting linear first.
    linear = next(imputer for imputer in toolkit if type(imputer).__name__ == "linear")
    candidates = [linear] + [imputer for imputer in toolkit if imputer is not linear]
    best, score, scores = search_best_imputer(holed, candidates, 0.5, NAN)
    assert best is linear and score == 0.0
    assert [pair[0] for pair in scores] == candidates
    # Akima is exact on a ramp; the low-rank reconstructions are exact too, up to rounding that
    # depends on the processor's BLAS kernels.
    exact_on_a_ramp = ("linear", "akima", "pca", "kernel_pca", "truncated_svd", "incremental_pca")
    assert all(
        candidate_score > 0 for candidate, candidate_score in scores if type(candidate).__name__ not in exact_on_a_ramp
    )
    assert np.isnan(holed).sum() == 8  # the caller's table keeps its gaps


def test_any_marker_works_and_the_callers_table_keeps_it():
    table = np.array([[1.0], [-999.0], [3.0], [4.0], [5.0], [-999.0], [7.0]])
    best, score, _ = search_best_imputer(
        table, [Recorder(value=100.0), LinearImputer(missing_values=-999.0)], 0.5, -999.0
    )
    assert isinstance(best, LinearImputer) and score == 0.0
    assert (table == -999.0).sum() == 2


@pytest.mark.parametrize("rows, scored", [(3000, 3000), (3001, 3000), (3500, 3000)])
def test_long_tables_are_scored_on_their_last_3000_rows(rows, scored):
    table = np.arange(float(rows)).reshape(-1, 1)
    table[-2, 0] = NAN
    first, second = Recorder(), Recorder()
    search_best_imputer(table, [first, second], 0.5, NAN)
    assert second.rows[0] == scored and first.rows == [scored, rows]


def test_skip_parameters_go_to_imputer_steps_whose_fit_takes_fit_parameters():
    pipeline = Pipeline(
        [
            ("scale", StandardScaler()),
            ("a_imputer", PreMLImputer()),
            ("plain", PreMLImputer()),
            ("scaler_imputer", StandardScaler()),
            ("model_imputer", PredictiveImputer()),
        ]
    )
    assert get_skip_imputer_params(pipeline) == {"a_imputer__skip_fit": True, "model_imputer__skip_fit": True}
    assert get_skip_imputer_params(None) == {} and get_skip_imputer_params(PreMLImputer()) == {}


def test_a_pipeline_fitted_with_skip_parameters_keeps_its_prepared_imputer():
    imputer = PreMLImputer()
    imputer.default_options = [LinearImputer()]
    pipeline = Pipeline([("pre_imputer", imputer)])
    pipeline.fit(np.ones((3, 1)), **get_skip_imputer_params(pipeline))
    assert len(imputer.default_options) == 1


@pytest.mark.parametrize(
    "as_input",
    [
        pytest.param(pd.DataFrame, id="data-frame"),
        pytest.param(lambda table: table[:, 0], id="one-dimensional"),
    ],
)
def test_data_frames_and_single_series_are_searched_like_arrays(as_input):
    table = np.array([[1.0], [NAN], [3.0], [4.0], [5.0], [NAN], [7.0]])
    assert best_imputer_search_required(as_input(table), NAN, 0.5) is True
    with pytest.raises(Exception, match=_too_many_missing(1)):
        best_imputer_search_required(as_input(table), NAN, 0.2)
    best, score, _ = search_best_imputer(as_input(table), [Recorder(value=100.0), LinearImputer()], 0.5, NAN)
    assert isinstance(best, LinearImputer) and score == 0.0


def test_a_table_of_more_than_two_dimensions_is_refused_clearly():
    with pytest.raises(ValueError, match="two-dimensional"):
        best_imputer_search_required(np.full((2, 2, 2), NAN), NAN, 0.5)
