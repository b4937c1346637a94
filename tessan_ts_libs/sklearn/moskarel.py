"""Lag-window transformers that centre every window on its own mean and spread.

A window of one series is scaled by that window's own mean and population standard deviation,
and the value that follows it by the same two numbers, so a regressor learns the shape of the
recent past rather than its level; ``inverse_transform`` takes predictions back to the data's
scale. Windows without spread are centred to zero and may be replaced by small seeded noise.

Layouts: a series-block window table has, for m series and a look-back L, m blocks of L
columns, block j holding series j oldest value first; its targets have one column per series.
"""

import logging

import numpy as np
from numpy.random import default_rng
from sklearn.base import BaseEstimator
from sklearn.utils.validation import check_is_fitted

from tessan_ts_libs.sklearn._windows import cut_windows, future_values, lag_major, lag_windows
from tessan_ts_libs.utils._validation import as_table, check_int, check_int_at_least, check_real_at_least
from tessan_ts_libs.utils.messages.messages import catalogue_error

# The root logger on purpose, and never written to: the module's `logger` is part of its face.
logger = logging.getLogger()

_SEED_BOUND = 1e6


def _draw_seeds(rng, count):
    """One seed per series, drawn one at a time so both multi-series transformers draw alike."""
    return [rng.integers(_SEED_BOUND) for _ in range(count)]


def _check_lookback(value):
    if value is None:
        raise catalogue_error(ValueError, "TESSANTSLIBS0008E")
    return check_int(value, "lookback_window")


class WindowTransformerMTS(BaseEstimator):
    """Cuts a table of series into a series-block window table and next-step targets.

    With targets (column j of ``y`` for column j of ``X``) the rows kept are the time steps
    whose windows and next values are complete in every series. Without targets every row is
    kept and lags before the first row take the mean of their lag column.

    Parameters
    ----------
    lookback_window : int
        Values of one series per window, the current one included.
    prediction_horizon : int, default=1
        Must be 1 when targets are given.
    """

    def __init__(self, lookback_window=None, prediction_horizon=1):
        self.lookback_window = lookback_window
        self.prediction_horizon = prediction_horizon

    def fit(self, X: np.ndarray, y: np.ndarray = None):
        return self

    def transform(self, X, y=None):
        table = as_table(X)
        if table.shape[1] == 0:
            return None, None
        lookback = _check_lookback(self.lookback_window)
        if y is not None:
            y = as_table(y, "y")
            if y.shape[1] < table.shape[1]:
                raise ValueError(f"y has {y.shape[1]} columns but X has {table.shape[1]} series")
            y = y[:, : table.shape[1]]
        windows, targets = cut_windows(table, y, lookback, self.prediction_horizon)
        n_rows, n_series, width = windows.shape
        return windows.reshape(n_rows, n_series * width), targets

    def fit_transform(self, X, y=None):
        return self.fit(X).transform(X, y)

    def transform_feature_(self, X):
        """The lag table of one series: one row per step, oldest lag first."""
        return lag_major(lag_windows(as_table(X), _check_lookback(self.lookback_window)))

    def transform_target_(self, X):
        """The next ``prediction_horizon`` values of one series, one row per step."""
        horizon = check_int_at_least(self.prediction_horizon, "prediction_horizon", 1)
        return lag_major(future_values(as_table(X), horizon))


class StandardRowMeanCenterMTS(BaseEstimator):
    """Centres a series-block window table block by block, one row centring per series.

    ``fit`` makes one ``StandardRowMeanCenter`` per block, each seeded from ``random_state``;
    ``transform`` centres every row of a block by its own mean and spread and the block's
    target column with the same numbers; ``inverse_transform`` turns predictions (one column
    per series) back with the statistics of the rows last transformed. A refit draws the same
    seeds again and so repeats the first fit's results.

    Parameters
    ----------
    lookback_window : int
        Width of one block; None is refused.
    random_state : int, Generator or None, default=42
        Seed of the per-block seeds.
    """

    def __init__(self, lookback_window=None, random_state=42):
        self.lookback_window = lookback_window
        self.transformers = []
        _check_lookback(lookback_window)
        self.random_state = random_state
        self.rng = default_rng(random_state)

    def _series_count(self, table):
        lookback = check_int_at_least(_check_lookback(self.lookback_window), "lookback_window", 1)
        return table.shape[1] // lookback, lookback

    def __sklearn_is_fitted__(self):
        # One row-centring transformer per series block, drawn at fit; none before.
        return bool(self.transformers)

    def fit(self, X: np.ndarray, y: np.ndarray = None):
        n_series, _ = self._series_count(as_table(X))
        self.rng = default_rng(self.random_state)
        self.transformers = [StandardRowMeanCenter(random_state=seed) for seed in _draw_seeds(self.rng, n_series)]
        return self

    def transform(self, X, y=None):
        table = as_table(X, dtype=float)
        n_series, lookback = self._series_count(table)
        if n_series == 0:
            return None, None
        check_is_fitted(self)
        if n_series > len(self.transformers):
            raise ValueError(
                f"X holds {n_series} series blocks but the transformer was fitted for " f"{len(self.transformers)}"
            )
        targets = None if y is None else as_table(y, "y", dtype=float)
        if targets is not None and targets.shape[1] < n_series:
            raise ValueError(f"y has {targets.shape[1]} columns but X holds {n_series} series blocks")
        pairs = [
            transformer.fit_transform(
                X=table[:, i * lookback : (i + 1) * lookback], y=None if targets is None else targets[:, i : i + 1]
            )
            for i, transformer in enumerate(self.transformers[:n_series])
        ]
        centred = np.concatenate([inputs for inputs, _ in pairs], axis=1)
        if targets is None:
            return centred, None
        return centred, np.concatenate([target for _, target in pairs], axis=1)

    def fit_transform(self, X, y=None):
        return self.fit(X).transform(X, y)

    def inverse_transform(self, y):
        if self.transformers is None or not self.transformers:
            raise catalogue_error(ValueError, "TESSANTSLIBS0009E")
        if y is None:
            raise catalogue_error(ValueError, "TESSANTSLIBS0010E")
        predictions = as_table(y, "y")
        if predictions.shape[1] == 0:
            return None
        if predictions.shape[1] > len(self.transformers):
            raise ValueError(
                f"y has {predictions.shape[1]} columns but the transformer holds " f"{len(self.transformers)} series"
            )
        return np.concatenate(
            [self.transformers[i].inverse_transform(y=predictions[:, i]) for i in range(predictions.shape[1])], axis=1
        )


class StandardRowMeanCenter(BaseEstimator):
    """Scales every row by its own mean and population standard deviation.

    A row's targets are scaled with the same two numbers. A spread of exactly 0.0 counts as
    1.0; with ``add_noise`` the centred values of such rows (all zeros) are replaced by normal
    noise of standard deviation ``noise_var`` drawn from the transformer's own generator.

    Parameters
    ----------
    add_noise : bool, default=True
    noise_var : float, default=1e-5
        Standard deviation of the noise.
    random_state : int, Generator or None, default=42
        Seed of the generator, made once here and advanced by every draw.
    """

    def __init__(self, add_noise=True, noise_var=1e-5, random_state=42):
        self.add_noise = add_noise
        self.noise_var = noise_var
        self.random_state = random_state
        self.rng = default_rng(random_state)

    def fit(self, X, y=None):
        if self.add_noise:
            check_real_at_least(self.noise_var, "noise_var", 0.0)
        table = as_table(X, dtype=float, one_column=False)
        self.X_mu = np.mean(table, axis=1).reshape(-1, 1)
        self.X_std = np.std(table, axis=1).reshape(-1, 1)
        self.zero_std_idx = np.where(self.X_std == 0.0)[0]
        self.X_std[self.zero_std_idx] = 1.0
        return self

    def transform(self, X, y=None):
        check_is_fitted(self, "X_mu")
        table = self._check_rows(X, "X")
        centred = np.divide(table - self.X_mu, self.X_std)
        if self.add_noise and len(self.zero_std_idx):
            centred[self.zero_std_idx] = self.rng.normal(
                0, self.noise_var, size=(len(self.zero_std_idx), table.shape[1])
            )
        if y is None:
            return centred, None
        return centred, np.divide(self._check_rows(y, "y") - self.X_mu, self.X_std)

    def fit_transform(self, X, y=None):
        return self.fit(X).transform(X, y)

    def inverse_transform(self, y):
        check_is_fitted(self, "X_std")
        values = np.asarray(y, dtype=float).reshape(-1, 1)
        if len(self.X_std) not in (1, len(values)):
            raise ValueError(
                f"y holds {len(values)} values but the transformer was fitted on " f"{len(self.X_std)} rows"
            )
        return values * self.X_std + self.X_mu

    def _check_rows(self, values, name):
        table = as_table(values, name, dtype=float, one_column=False)
        if len(table) != len(self.X_mu):
            raise ValueError(f"{name} has {len(table)} rows but the transformer was fitted on {len(self.X_mu)}")
        return table


class WindowStandardRowMeanCenterUTS(BaseEstimator):
    """Cuts one series into lag windows (and next values) and centres every window row.

    Row t holds x[t-L+1] .. x[t] scaled by that window's mean and spread; with targets its
    target is y[t+1] scaled the same way, and only rows with complete windows and targets are
    kept. Without targets every row is kept and lags before the first row take the mean of
    their lag column. ``inverse_transform`` uses the statistics of the latest ``transform``.

    Parameters
    ----------
    lookback_window : int, default=10
    prediction_horizon : int, default=1
        Must be 1 when targets are given.
    random_state : int, Generator or None, default=42
        Seed of the row centring's noise, taken once here.
    """

    def __init__(self, lookback_window=10, prediction_horizon=1, random_state=42):
        self.lookback_window = lookback_window
        self.prediction_horizon = prediction_horizon
        self.random_state = random_state
        self.row_transformer = StandardRowMeanCenter(random_state=random_state)

    def fit(self, X: np.ndarray, y: np.ndarray = None):
        return self

    def transform(self, X, y=None):
        lookback = check_int(self.lookback_window, "lookback_window")
        if y is not None:
            y = as_table(y, "y")
            if y.shape[1] != 1:
                raise ValueError(f"y must hold one target series, got {y.shape[1]} columns")
        windows, targets = cut_windows(X, y, lookback, self.prediction_horizon)
        return self._centre(lag_major(windows), targets)

    def fit_transform(self, X, y=None):
        return self.fit(X).transform(X, y)

    def inverse_transform(self, y):
        return self.row_transformer.inverse_transform(y=y)

    def transform_(self, X):
        """The lag table of ``X``, neither dropped, filled nor centred."""
        return lag_major(lag_windows(as_table(X), check_int(self.lookback_window, "lookback_window")))

    def transform_target_(self, X):
        """The next ``prediction_horizon`` values of ``X``, one row per step."""
        horizon = check_int_at_least(self.prediction_horizon, "prediction_horizon", 1)
        return lag_major(future_values(as_table(X), horizon))

    def _centre(self, windows, targets):
        centred, centred_targets = self.row_transformer.fit_transform(X=windows, y=targets)
        return centred, centred_targets


class WindowStandardRowMeanCenterMTS(BaseEstimator):
    """Windows and centres every column of a table with its own ``WindowStandardRowMeanCenterUTS``.

    The result is a series-block window table (and one target column per series), each block
    row centred by its own statistics; it equals ``WindowTransformerMTS`` followed by
    ``StandardRowMeanCenterMTS`` with the same look-back and seed, noise included. Each ``fit``
    draws new per-series seeds from the generator made at construction.

    Parameters
    ----------
    lookback_window : int, default=10
    prediction_horizon : int, default=1
        Must be 1 when targets are given.
    random_state : int, Generator or None, default=42
    """

    def __init__(self, lookback_window=10, prediction_horizon=1, random_state=42):
        self.lookback_window = lookback_window
        self.prediction_horizon = prediction_horizon
        self.row_transformers = None
        self.random_state = random_state
        self.rng = default_rng(random_state)

    def __sklearn_is_fitted__(self):
        return self.row_transformers is not None

    def fit(self, X: np.ndarray, y: np.ndarray = None):
        seeds = _draw_seeds(self.rng, as_table(X).shape[1])
        self.row_transformers = [
            WindowStandardRowMeanCenterUTS(
                lookback_window=self.lookback_window, prediction_horizon=self.prediction_horizon, random_state=seed
            )
            for seed in seeds
        ]
        return self

    def transform(self, X, y=None):
        check_is_fitted(self, msg="row_transformers is None: call fit before transform")
        table = as_table(X)
        n_series = table.shape[1]
        if n_series == 0:
            return None, None
        self._check_series_count(n_series, "X")
        if y is not None:
            y = as_table(y, "y")
            if y.shape[1] < n_series:
                raise ValueError(f"y has {y.shape[1]} columns but X has {n_series} series")
            y = y[:, :n_series]
        first = self.row_transformers[0]
        windows, targets = cut_windows(
            table, y, check_int(first.lookback_window, "lookback_window"), first.prediction_horizon
        )
        # One row mask for all series (inside cut_windows), then each series centred by its own object.
        pairs = [
            self.row_transformers[i]._centre(windows[:, i, :], None if targets is None else targets[:, i : i + 1])
            for i in range(n_series)
        ]
        centred = np.concatenate([inputs for inputs, _ in pairs], axis=1)
        if targets is None:
            return centred, None
        return centred, np.concatenate([target for _, target in pairs], axis=1)

    def fit_transform(self, X, y=None):
        return self.fit(X).transform(X, y)

    def inverse_transform(self, y):
        check_is_fitted(self, msg="row_transformers is None: call fit before inverse_transform")
        if y is None:
            print("ERROR: y is None")
            return None
        predictions = as_table(y, "y")
        self._check_series_count(predictions.shape[1], "y")
        return np.concatenate(
            [self.row_transformers[i].inverse_transform(y=predictions[:, i]) for i in range(predictions.shape[1])],
            axis=1,
        )

    def _check_series_count(self, count, name):
        if count > len(self.row_transformers):
            raise ValueError(
                f"{name} has {count} series but the transformer was fitted on " f"{len(self.row_transformers)}"
            )
