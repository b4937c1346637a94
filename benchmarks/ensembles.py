"""The voting ensemble with prediction intervals against plain scikit-learn bagging.

2,000 training windows of 24 lags of 3 series (72 inputs) and their next values (3 targets);
the ensemble bags 5 leaders x 30 members. Times the fit and the interval prediction on 500
new windows with n_jobs 1 and -1, next to one scikit-learn BaggingRegressor per leader
(the same 150 members, fitted and asked for their averaged prediction), and prints the ratios
and the parallel speed-up. The worker pool is started once before timing. The caller's BLAS
and OpenMP pools are held to one thread, so that n_jobs=1 means one processor and the
k-neighbours members do not swing with the machine's load; both roads run in turn and every
figure is the best of REPEATS runs.
"""

import os

import numpy as np
from _harness import report, timed
from sklearn.ensemble import BaggingRegressor
from threadpoolctl import threadpool_limits

from tessan_ts_libs.ombrel.estimators.regression.doubtrel import PredictiveUncertaintyEstimator
from tessan_ts_libs.ombrel.joint_optimizers.auto.selvaro import AutoRegression

N_TRAIN, N_NEW, LAGS, SERIES = 2_000, 500, 24, 3
LEADERS, MEMBERS = 5, 30
REPEATS = 3


def make_windows(seed=0):
    rng = np.random.default_rng(seed)
    t = np.arange(N_TRAIN + N_NEW + LAGS + 1)
    table = np.column_stack(
        [
            np.sin(2 * np.pi * t / (12 + 5 * s)) + 0.002 * s * t + rng.normal(scale=0.2, size=t.size)
            for s in range(SERIES)
        ]
    )
    X = np.stack([table[i : i + LAGS].ravel() for i in range(t.size - LAGS)])
    y = table[LAGS:]
    return X[:N_TRAIN], y[:N_TRAIN], X[N_TRAIN : N_TRAIN + N_NEW]


def best_in_turn(roads):
    """Runs the roads in turn REPEATS times; per road, each timing at its best and the last answer."""
    runs = [[road() for road in roads] for _ in range(REPEATS)]
    return [
        ([min(figures) for figures in zip(*(run[i][0] for run in runs))], runs[-1][i][1]) for i in range(len(roads))
    ]


def ours(n_jobs, X, y, X_new):
    leaders = AutoRegression().get_leaders(LEADERS)
    ensemble = PredictiveUncertaintyEstimator(leaders, n_estimators=MEMBERS, n_jobs=n_jobs)
    _, fit = timed(lambda: ensemble.fit(X, y))
    interval, predict = timed(lambda: ensemble.predict_interval(X_new))
    return (fit, predict), interval


def peer(n_jobs, X, y, X_new):
    models = [
        BaggingRegressor(leader, n_estimators=MEMBERS, random_state=0, n_jobs=n_jobs)
        for leader in AutoRegression().get_leaders(LEADERS)
    ]
    _, fit = timed(lambda: [model.fit(X, y) for model in models])
    _, predict = timed(lambda: [model.predict(X_new) for model in models])
    return (fit, predict), None


def main():
    X, y, X_new = make_windows()
    peer(-1, X[:100], y[:100], X_new[:10])  # start the worker pool
    print(
        f"Voting ensemble, {LEADERS} leaders x {MEMBERS} members, {N_TRAIN} windows x {LAGS} lags x "
        f"{SERIES} targets, intervals on {N_NEW} windows, {os.cpu_count()} processors"
    )
    results = {}
    for n_jobs in (1, -1):
        ((fit, predict), interval), ((peer_fit, peer_predict), _) = best_in_turn(
            [lambda n_jobs=n_jobs: ours(n_jobs, X, y, X_new), lambda n_jobs=n_jobs: peer(n_jobs, X, y, X_new)]
        )
        results[n_jobs] = (fit, predict, interval)
        print(
            f"  n_jobs={n_jobs:>2}: fit {fit:6.2f} s (bagging {peer_fit:6.2f} s, ratio x{fit / peer_fit:4.2f})   "
            f"interval {predict:5.2f} s (bagging predict {peer_predict:5.2f} s, "
            f"ratio x{predict / peer_predict:4.2f})"
        )
    # Workers may use other BLAS threads, which only reorders rounding.
    assert np.allclose(results[1][2], results[-1][2], rtol=1e-9, atol=1e-9), "the parallel fit changed the intervals"
    (fit_1, predict_1, _), (fit_n, predict_n, _) = results[1], results[-1]
    print(f"  parallel speed-up: fit x{fit_1 / fit_n:4.2f}, interval x{predict_1 / predict_n:4.2f}")
    # The parallel road must at least pay for its workers.
    report(
        "voting ensemble fit and interval speed-up (n_jobs=1 / n_jobs=-1)", (fit_1 + predict_1) / (fit_n + predict_n), 1
    )


if __name__ == "__main__":
    with threadpool_limits(1):
        main()
