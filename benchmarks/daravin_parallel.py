"""Daravin on 8 target columns: n_jobs 1 (in the caller) against n_jobs -1 (joblib workers).

Times the fit, the forecast and a one-step sliding window over new rows,
and prints the speed-up of the parallel road. The worker pool is started
once before timing, as it is in a long-running service.
"""

import os

import numpy as np
from _harness import report, timed

from tessan_ts_libs.ombrel.estimators.time_series.models.Daravin import Daravin

N_TARGETS = 8
HISTORY = 40_000
NEW_ROWS = 5_000


def make_table(seed=0):
    rng = np.random.default_rng(seed)
    t = np.arange(HISTORY + NEW_ROWS)
    columns = [
        np.sin(2 * np.pi * t / (6 + 3 * c)) + 0.001 * c * t + rng.normal(scale=0.1, size=t.size)
        for c in range(N_TARGETS)
    ]
    table = np.column_stack(columns)
    return table[:HISTORY], table[HISTORY:]


def run(n_jobs, history, new):
    estimator = Daravin(list(range(N_TARGETS)), n_jobs=n_jobs, prediction_win=1)
    _, fit_time = timed(lambda: estimator.fit(history))
    forecast, forecast_time = timed(lambda: estimator.predict())
    window, window_time = timed(lambda: estimator.predict(new, prediction_type="sliding_window"))
    return estimator.n_jobs, (fit_time, forecast_time, window_time), (forecast, window)


def main():
    history, new = make_table()
    Daravin(list(range(N_TARGETS)), lookback_win=3).fit(history[:200])  # start the worker pool
    workers_1, seq, seq_out = run(1, history, new)
    workers_n, par, par_out = run(-1, history, new)
    # Workers may use fewer BLAS threads, which only reorders rounding.
    assert all(np.allclose(a, b, rtol=1e-12, atol=1e-12) for a, b in zip(seq_out, par_out)), "the roads disagree"
    print(
        f"Daravin, {N_TARGETS} targets, {HISTORY} rows of history, {NEW_ROWS} new rows, " f"{os.cpu_count()} processors"
    )
    for label, s, p in zip(("fit", "forecast", "sliding window"), seq, par):
        print(
            f"  {label:<15} n_jobs=1 ({workers_1} worker) {s:7.3f} s   "
            f"n_jobs=-1 ({workers_n} workers) {p:7.3f} s   speed-up x{s / p:5.2f}"
        )
    # The parallel road must at least pay for its workers.
    report("Daravin total speed-up (n_jobs=1 time / n_jobs=-1 time)", sum(seq) / sum(par), 1)


if __name__ == "__main__":
    main()
