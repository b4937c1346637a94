"""Tavimor sliding windows: all positions at once against one predict call per position.

A 5,000-point seasonal series: the forecaster is fitted on the first 1,000 points and
predicts every one of the other 4,000, one step ahead and 12 steps ahead.
"""

import numpy as np
from _harness import report, timed

from tessan_ts_libs.ombrel.estimators.time_series.models.Tavimor import Tavimor

N, FITTED, HORIZON = 5000, 1000, 12


def _series():
    t = np.arange(N)
    noise = np.random.default_rng(0).normal(scale=0.4, size=N)
    return 20.0 + 0.01 * t + 3.0 * np.sin(2 * np.pi * t / 12) + np.sin(2 * np.pi * t / 5) + noise


def _per_position(model, new, horizon):
    rows = [model.predict(X=new[:j] if j else None, prediction_win=horizon) for j in range(len(new) - horizon + 1)]
    return np.array(rows)


def main():
    series = _series()
    model = Tavimor().fit(series[:FITTED])
    new = series[FITTED:]
    print(f"Tavimor fitted on {FITTED} points, look-back {model.i_lookback_win}; " f"{len(new)} new observations")
    cases = [
        ("predict_sliding_window", lambda: model.predict_sliding_window(new), 1),
        (
            f"predict_multi_step_sliding_window (horizon {HORIZON})",
            lambda: model.predict_multi_step_sliding_window(new, HORIZON),
            HORIZON,
        ),
    ]
    worst_ratio = np.inf
    for name, vectorised, horizon in cases:
        fast, fast_time = timed(vectorised)
        slow, slow_time = timed(lambda horizon=horizon: _per_position(model, new, horizon))
        difference = np.max(np.abs(fast.reshape(slow.shape) - slow))
        ratio = slow_time / fast_time
        worst_ratio = min(worst_ratio, ratio)
        print(
            f"{name}: vectorised {fast_time * 1e3:.1f} ms, "
            f"predict per position {slow_time:.2f} s, ratio {ratio:.0f}x, "
            f"max abs difference {difference:.1e}"
        )
        if difference > 1e-9:
            raise SystemExit(f"{name} disagrees with predict by {difference:.3e}")
    report("Tavimor sliding windows, slowest speed-up over per-position predict", worst_ratio, 50)


if __name__ == "__main__":
    main()
