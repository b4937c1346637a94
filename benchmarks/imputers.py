"""The catalogue imputers against pandas and scikit-learn on a 100,000 x 5 table, and the search.

The table holds five smooth series (waves of different periods over trends, with a little noise);
5 % of its cells are missing, half in runs of 3 to 10 rows and half alone. Every imputer fills the
whole table once; the error is the mean absolute error on the missing cells against the series
before the cells were removed. Each imputer is timed against the peer that does the same job, in
the same run: pandas `interpolate` (then forward and backward fill) for the interpolation
imputers, pandas' forward fill, backward fill and constant fill for the engine-backed ones,
scikit-learn's KNN and iterative imputers for the flatten imputers, scikit-learn's
iterative imputer over the same random forest for the predictive imputer, and the column mean
for the decompositions, which have no direct peer. Imputers whose cost grows with the square of
the rows (kernel PCA, KNN) and the random-forest imputers run on the last 10,000 rows (kernel PCA
on 5,000), as their peers do, and so does the search, whose winner is refitted on every row it is
given; no job uses more than two processes.
"""

import time
import warnings

import numpy as np
import pandas as pd
from sklearn.ensemble import RandomForestRegressor
from sklearn.experimental import enable_iterative_imputer  # noqa: F401
from sklearn.impute import IterativeImputer, KNNImputer, SimpleImputer

from tessan_ts_libs.transforms import imputers as catalogue
from tessan_ts_libs.utils.drumvane import search_best_imputer

ROWS, COLUMNS, MISSING_SHARE = 100_000, 5, 0.05
SLICE = 10_000


def make_table(seed=0):
    rng = np.random.default_rng(seed)
    t = np.arange(ROWS, dtype=float)
    truth = np.column_stack(
        [
            np.sin(2 * np.pi * t / period) * amplitude + slope * t / ROWS
            for period, amplitude, slope in [
                (50, 1.0, 2.0),
                (120, 3.0, -1.0),
                (365, 2.0, 5.0),
                (24, 0.5, 0.0),
                (700, 4.0, 3.0),
            ]
        ]
    )
    truth += rng.normal(scale=0.01, size=truth.shape)
    holed = truth.copy()
    target = int(MISSING_SHARE * holed.size)
    while np.isnan(holed).sum() < target // 2:  # runs
        column, start = rng.integers(COLUMNS), rng.integers(1, ROWS - 11)
        holed[start : start + rng.integers(3, 11), column] = np.nan
    cells = rng.integers(0, holed.size, size=target - np.isnan(holed).sum())
    holed.flat[cells] = np.nan  # and alone
    holed[0], holed[-1] = truth[0], truth[-1]  # keep the ends known, so every method fills the same cells
    return truth, holed


def timed(fill, table):
    start = time.perf_counter()
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        out = fill(table)
    return time.perf_counter() - start, np.asarray(out, dtype=float)


def error(filled, truth, holed):
    missing = np.isnan(holed)
    if filled.shape != holed.shape or np.isnan(filled[missing]).any():
        return float("nan")
    return float(np.abs(filled[missing] - truth[missing]).mean())


def pandas_fill(method, **kwargs):
    return lambda table: pd.DataFrame(table).interpolate(method=method, **kwargs).ffill().bfill().to_numpy()


def forest():
    return RandomForestRegressor(n_estimators=10, n_jobs=2, random_state=33)


def cases():
    """(catalogue name, our imputer, peer name, peer fill, rows used)."""
    mean = ("column mean", lambda table: SimpleImputer().fit_transform(table))
    return [
        ("previous", catalogue.previous(), "pandas ffill", lambda table: pd.DataFrame(table).ffill().fillna(0.0), ROWS),
        ("fill", catalogue.fill(), "pandas fillna(0)", lambda table: pd.DataFrame(table).fillna(0.0), ROWS),
        ("next", catalogue.next(), "pandas bfill", lambda table: pd.DataFrame(table).bfill().fillna(0.0), ROWS),
        ("polynomial", catalogue.polynomial(), "pandas polynomial 5", pandas_fill("polynomial", order=5), ROWS),
        ("spline", catalogue.spline(), "pandas spline 3", pandas_fill("spline", order=3), ROWS),
        ("cubic", catalogue.cubic(), "pandas cubic", pandas_fill("cubic"), ROWS),
        ("akima", catalogue.akima(), "pandas akima", pandas_fill("akima"), ROWS),
        ("linear", catalogue.linear(), "pandas linear", pandas_fill("linear"), ROWS),
        ("barycentric", catalogue.barycentric(), "pandas barycentric", pandas_fill("barycentric"), SLICE),
        ("quadratic", catalogue.quadratic(), "pandas quadratic", pandas_fill("quadratic"), ROWS),
        ("pca", catalogue.pca(), *mean, ROWS),
        ("kernel_pca", catalogue.kernel_pca(), *mean, SLICE // 2),
        ("truncated_svd", catalogue.truncated_svd(), *mean, ROWS),
        ("incremental_pca", catalogue.incremental_pca(), *mean, ROWS),
        (
            "flatten_iterative",
            catalogue.flatten_iterative(),
            "sklearn IterativeImputer",
            lambda table: IterativeImputer().fit_transform(table),
            ROWS,
        ),
        (
            "flatten_knn",
            catalogue.flatten_knn(),
            "sklearn KNNImputer",
            lambda table: KNNImputer().fit_transform(table),
            SLICE,
        ),
        (
            "predictive",
            catalogue.predictive(base_model=forest()),
            "sklearn IterativeImputer(forest)",
            lambda table: IterativeImputer(estimator=forest(), max_iter=10, random_state=0).fit_transform(table),
            SLICE,
        ),
    ]


def main():
    truth, holed = make_table()
    print(f"table {ROWS} x {COLUMNS}, {np.isnan(holed).mean():.1%} missing; error = mean |fill - truth| on them")
    print(
        f"{'imputer':18} {'rows':>7} {'ours s':>8} {'error':>9}   {'peer':32} {'peer s':>8} {'error':>9} "
        f"{'time ratio':>10}"
    )
    for name, imputer, peer_name, peer, rows in cases():
        part_truth, part = truth[-rows:], holed[-rows:]
        ours_s, ours = timed(imputer.fit_transform, part)
        peer_s, theirs = timed(peer, part)
        print(
            f"{name:18} {rows:7d} {ours_s:8.2f} {error(ours, part_truth, part):9.4f}   {peer_name:32} "
            f"{peer_s:8.2f} {error(theirs, part_truth, part):9.4f} {ours_s / peer_s:10.2f}"
        )
    search(truth[-SLICE:], holed[-SLICE:])


def search(truth, holed):
    candidates = catalogue.TessanTSImputer.get_default_imputer_list()
    for candidate in candidates:
        if type(candidate).__name__ == "predictive":
            candidate.set_params(base_model=forest())
    start = time.perf_counter()
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        best, score, scores = search_best_imputer(holed, candidates, 0.5, np.nan)
    seconds = time.perf_counter() - start
    print(
        f"\nsearch over {len(candidates)} candidates on the last {len(holed)} rows (scored on their last "
        f"3000; the best then fitted on all): {seconds:.1f} s, best {type(best).__name__}, score {score:.4f}"
    )
    print("  " + ", ".join(f"{type(c).__name__} {s:.4f}" for c, s in sorted(scores, key=lambda pair: pair[1])))
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        filled = best.transform(holed)
    print(f"  error of the best on the missing cells: {error(filled, truth, holed):.4f}")


if __name__ == "__main__":
    main()
