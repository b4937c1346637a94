"""Evaluation helpers: train/test splits, error metrics and engine initial sample sizes."""

import logging
import math

import numpy as np

# Unused here, but loading the module is meant to need pandas.
import pandas as pd  # noqa: F401
from sklearn.metrics import mean_absolute_error, mean_squared_error, r2_score
from sklearn.model_selection import TimeSeriesSplit, train_test_split

from tessan_ts_libs.utils._validation import as_table

logger = logging.getLogger(__name__)
logger.setLevel("WARNING")

_NO_SEASONS_MSG = "Cannot find seasons"
_BATS_MINIMUM = 8
_BATS_BASE = 1000
_BATS_CEILING = 2200
_SIZE_CAP = 300000
_ARIMA_LAST_TRIAL = 4
_EXACT_TOLERANCE = 1e-12


def _flat(values):
    return np.array(values).ravel()


class ZephcastUtils:
    """Class-level helpers to split histories, score forecasts and size engine models."""

    debug = False

    @classmethod
    def ts_train_test_split(cls, X, y, ts_icol_loc=-1, test_size=0.2, random_state=None):
        # The split is made of X against itself: the targets are the same rows as the data.
        X_train, X_test, y_train, y_test = train_test_split(
            X, X, test_size=test_size, random_state=random_state, shuffle=False
        )
        if ts_icol_loc == -1:
            first = len(X_train)
            test_points = [[first + offset] for offset in range(len(X_test))]
        else:
            ts_col = ts_icol_loc[0]
            test_points = [[value] for value in as_table(X_test)[:, ts_col]]
            y_test = np.delete(y_test, ts_col, axis=1)
        return X_train, test_points, y_train, y_test

    @classmethod
    def mean_absolute_percentage_error(cls, y_true, y_pred):
        try:
            y_true = _flat(y_true)
            y_pred = _flat(y_pred)
            if len(y_true) != len(y_pred):
                raise ValueError("inputs of different lengths")
            with np.errstate(divide="ignore", invalid="ignore"):
                return np.mean(np.abs((y_true - y_pred) / y_true)) * 100
        except Exception:
            logger.debug("== Error in computing mean_absolute_percentage_error")
            return None

    @classmethod
    def adjusted_smape(cls, y_true, y_pred):
        """SMAPE"""
        y_true = _flat(y_true)
        y_pred = _flat(y_pred)
        if len(y_true) != len(y_pred):
            logger.error("adjusted_smape computation error")
            logger.error("Size of Ground Truth and Predicted Values do not match!, returning None.")
            return None
        numerator = 2.0 * np.abs(y_true - y_pred)
        denominator = np.abs(y_true) + np.abs(y_pred)
        # Both values zero is a perfect forecast, not an undefined one.
        denominator = np.where(denominator < 1e-12, 1.0, denominator)
        with np.errstate(divide="ignore", invalid="ignore"):
            scores = np.asarray(numerator / denominator, dtype=np.float64)
        return np.nanmean(scores) * 100.0

    @classmethod
    def smape(cls, y_true, y_pred):
        try:
            y_true = _flat(y_true)
            y_pred = _flat(y_pred)
            with np.errstate(divide="ignore", invalid="ignore"):
                ratios = np.abs(y_true - y_pred) / (np.abs(y_true) + np.abs(y_pred))
            return np.mean(ratios) * 2 * 100
        except Exception:
            logger.debug("== Error in computing smape")
            return None

    @classmethod
    def ts_train_test_splits(cls, X, y=None, ts_icol_loc=-1, n_splits=2):
        if y is None:
            y = X
        train_rows, train_targets, test_points, test_targets = [], [], [], []
        for train_index, test_index in TimeSeriesSplit(n_splits=n_splits).split(X):
            if cls.debug:
                report = " ".join(["TRAIN:", str(train_index), "TEST:", str(np.ravel(test_index))])
                print(report)
                logger.debug(report)
            train_slice = slice(train_index[0], train_index[-1] + 1)
            test_slice = slice(test_index[0], test_index[-1] + 1)
            if ts_icol_loc == -1:
                fold_points = [[position] for position in test_index]
                fold_targets = y[test_slice]
            else:
                ts_col = ts_icol_loc[0]
                fold_points = [[value] for value in as_table(X[test_slice])[:, ts_col]]
                fold_targets = np.delete(y[test_slice], ts_col, axis=1).tolist()
            test_targets.append(fold_targets)
            train_rows.append(X[train_slice])
            train_targets.append(y[train_slice])
            test_points.append(fold_points)
        return train_rows, test_points, train_targets, test_targets

    @classmethod
    def compute_metrics(cls, y_true, y_pred, verbose=False):
        """Scores predictions against the ground truth.

        y_true, y_pred: a list of real numbers.
        Returns mae, mse, r2, smape.
        """
        failed = (None, None, None, None)
        if y_pred is None or y_true is None:
            logger.warning("== Error in computing metrics, y_pred or y_true is None")
            return failed
        y_true = _flat(y_true)
        y_pred = _flat(y_pred)
        if y_true.shape != y_pred.shape:
            logger.warning("== Error in computing metrics, y_pred and y_true are not in the same dimension")
            return failed
        known = ~np.isnan(y_true)
        y_true, y_pred = y_true[known], y_pred[known]
        known = ~np.isnan(y_pred)
        y_true, y_pred = y_true[known], y_pred[known]
        try:
            mae = mean_absolute_error(y_true, y_pred)
            mse = mean_squared_error(y_true, y_pred)
            r2 = r2_score(y_true, y_pred)
            # r2_score is undefined for a constant truth; an exact forecast still scores 1.
            if np.max(np.abs(y_pred - y_true)) < _EXACT_TOLERANCE:
                r2 = 1.0
            smape = ZephcastUtils.adjusted_smape(y_true, y_pred)
        except Exception as err:
            print("== Error in computing metrics: ", err)
            return failed
        if verbose:
            print("\n=== Evaluation metrics:")
            for label, value in (("MAE", mae), ("MSE", mse), ("R2", r2), ("SMAPE", smape)):
                print(" " + format(label, "20") + " : " + format(value, "10.2f"))
        return mae, mse, r2, smape

    @classmethod
    def get_bats_init_samples(cls, num_data_samples, all_seasson_lens):
        n = num_data_samples
        base = _BATS_BASE
        # An empty season list carries no more information than none.
        if all_seasson_lens is None or len(all_seasson_lens) == 0:
            return n if n <= base else base
        all_seasson_lens.sort()
        if len(all_seasson_lens) < 2:
            base = _BATS_CEILING
        if n <= base:
            return n
        longest = all_seasson_lens[-1]
        doubled = int(2 * longest)
        season_part = doubled if doubled < n else longest
        growth_limit = base + int(n / np.log(n))
        limit = growth_limit if growth_limit < n else n
        m = limit if limit < season_part else season_part
        size = base if base > m else m
        if len(all_seasson_lens) > 1 and n > _BATS_CEILING and size > _BATS_CEILING:
            size = _BATS_CEILING
        return _SIZE_CAP if _SIZE_CAP < size else size

    @classmethod
    def get_init_samples(cls, X, zc_context=None, init_perc=0.25, upper_limit=300, lower_limit=10):
        count = len(X)
        period, lengths = cls.get_regular_season_periodicity(X=X, zc_context=zc_context)
        bats = cls.get_bats_init_samples(count, lengths)
        if bats < _BATS_MINIMUM:
            bats = _BATS_MINIMUM
        if period != -1:
            doubled = math.ceil(2 * int(period))
            window = lower_limit if lower_limit > doubled else doubled
        else:
            window = int(count * init_perc)
            if lower_limit > window:
                window = lower_limit
            if window > upper_limit:
                window = upper_limit
        return window, int(window / 2), bats, period

    @classmethod
    def get_regular_season_periodicity(cls, X, zc_context=None, sub_season_percent_delta=0.0, max_num_seasons=2):
        period = -1
        lengths = None
        # Season detection is advisory: any failure means "no season", never an error.
        try:
            if zc_context is None:
                import tessan_ts_libs.deps.chronel as zc_context
            selector = zc_context.forecasters.season_selector(sub_season_percent_delta)
            lengths = selector.get_multi_season_length(max_num_seasons, X)
            lengths.sort()
            period = lengths[-1]
        except Exception:
            logger.warning(_NO_SEASONS_MSG)
        return period, lengths

    @classmethod
    def get_arima_init_size(cls, trial_ind, data_len):
        cap = _SIZE_CAP if _SIZE_CAP < data_len else data_len
        if trial_ind == _ARIMA_LAST_TRIAL:
            return -1
        return cap - int(trial_ind * cap / 4)
