import re

import numpy as np
import pytest
from sklearn.ensemble import RandomForestRegressor
from sklearn.impute import SimpleImputer
from sklearn.linear_model import LinearRegression

from tessan_ts_libs.ombrel.imputers.fillomar import PredictiveImputer
from tessan_ts_libs.ombrel.imputers.interpolators import LinearImputer, PreMLImputer
from tessan_ts_libs.transforms import imputers as catalogue
from tessan_ts_libs.utils.messages.messages import Messages

_T = np.arange(120.0)
# Three columns tied to each other, so every column is predictable from the others.
_TRUTH = np.column_stack([np.sin(_T / 8), 2 * np.sin(_T / 8) + 1, np.sin(_T / 8) ** 2 - np.sin(_T / 8)])


def _model():
    return RandomForestRegressor(n_estimators=3, n_jobs=1, random_state=33)


@pytest.fixture
def holed():
    table = _TRUTH.copy()
    rng = np.random.default_rng(5)
    table[rng.random(table.shape) < 0.08] = np.nan
    return table


def _hidden_error(filled, holed):
    missing = np.isnan(holed)
    return np.abs(filled[missing] - _TRUTH[missing]).mean()


@pytest.mark.parametrize(
    "base_imputer, order",
    [
        pytest.param(SimpleImputer(), -1, id="plain"),
        pytest.param(PreMLImputer(), 5, id="lag-matrix"),
    ],
)
def test_models_beat_the_column_mean_by_far(base_imputer, order, holed):
    imputer = PredictiveImputer(order=order, base_imputer=base_imputer, base_model=_model())
    filled = imputer.fit(holed).transform(holed)
    known = ~np.isnan(holed)
    np.testing.assert_array_equal(filled[known], holed[known])
    assert _hidden_error(filled, holed) < 0.35 * _hidden_error(SimpleImputer().fit_transform(holed), holed)


def test_linear_columns_are_recovered_exactly_with_a_linear_model():
    table = np.column_stack([_T, 2 * _T + 1, 5 - _T])
    holed = table.copy()
    holed[[4, 50], 0], holed[[10], 1], holed[[90, 91], 2] = np.nan, np.nan, np.nan
    filled = PredictiveImputer(base_model=LinearRegression()).fit_transform(holed)
    np.testing.assert_allclose(filled, table, atol=1e-8)


def test_columns_are_visited_most_missing_first():
    table = _TRUTH[:20].copy()
    table[:2, 0], table[:5, 1] = np.nan, np.nan
    imputer = PredictiveImputer(base_model=_model()).fit(table)
    np.testing.assert_array_equal(imputer.most_by_nan, [1, 0, 2])
    table = _TRUTH[:20].copy()
    table[:3, 0], table[5:8, 1], table[0, 2] = np.nan, np.nan, np.nan
    np.testing.assert_array_equal(PredictiveImputer(base_model=_model()).fit(table).most_by_nan, [1, 0, 2])
    assert len(imputer.estimators_) == 3


def test_a_complete_table_comes_back_unchanged_and_the_callers_table_is_kept(holed):
    assert np.array_equal(PredictiveImputer(base_model=_model()).fit_transform(_TRUTH), _TRUTH)
    marked = np.where(np.isnan(holed), -999.0, holed)
    before = marked.copy()
    filled = PredictiveImputer(missing_values=-999, base_model=_model()).fit_transform(marked)
    np.testing.assert_array_equal(marked, before)
    assert not np.isnan(filled).any() and not (filled == -999).any()


def test_skip_fit_leaves_the_imputer_as_it_was(holed):
    imputer = PredictiveImputer(base_model=_model())
    assert imputer.fit(None, skip_fit=True) is imputer and not hasattr(imputer, "estimators_")
    imputer.fit(holed)
    models = imputer.estimators_
    imputer.fit(_TRUTH[::-1], skip_fit=True)
    assert imputer.estimators_ is models


def test_short_tables_over_lags():
    imputer = PredictiveImputer(order=5, base_imputer=LinearImputer(), base_model=_model())
    imputer.fit(_TRUTH[:30])
    short = _TRUTH[:4].copy()
    np.testing.assert_array_equal(imputer.transform(short), short)
    short[1, 1] = np.nan
    with pytest.raises(Exception, match=re.escape(Messages.get_message(message_id="TESSANTSLIBS0057E"))):
        imputer.transform(short)


@pytest.mark.parametrize(
    "make",
    [
        pytest.param(lambda: PredictiveImputer(order=5, base_imputer=PreMLImputer(), base_model=_model()), id="class"),
        pytest.param(lambda: catalogue.predictive(base_model=_model()), id="catalogue"),
    ],
)
@pytest.mark.parametrize(
    "rows, message",
    [
        pytest.param(3, "X has 3 rows, fewer than order=5", id="fewer-rows"),
        pytest.param(5, "X has 5 rows, too few for order=5: lag column 4 holds no known value", id="one-window"),
    ],
)
def test_fit_names_the_order_a_short_table_cannot_serve(make, rows, message):
    table = _TRUTH[:rows].copy()
    table[1, 1] = np.nan
    with pytest.raises(ValueError, match=re.escape(message)):
        make().fit(table)


def test_imputers_sharing_the_default_base_imputer_do_not_share_its_fit(holed):
    first, second = PredictiveImputer(base_model=_model()), PredictiveImputer(base_model=_model())
    assert first.base_imputer is second.base_imputer
    first.fit(holed)
    before = first.transform(holed)
    second.fit(holed + 100.0)
    np.testing.assert_array_equal(first.transform(holed), before)


@pytest.mark.parametrize("max_iter", [0, -1])
def test_max_iter_below_one_is_refused(max_iter, holed):
    with pytest.raises(ValueError, match=f"max_iter={max_iter} must be >= 1"):
        PredictiveImputer(max_iter=max_iter).fit(holed)


def test_transform_before_fit_and_of_none():
    from sklearn.exceptions import NotFittedError

    assert PredictiveImputer().transform(None) is None
    with pytest.raises(NotFittedError):
        PredictiveImputer().transform(_TRUTH)


def test_a_single_column_without_lags_is_refused_clearly_and_works_over_lags(holed):
    with pytest.raises(ValueError, match="at least two"):
        PredictiveImputer(base_model=_model()).fit(holed[:, :1])
    filled = PredictiveImputer(order=5, base_imputer=LinearImputer(), base_model=_model()).fit_transform(holed[:, :1])
    assert filled.shape == (len(holed), 1) and not np.isnan(filled).any()
