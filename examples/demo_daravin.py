"""Demo step: forecast several macroeconomic series at once, score, save and restore."""

import os
import tempfile

import numpy as np
from statsmodels.datasets import macrodata

from tessan_ts_libs.ombrel.estimators.time_series.models.Daravin import Daravin
from tessan_ts_libs.sklearn.conduvex import TessanTSPipeline
from tessan_ts_libs.utils.score import Score, compute_prediction_accuracy

COLUMNS = ["realgdp", "realcons", "realinv"]
HOLD_OUT = 24
HORIZON = 4


def run():
    data = macrodata.load_pandas().data[COLUMNS].to_numpy(dtype=float)
    history, hold_out = data[:-HOLD_OUT], data[-HOLD_OUT:]
    pipe = TessanTSPipeline([("daravin", Daravin(target_columns=[0, 1, 2], prediction_win=HORIZON))])
    pipe.fit(history)
    print(
        f"Daravin on statsmodels macrodata {COLUMNS}: {len(history)} quarters of history, "
        f"{HOLD_OUT} held out, horizon {HORIZON}"
    )

    # One recursive forecast from every hold-out row, stacked window after window.
    rolling = pipe.predict(hold_out, prediction_type="sliding_window")
    mae, _, r2, smape, _, _ = compute_prediction_accuracy(hold_out, rolling, HORIZON)
    for name, series_mae, series_r2, series_smape in zip(COLUMNS, mae, r2, smape):
        print(f"  {name:<9} MAE {series_mae:9.2f}   R2 {series_r2:6.3f}   SMAPE {series_smape:5.2f} %")

    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "daravin_pipeline.pkl.gz")
        if not Score.save(pipe, path):
            raise RuntimeError(f"could not save the fitted pipeline to {path}")
        restored = Score.load(path)
        same = np.array_equal(restored.predict(), pipe.predict()) and np.array_equal(
            restored.predict(hold_out, prediction_type="sliding_window"), rolling
        )
        print(
            f"  saved to a gzip pickle ({os.path.getsize(path)} bytes) and restored as "
            f"{restored.name()}: forecasts {'identical' if same else 'DIFFERENT'}"
        )
        print("  next", HORIZON, "quarters:", np.round(restored.predict(), 1).tolist())
    if not same:
        raise RuntimeError("the restored pipeline forecasts differently")


if __name__ == "__main__":
    run()
