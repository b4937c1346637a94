"""Transformers that cut training windows at randomly drawn positions."""

from multiprocessing import cpu_count

import numpy as np
from sklearn.utils import check_random_state
from sklearn.utils.validation import check_array

from tessan_ts_libs.utils._workers import worker_count
from tessan_ts_libs.utils.messages.messages import catalogue_error

from ._window_features import extract_features
from ._windowing import TimeTensorTransformer, cut_targets, cut_windows, layout_targets


def _window_count(n_intervals, n_rows):
    """The number of windows to draw from ``n_rows`` rows by the rule ``n_intervals``."""
    if isinstance(n_intervals, str) and n_intervals == "sqrt":
        raw = int(np.sqrt(n_rows))
    elif isinstance(n_intervals, str) and n_intervals == "log":
        raw = int(np.log(n_rows))
    elif isinstance(n_intervals, (float, np.floating)) and 0 < n_intervals <= 1:
        raw = int(n_rows * n_intervals)
    else:
        raise catalogue_error(ValueError, "TESSANTSLIBS0034E", n_intervals)
    return np.maximum(1, raw)


class RandomTimeTensorTransformer(TimeTensorTransformer):
    """Cuts windows at a random sorted sample of positions in ``transform``, at all in prediction.

    Parameters:
        feature_col_index (sequence of int): columns that form each window.
        target_col_index (sequence of int): columns that give the targets.
        lookback_win (int): rows per window.
        pred_win (int): rows of the horizon.
        n_intervals ("sqrt", "log" or float in (0, 1]): how many windows to draw.
        random_state (None, int or RandomState): seed of the draw.
    """

    def __init__(
        self, feature_col_index, target_col_index, lookback_win=1, pred_win=1, n_intervals="sqrt", random_state=None
    ):
        super().__init__(
            feature_col_index=feature_col_index,
            target_col_index=target_col_index,
            lookback_win=lookback_win,
            pred_win=pred_win,
        )
        self.n_intervals = n_intervals
        self.random_state = random_state

    def predict_transform(self, X, y=None):
        """Returns every window and its targets, as the windowing base does."""
        return TimeTensorTransformer.transform(self, X, y)

    def transform(self, X, y=None):
        """Returns the windows and targets at a random sample of positions, in row order."""
        X = self._validated(X)
        n_rows = X.shape[0]
        if not self.lookback_win > 0:
            raise catalogue_error(Exception, "TESSANTSLIBS0033E", self.lookback_win)
        count = _window_count(self.n_intervals, n_rows)
        generator = check_random_state(self.random_state)
        positions = generator.randint(self.lookback_win, n_rows - self.pred_win + 1, size=count)
        positions.sort()
        windows = cut_windows(X[:, self.feature_col_index], self.lookback_win, positions)
        targets = cut_targets(X[:, self.target_col_index], self.pred_win, positions)
        return windows, targets


class RandomTimeSeriesFeatures(RandomTimeTensorTransformer):
    """Features drawn at random from the registry, over randomly drawn training windows.

    The feature set is drawn at the first ``fit`` and kept; ``transform`` summarises a random
    sample of windows, ``predict_transform`` every window.

    Parameters:
        feature_col_index (sequence of int): columns that are windowed and summarised.
        target_col_index (sequence of int): columns that give the targets.
        lookback_win (int): rows per window, at least 4 for ``transform``.
        pred_win (int): rows of the horizon, at least 1 for ``transform``.
        n_intervals ("sqrt", "log" or float in (0, 1]): how many training windows to draw.
        random_state (None, int or RandomState): seed of the window draw.
        n_random_features (int): how many registry names to draw.
        baseline_feature (str or None): a registry feature always added to the drawn ones.
        n_jobs (int): parallel workers; any value below 1 means 1.
    """

    def __init__(
        self,
        feature_col_index,
        target_col_index,
        lookback_win=1,
        pred_win=1,
        n_intervals="sqrt",
        random_state=None,
        n_random_features=3,
        baseline_feature="identity",
        n_jobs=cpu_count() - 1,
    ):
        super().__init__(
            feature_col_index=feature_col_index,
            target_col_index=target_col_index,
            lookback_win=lookback_win,
            pred_win=pred_win,
            n_intervals=n_intervals,
            random_state=random_state,
        )
        self.n_jobs = worker_count(n_jobs)
        self.lookback_win_min = 3
        self.pred_win_min = 0
        self._input_data_dim = (None, len(feature_col_index))
        self.n_random_features = n_random_features
        self.baseline_feature = baseline_feature
        self.func_list = None
        self.pd_func_list = None

    def _init_features_bundle(self):
        if self.func_list or self.pd_func_list:
            return
        from tessan_ts_libs.ombrel.transformers.feature_engineering.timeseries.tabrino import get_random_featureset

        pd_func_list, func_list = get_random_featureset(self.n_random_features)
        if self.baseline_feature:
            if func_list:
                if self.baseline_feature not in func_list:
                    func_list.append(self.baseline_feature)
            else:
                func_list = [self.baseline_feature]
        if func_list is None and pd_func_list is None:
            raise ValueError(
                f"n_random_features={self.n_random_features} with baseline_feature="
                f"{self.baseline_feature!r} leaves no feature to compute"
            )
        self.pd_func_list, self.func_list = pd_func_list, func_list

    def fit(self, X, y=None):
        """Records the number of columns and draws the feature set once; returns the object."""
        self._check_meta_data(X.shape)
        X = check_array(X, accept_sparse=True)
        self.n_features_ = X.shape[1]
        self._init_features_bundle()
        return self

    def _transform(self, X, y=None, mode="train"):
        self._check_window_params()
        if mode == "train":
            windows, targets = RandomTimeTensorTransformer.transform(self, X)
        elif mode == "predict":
            windows, targets = RandomTimeTensorTransformer.predict_transform(self, X)
        else:
            raise Exception("Not Supported...")
        table = extract_features(self, windows, self.func_list, self.pd_func_list)
        return table, layout_targets(targets, self.pred_win, len(self.target_col_index))

    def transform(self, X, y=None):
        """Returns (feature table, targets) for a random sample of windows."""
        return self._transform(X, y, "train")

    def predict_transform(self, X, y=None):
        """Returns (feature table, targets) for every window."""
        return self._transform(X, y, "predict")
