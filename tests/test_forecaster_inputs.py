"""Forecasters refuse tables they cannot use with errors that name the argument and the column."""

import numpy as np
import pandas as pd
import pytest

from tessan_ts_libs.ombrel.estimators.time_series.models.Daravin import Daravin
from tessan_ts_libs.ombrel.estimators.time_series.models.ostrevo import FlattenAutoEnsembler
from tessan_ts_libs.ombrel.estimators.time_series.models.Tavimor import Tavimor
from tessan_ts_libs.zephcast.prevolan import ZephcastForecaster

N = 40
FRAME = pd.DataFrame(
    {
        "when": pd.date_range("2020-01-01", periods=N, freq="D"),
        "v": 5 + np.sin(np.arange(N) / 3),
        "w": 2 + np.cos(np.arange(N) / 5),
    }
)
DATES = r"X column 'when' \(position 0\) holds datetime64\[ns\] values: the forecasters take numbers"


def _ensembler(features, targets):
    return FlattenAutoEnsembler(
        features, targets, 3, 1, n_leaders_for_ensemble=2, n_estimators_for_pred_interval=2, n_jobs=1
    )


@pytest.mark.parametrize(
    "call, error, message",
    [
        pytest.param(lambda: Tavimor(lookback_win=3).fit(FRAME["when"]), TypeError, "X holds datetime64", id="tavimor"),
        pytest.param(lambda: Daravin([0, 1], n_jobs=1, lookback_win=3).fit(FRAME), TypeError, DATES, id="daravin"),
        pytest.param(lambda: ZephcastForecaster(ts_icol_loc=[0]).fit(FRAME, None), TypeError, DATES, id="zephcast"),
        pytest.param(lambda: _ensembler([1], [1]).fit(FRAME), TypeError, DATES, id="ensembler"),
        pytest.param(
            lambda: Daravin([1, 3], n_jobs=1, lookback_win=3).fit(FRAME[["v", "w"]]),
            ValueError,
            r"target_columns=\[1, 3\] names column 3, but the table has 2 columns",
            id="daravin-target",
        ),
        pytest.param(
            lambda: Daravin([1], n_jobs=1, lookback_win=3).fit(FRAME[["v", "w"]]).predict(FRAME[["v"]]),
            ValueError,
            r"target_columns=\[1\] names column 1, but the table has 1 column$",
            id="daravin-target-new-rows",
        ),
        pytest.param(
            lambda: _ensembler([0], [3]).fit(FRAME[["v"]]),
            ValueError,
            r"target_columns=\[3\] names column 3, but the table has 1 column$",
            id="ensembler-target",
        ),
        pytest.param(
            lambda: _ensembler([2], [0]).fit(FRAME[["v"]]),
            ValueError,
            r"feature_columns=\[2\] names column 2",
            id="ensembler-feature",
        ),
    ],
)
def test_unusable_columns_are_named(call, error, message):
    with pytest.raises(error, match=message):
        call()


def test_a_date_column_that_is_no_target_is_left_alone():
    both = Daravin([1], n_jobs=1, lookback_win=3).fit(FRAME)
    values = Daravin([0], n_jobs=1, lookback_win=3).fit(FRAME[["v"]])
    np.testing.assert_array_equal(both.predict(), values.predict())
