"""FlattenAutoEnsembler on 2,000 rows of a 3-column series, look-back 24.

Times the fit and the recursive 12-step sliding-window prediction over 200 windows with
n_jobs 1 (in the caller) and -1 (joblib workers; the pool is started once before timing, as
in a long-running service), and prints the sMAPE of its rolling
forecasts next to Daravin's and a seasonal naive forecast's on the same hold-out.
"""

import os

import numpy as np
from _harness import report, timed

from tessan_ts_libs.ombrel.estimators.time_series.models.Daravin import Daravin
from tessan_ts_libs.ombrel.estimators.time_series.models.ostrevo import FlattenAutoEnsembler
from tessan_ts_libs.utils.score import compute_prediction_accuracy

HISTORY = 2_000
LOOKBACK = 24
STEPS = 12
WINDOWS = 200
SEASON = 24
# A light ensemble (Ridge, linear regression, a decision tree; 10 bagged copies each), so that
# 2,400 recursive predictions stay within minutes.
ENSEMBLE = dict(n_leaders_for_ensemble=3, n_estimators_for_pred_interval=10)


def make_table(seed=0):
    """Three coupled daily-season series with trends and noise: history, then the hold-out."""
    hold_out = WINDOWS + STEPS - 1
    rng = np.random.default_rng(seed)
    t = np.arange(HISTORY + hold_out)
    season = np.sin(2 * np.pi * t / SEASON)
    first = 20 + 0.01 * t + 3 * season + rng.normal(scale=0.4, size=t.size)
    second = 10 + 0.5 * first + 2 * np.cos(2 * np.pi * t / SEASON) + rng.normal(scale=0.4, size=t.size)
    third = 5 + 0.004 * t + 1.5 * np.roll(season, 6) + rng.normal(scale=0.3, size=t.size)
    table = np.column_stack([first, second, third])
    return table[:HISTORY], table[HISTORY:]


def seasonal_naive(history, hold_out):
    """From every hold-out origin, each step repeats the value one season earlier."""
    data = np.concatenate([history, hold_out])
    rows = []
    for origin in range(len(history), len(data) - STEPS + 1):
        rows.extend(data[origin + step - SEASON] for step in range(STEPS))
    return np.array(rows)


def main():
    history, hold_out = make_table()
    preset = FlattenAutoEnsembler(
        [0, 1, 2],
        [0, 1, 2],
        LOOKBACK,
        1,
        multistep_prediction_strategy="recursive",
        multistep_prediction_win=STEPS,
        n_jobs=1,
        **ENSEMBLE,
    )
    _, fit_time = timed(lambda: preset.fit(history))
    rows = np.concatenate([history[-LOOKBACK:], hold_out])
    rolling, seq_time = timed(lambda: preset.predict_multi_step_sliding_window(rows))
    preset.set_params(n_jobs=-1)
    preset.predict_multi_step_sliding_window(rows[: LOOKBACK + STEPS + 20])  # start the worker pool
    rolling_par, par_time = timed(lambda: preset.predict_multi_step_sliding_window(rows))
    assert rolling.shape == (WINDOWS * STEPS, 3)
    assert np.allclose(rolling, rolling_par, rtol=1e-12, atol=1e-12), "the roads disagree"

    daravin = Daravin([0, 1, 2], lookback_win=LOOKBACK, prediction_win=STEPS, n_jobs=1)
    _, daravin_fit = timed(lambda: daravin.fit(history))
    daravin_rolling, daravin_time = timed(lambda: daravin.predict(hold_out, prediction_type="sliding_window"))

    print(
        f"FlattenAutoEnsembler ({ENSEMBLE}), {HISTORY} rows x 3 columns, look-back {LOOKBACK}, "
        f"{os.cpu_count()} processors"
    )
    print(f"  fit                                         {fit_time:8.2f} s   (Daravin {daravin_fit:6.2f} s)")
    print(f"  recursive {STEPS}-step sliding window, {WINDOWS} windows:")
    print(f"    n_jobs=1                                  {seq_time:8.2f} s   (Daravin {daravin_time:6.2f} s)")
    print(
        f"    n_jobs=-1 ({max(os.cpu_count() - 1, 1)} workers)                    {par_time:8.2f} s   "
        f"speed-up x{seq_time / par_time:5.2f}"
    )
    scores = {
        name: compute_prediction_accuracy(hold_out, forecasts, STEPS)[3]
        for name, forecasts in [
            ("FlattenAutoEnsembler", rolling),
            ("Daravin", daravin_rolling),
            ("seasonal naive", seasonal_naive(history, hold_out)),
        ]
    }
    print(f"  sMAPE (%) of the {STEPS}-step rolling forecasts per column, and the mean over columns:")
    for name, smape in scores.items():
        cells = "  ".join(f"{value:6.3f}" for value in smape)
        print(f"    {name:<21} {cells}   mean {np.mean(smape):6.3f}")
    ours = np.mean(scores["FlattenAutoEnsembler"])
    print(
        f"  sMAPE ratio FlattenAutoEnsembler / Daravin x{ours / np.mean(scores['Daravin']):5.2f}, "
        f"/ seasonal naive x{ours / np.mean(scores['seasonal naive']):5.2f} (below 1: more accurate)"
    )
    report(
        "FlattenAutoEnsembler sMAPE / seasonal naive sMAPE", ours / np.mean(scores["seasonal naive"]), 1, at_most=True
    )
    report("FlattenAutoEnsembler sliding-window speed-up (n_jobs=1 / n_jobs=-1)", seq_time / par_time, 1)


if __name__ == "__main__":
    main()
