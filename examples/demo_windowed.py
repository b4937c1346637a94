"""Demo step: a windowed auto-ensemble forecasts three macroeconomic series with its members' spread.

A DifferenceFlattenAutoEnsembler learns the quarter-to-quarter changes of US real GDP,
consumption and investment, forecasts four quarters recursively from every hold-out
position (scored like the other forecasters), gives for the quarters after the history the
2.5 and 97.5 percentiles of its ensemble members' forecasts (how much the members disagree, not
a 95 % forecast interval), and is saved and restored as a gzip pickle.
"""

import os
import tempfile

import numpy as np
from statsmodels.datasets import macrodata

from tessan_ts_libs.ombrel.estimators.time_series.models.ostrevo import DifferenceFlattenAutoEnsembler
from tessan_ts_libs.sklearn.conduvex import TessanTSPipeline
from tessan_ts_libs.utils.score import Score, compute_prediction_accuracy

COLUMNS = ["realgdp", "realcons", "realinv"]
HOLD_OUT = 24
HORIZON = 4
LOOKBACK = 8


def run():
    data = macrodata.load_pandas().data[COLUMNS].to_numpy(dtype=float)
    history, hold_out = data[:-HOLD_OUT], data[-HOLD_OUT:]
    preset = DifferenceFlattenAutoEnsembler(
        [0, 1, 2],
        [0, 1, 2],
        LOOKBACK,
        1,
        multistep_prediction_strategy="recursive",
        multistep_prediction_win=HORIZON,
        store_lookback_history=True,
        n_leaders_for_ensemble=3,
        n_estimators_for_pred_interval=10,
        n_jobs=1,
    )
    pipe = TessanTSPipeline([("windowed", preset)])
    pipe.fit(history)
    forecaster = pipe[-1]
    print(
        f"{forecaster.name()} on statsmodels macrodata {COLUMNS}: {len(history)} quarters of history, "
        f"{HOLD_OUT} held out, look-back {LOOKBACK}, horizon {HORIZON}"
    )

    # Four quarters from every hold-out position: the windows start in the last history rows.
    rows = np.concatenate([history[-LOOKBACK:], hold_out])
    rolling = forecaster.predict_multi_step_sliding_window(rows)
    mae, _, r2, smape, _, _ = compute_prediction_accuracy(hold_out, rolling, HORIZON)
    for name, series_mae, series_r2, series_smape in zip(COLUMNS, mae, r2, smape):
        print(f"  {name:<9} MAE {series_mae:9.2f}   R2 {series_r2:6.3f}   SMAPE {series_smape:5.2f} %")

    forecast = np.asarray(pipe.predict(), dtype=float)
    percentiles = pipe.predict_proba(history[-LOOKBACK:]).reshape(HORIZON, len(COLUMNS), 2)
    print("  quarters after the history: forecast [members' 2.5 and 97.5 percentiles] (actual)")
    for step in range(HORIZON):
        cells = [
            f"{forecast[step, j]:8.1f} [{percentiles[step, j, 0]:8.1f}, {percentiles[step, j, 1]:8.1f}] "
            f"({hold_out[step, j]:8.1f})"
            for j in range(len(COLUMNS))
        ]
        print(f"    +{step + 1}  " + "   ".join(cells))

    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "windowed_pipeline.pkl.gz")
        if not Score.save(pipe, path):
            raise RuntimeError(f"could not save the fitted pipeline to {path}")
        restored = Score.load(path)
        same = (
            np.array_equal(np.asarray(restored.predict(), dtype=float), forecast)
            and np.array_equal(restored.predict_proba(history[-LOOKBACK:]).reshape(percentiles.shape), percentiles)
            and np.array_equal(restored[-1].predict_multi_step_sliding_window(rows), rolling)
        )
        print(
            f"  saved to a gzip pickle ({os.path.getsize(path)} bytes) and restored as "
            f"{restored[-1].name()}: forecasts and percentiles {'identical' if same else 'DIFFERENT'}"
        )
    if not same:
        raise RuntimeError("the restored pipeline forecasts differently")


if __name__ == "__main__":
    run()
