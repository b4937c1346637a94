"""Demo step: the engine's five forecasting algorithms on the monthly Mauna Loa CO2 series.

Each algorithm runs as a ZephcastForecaster inside a TessanTSPipeline: fitted on the
history, forecasting the hold-out, scored, saved with Score.save, and restored with
Score.load in a fresh process, where it must forecast identically.
"""

import os
import subprocess
import sys
import tempfile
import textwrap

import numpy as np
from statsmodels.datasets import co2

from tessan_ts_libs.sklearn.conduvex import TessanTSPipeline
from tessan_ts_libs.utils.score import Score, compute_prediction_accuracy
from tessan_ts_libs.zephcast.kelsomar import ZephcastUtils
from tessan_ts_libs.zephcast.prevolan import ZephcastForecaster

ALGORITHMS = ["hw", "arima", "arma", "bats", "autoforecaster"]
HOLD_OUT = 12
SEASON = 12


def _monthly_co2():
    weekly = co2.load_pandas().data["co2"]
    # Monthly means; the few months without a reading are interpolated.
    return weekly.resample("MS").mean().interpolate()


def _forecasts(pipe, hold_out):
    """The hold-out forecast after the history, then the one-step sliding window over it."""
    return np.concatenate(
        [
            pipe.predict(prediction_horizon=HOLD_OUT).ravel(),
            pipe.predict(hold_out, prediction_type="sliding_window").ravel(),
        ]
    )


def _forecasts_in_fresh_process(folder, hold_out):
    np.save(os.path.join(folder, "hold_out.npy"), hold_out)
    script = textwrap.dedent(f"""
        import os
        import numpy as np
        from tessan_ts_libs.utils.score import Score
        folder = {folder!r}
        hold_out = np.load(os.path.join(folder, "hold_out.npy"))
        rows = []
        for algorithm in {ALGORITHMS!r}:
            pipe = Score.load(os.path.join(folder, algorithm + ".pkl.gz"))
            rows.append(np.concatenate([pipe.predict(prediction_horizon={HOLD_OUT}).ravel(),
                                        pipe.predict(hold_out, prediction_type="sliding_window").ravel()]))
        np.save(os.path.join(folder, "restored.npy"), np.array(rows))
    """)
    subprocess.run([sys.executable, "-c", script], check=True, env=dict(os.environ))
    return np.load(os.path.join(folder, "restored.npy"))


def run():
    monthly = _monthly_co2()
    history = monthly.iloc[:-HOLD_OUT].to_numpy().reshape(-1, 1)
    hold_out = monthly.iloc[-HOLD_OUT:].to_numpy().reshape(-1, 1)
    print(f"Engine forecasters on monthly CO2: {len(history)} months of history, {HOLD_OUT} held out")
    print("  algorithm        hold-out sMAPE   one-step sMAPE   model")
    expected = []
    with tempfile.TemporaryDirectory() as folder:
        for algorithm in ALGORITHMS:
            # Holt-Winters is told the season; the other algorithms find their own.
            settings = {"samples_per_season": SEASON} if algorithm == "hw" else {}
            pipe = TessanTSPipeline([("zephcast", ZephcastForecaster(algorithm=algorithm, **settings))])
            pipe.fit(history, history)
            forecasts = _forecasts(pipe, hold_out)
            _, _, _, smape = ZephcastUtils.compute_metrics(hold_out, forecasts[:HOLD_OUT])
            _, _, _, window_smape, _, _ = compute_prediction_accuracy(hold_out, forecasts[HOLD_OUT:, None], 1)
            print(f"  {algorithm:<15} {smape:13.3f} %  {window_smape:13.3f} %   {pipe[-1].model[0]}")
            path = os.path.join(folder, algorithm + ".pkl.gz")
            if not Score.save(pipe, path):
                raise RuntimeError(f"could not save the fitted {algorithm} pipeline to {path}")
            expected.append(forecasts)
        restored = _forecasts_in_fresh_process(folder, hold_out)
    same = np.array_equal(restored, np.array(expected))
    print(
        f"  saved with Score.save, restored with Score.load in a fresh process: "
        f"forecasts {'identical' if same else 'DIFFERENT'}"
    )
    if not same:
        raise RuntimeError("a restored engine pipeline forecasts differently")


if __name__ == "__main__":
    run()
