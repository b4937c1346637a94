"""Saving, loading and inspecting fitted pipelines, and scoring rolling forecasts."""

import contextlib
import errno
import gzip
import logging
import os
import pickle
import stat
import uuid

import numpy as np

# Unused here, but loading the module is meant to need pandas.
import pandas as pd  # noqa: F401
from sklearn.pipeline import Pipeline as sklearnPipeline

from tessan_ts_libs.sklearn.conduvex import TessanTSPipeline
from tessan_ts_libs.utils.messages.messages import Messages, catalogue_error, catalogue_message  # noqa: F401
from tessan_ts_libs.zephcast.kelsomar import ZephcastUtils

logger = logging.getLogger(__name__)
logger.setLevel("WARNING")

_AVERAGE = "average"
_ORIGINAL = "original"


def _write_atomically(obj, file_path):
    """Pickles ``obj`` into a gzip file that replaces ``file_path`` only once complete."""
    target = os.path.realpath(file_path)
    # A rename would replace even a file its owner made read-only.
    if os.path.exists(target) and not os.access(target, os.W_OK):
        raise PermissionError(errno.EACCES, os.strerror(errno.EACCES), target)
    folder, base = os.path.split(target)
    tmp_path = os.path.join(folder, ".%s.%s.tmp" % (base, uuid.uuid4().hex))
    fd = os.open(tmp_path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o666)
    try:
        with os.fdopen(fd, "wb") as raw:
            with gzip.GzipFile(filename=target, mode="wb", fileobj=raw) as stream:
                pickle.dump(obj, stream, protocol=pickle.HIGHEST_PROTOCOL)
            raw.flush()
            os.fsync(raw.fileno())
        if os.path.isfile(target):
            os.chmod(tmp_path, stat.S_IMODE(os.stat(target).st_mode))
        os.replace(tmp_path, target)
    except BaseException:
        with contextlib.suppress(OSError):
            os.unlink(tmp_path)
        raise


def _fail_loading(message_id, file_path):
    text = catalogue_message(message_id, file_path)
    logger.error(text)
    raise Exception(text)


class Score:
    """Class-level operations on fitted pipelines: look-ups, persistence, prediction types."""

    PREDICT_SLIDING_WINDOW = "sliding_window"
    PREDICT_FORECAST = "forecast"

    @classmethod
    def get_estimator(cls, pipeline_obj):
        """The forecasting estimator: the last step of a plain scikit-learn pipeline, else the object."""
        if isinstance(pipeline_obj, sklearnPipeline) and not isinstance(pipeline_obj, TessanTSPipeline):
            return pipeline_obj[-1]
        return pipeline_obj

    @classmethod
    def get_lookback_win(cls, pipeline_obj):
        """How many past rows the (last-step) estimator needs: its ``lookback_win`` or ``lookback_window``."""
        if isinstance(pipeline_obj, sklearnPipeline):
            pipeline_obj = pipeline_obj[-1]
        # A look-back property that cannot be read counts as absent.
        try:
            return pipeline_obj.lookback_win
        except Exception:
            return pipeline_obj.lookback_window

    @classmethod
    def save(cls, pipeline_obj, file_path, verbose=False):
        """Saves ``pipeline_obj`` as a gzip-compressed pickle; returns whether it was written.

        An earlier file at ``file_path`` is replaced only by a complete new one.
        """
        try:
            _write_atomically(pipeline_obj, file_path)
            if verbose:
                print("Saved model ", str(pipeline_obj), " to file ", file_path)
            return True
        except Exception:
            logger.warning("Could not save pipeline", exc_info=False)
            return False

    @classmethod
    def load(cls, file_path, verbose=False):
        """Restores the object that ``save`` wrote to ``file_path``.

        The file is unpickled, and unpickling can run arbitrary code: load only
        files from a trusted source.
        """
        if verbose:
            print("Loading Model(s) from location ", file_path)
        if not (os.path.exists(file_path) and os.path.isfile(file_path)):
            _fail_loading("TESSANTSLIBS0003E", file_path)
        try:
            with gzip.open(file_path, "rb") as stream:
                obj = pickle.load(stream)
                # The pickle ends before the gzip trailer: only reading on to
                # the end checks the stream's CRC and length.
                while stream.read(1 << 20):
                    pass
        except Exception:
            _fail_loading("TESSANTSLIBS0001E", file_path)
        if obj is None:
            _fail_loading("TESSANTSLIBS0002E", file_path)
        return obj


def prepare_ground_truth(a, stepsize=1, prediction_horizon=1):
    """Overlapping windows of ``prediction_horizon`` rows of ``a``, one flattened window per row."""
    # A horizon longer than ``a`` leaves no window; a negative bound would wrap around.
    last = max(len(a) - prediction_horizon + 1, 0)
    pieces = [a[i : last + i : stepsize] for i in range(prediction_horizon)]
    return np.hstack(pieces)


def _average_overlapping(forecasts, ph, verbose):
    """Mean forecast of every hold-out row, missing values skipped.

    ``forecasts`` stacks forecast k (hold-out rows k to k + ph - 1) after
    forecast k - 1. Running sums and counts give the column means of the
    NaN-padded table without building it.
    """
    table = np.asarray(forecasts, dtype=np.float64).reshape(-1, ph)
    n_forecasts = table.shape[0]
    if verbose:
        for k, row in enumerate(table):
            print(k, [np.nan] * k + row.tolist())
    missing = np.isnan(table)
    values = np.where(missing, 0.0, table)
    width = n_forecasts - 1 + ph if n_forecasts else 0
    sums = np.zeros(width)
    counts = np.zeros(width)
    for step in range(ph):
        sums[step : step + n_forecasts] += values[:, step]
        counts[step : step + n_forecasts] += ~missing[:, step]
    with np.errstate(divide="ignore", invalid="ignore"):
        means = sums / counts
    return means.reshape(-1, 1)


def _compute_on_one_series(y1D, y_pred1D, ph, verbose):
    if verbose:
        print("\n== y1D.shape, y_pred1D.shape: ", y1D.shape, y_pred1D.shape)
    y_pred1D_avg = _average_overlapping(y_pred1D, ph, verbose)
    mae1D, mse1D, r21D, smape1D = ZephcastUtils.compute_metrics(y1D, y_pred1D_avg)
    return mae1D, mse1D, r21D, smape1D, y_pred1D_avg


def _check_scored_table(table, name):
    # Series are picked by column position and rows reshaped, so only a numpy table will do.
    if not isinstance(table, np.ndarray):
        raise TypeError(f"{name} must be a two-dimensional numpy array (rows, series), " f"got {type(table).__name__}")
    if table.ndim != 2:
        raise ValueError(f"{name} must be two-dimensional (rows, series), got shape {table.shape}")
    if table.shape[0] == 0:
        raise ValueError(f"{name} has no rows (shape {table.shape}): there is nothing to score")
    if table.shape[1] == 0:
        raise ValueError(f"{name} has no columns (shape {table.shape}): there is no series to score")


def compute_prediction_accuracy(y, y_pred, ph, ppy="average", verbose=False):
    """Scores stacked rolling forecasts against the hold-out ``y``, series by series.

    ``y_pred`` stacks the ``ph``-step forecasts made from every row of ``y``
    whose horizon ends inside it. ``ppy`` "average" scores the mean forecast
    of each hold-out row, "original" every forecast value against its row.
    Returns (mae, mse, r2, smape, y_pred_avg, mts): single values and an
    empty mapping for one series, lists and a summary mapping for several.
    """
    _check_scored_table(y, "y")
    _check_scored_table(y_pred, "y_pred")
    if verbose:
        print("\n== y.shape, y_pred.shape: ", y.shape, y_pred.shape)
        print("\n== ppy: ", ppy)
    n = y.shape[0]
    if ph > n:
        ph = n
    if y_pred.shape[0] != ph * (n - ph + 1):
        raise AssertionError(
            "\n== y_pred length "
            + str(y_pred.shape[0])
            + " does not match y length (holdout) "
            + str(n)
            + " and ph "
            + str(ph)
        )
    n_series = y.shape[1]
    if y_pred.shape[1] < n_series:
        raise ValueError(
            f"y_pred has {y_pred.shape[1]} columns but y has {n_series} series: "
            "each series needs its column of forecasts"
        )

    mae, mse, r2, smape, columns = [], [], [], [], []
    for i in range(n_series):
        y1D = y[:, i].reshape(-1, 1)
        y_pred1D = y_pred[:, i].reshape(-1, 1)
        if ppy == _AVERAGE:
            mae1D, mse1D, r21D, smape1D, y_pred1D_avg = _compute_on_one_series(y1D, y_pred1D, ph, verbose)
        elif ppy == _ORIGINAL:
            y_pred1D_avg = y_pred1D
            y1D = prepare_ground_truth(y1D, stepsize=1, prediction_horizon=ph).reshape(-1, 1)
            mae1D, mse1D, r21D, smape1D, _ = _compute_on_one_series(y1D, y_pred1D, 1, verbose)
        else:
            raise catalogue_error(Exception, "TESSANTS0072E")
        mae.append(mae1D)
        mse.append(mse1D)
        r2.append(r21D)
        smape.append(smape1D)
        columns.append(y_pred1D_avg)

    y_pred_avg = np.column_stack(columns) if n_series > 1 else columns[0]
    if n_series == 1:
        return mae[0], mse[0], r2[0], smape[0], y_pred_avg, {}
    mts = {
        "maes": mae,
        "mses": mse,
        "r2s": r2,
        "smapes": smape,
        "y_truth": y,
        "y_pred": y_pred_avg,
        "prediction_horizon": ph,
        "stepsize": 1,
    }
    return mae, mse, r2, smape, y_pred_avg, mts
