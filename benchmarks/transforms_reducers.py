"""Engine transforms, reducers and statistical tests on a 1,000,000-point series against the
NumPy / SciPy / pandas / statsmodels expressions that compute the same thing, and DTW on two
2,000-point series against a pure-Python reference.

Times are the best of three runs (one for the pure-Python DTW and Granger); ratios are engine
time / peer time, so below 1 means the engine is faster. Targets: transforms and reducers at
most 1.5, statistical tests at most 1 (with equal statistics, printed), DTW at least 100 times
the pure-Python reference. The engine times include building the result
series inside the engine; the peers' include their result arrays.
"""

import math
import warnings

import numpy as np
import pandas as pd
import scipy.fft
import scipy.stats
from _harness import report, timed
from statsmodels.stats.diagnostic import acorr_ljungbox
from statsmodels.tsa.stattools import acf, adfuller, grangercausalitytests

from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create
from tessan_ts_libs.deps.chronel.data_structures.tidelane import Kronvale
from tessan_ts_libs.deps.chronel.functions import reducers, transformers

N = 1_000_000
DTW_N = 2_000


# The judged figures: (name, engine / peer time, target), reported after the table.
VERDICTS = []


def best(f, runs=3):
    return timed(f, runs)[1]


def row(name, engine, peer, peer_name, target=1.5):
    print(f"{name:28s} engine {engine:8.4f} s   {peer_name:12s} {peer:8.4f} s   ratio {engine / peer:7.3f}")
    VERDICTS.append((f"{name} engine / {peer_name}", engine / peer, target))


def dtw_reference(a, b):
    n, m = len(a), len(b)
    inf = math.inf
    prev = [0.0] + [inf] * m
    for i in range(1, n + 1):
        cur = [inf] * (m + 1)
        ai = a[i - 1]
        for j in range(1, m + 1):
            cur[j] = min(prev[j], cur[j - 1], prev[j - 1]) + abs(ai - b[j - 1])
        prev = cur
    return prev[m]


def main():
    warnings.simplefilter("ignore")
    tsc = get_or_create()
    factory = Kronvale.Factory(tsc)
    rng = np.random.default_rng(0)
    x = np.cumsum(rng.normal(size=N)) * 0.01 + rng.normal(size=N)
    y = np.roll(x, 3) + rng.normal(size=N)
    series, other = factory.list(x), factory.list(y)
    j, jo = series._j_ts, other._j_ts

    def transform(t):
        return lambda: j.transform(t)

    def reduce(r):
        return lambda: j.reduce(r)

    print(f"{N:,} points")
    print("-- transforms")
    col = pd.Series(x)

    def scaled():  # the engine finds the bounds too
        lo = np.nanmin(x)
        return (x - lo) / (np.nanmax(x) - lo)

    for name, t, peer, peer_name in [
        ("z_score", transformers.z_score(), lambda: (x - x.mean()) / x.std(), "numpy"),
        ("difference", transformers.difference(), lambda: np.diff(x), "numpy"),
        ("min_max_scaler", transformers.min_max_scaler(), scaled, "numpy"),
        ("ema", transformers.ema(20), lambda: col.ewm(alpha=0.05, adjust=False).mean(), "pandas"),
        ("paa", transformers.paa(1000), lambda: [b.mean() for b in np.array_split(x, 1000)], "numpy"),
        ("sax", transformers.sax(-3.0, 3.0, 8), lambda: np.digitize(x, np.linspace(-3, 3, 9)[1:-1]), "numpy"),
        ("discrete_cosine", transformers.discrete_cosine(), lambda: scipy.fft.dct(x, norm="ortho"), "scipy"),
    ]:
        row(name, best(transform(t)), best(peer), peer_name)

    print("-- reducers")
    for name, r, peer, peer_name in [
        ("sum", reducers.sum(), lambda: np.nansum(x), "numpy"),
        ("average", reducers.average(), lambda: np.nanmean(x), "numpy"),
        ("standard_deviation", reducers.standard_deviation(), lambda: np.nanstd(x, ddof=1), "numpy"),
        ("min", reducers.min(), lambda: np.nanmin(x), "numpy"),
        ("median", reducers.median(), lambda: np.nanmedian(x), "numpy"),
        ("percentile", reducers.percentile(0.9), lambda: np.nanquantile(x, 0.9), "numpy"),
        ("skewness", reducers.skewness(), lambda: scipy.stats.skew(x, bias=False), "scipy"),
        ("kurtosis", reducers.kurtosis(), lambda: scipy.stats.kurtosis(x, bias=False), "scipy"),
        ("abs_energy", reducers.abs_energy(), lambda: np.sum(x * x), "numpy"),
        ("abs_sum_of_changes", reducers.abs_sum_of_changes(), lambda: np.sum(np.abs(np.diff(x))), "numpy"),
        ("histogram", reducers.histogram(-5.0, 5.0, 50), lambda: np.histogram(x, 50, (-5, 5)), "numpy"),
        ("fft", reducers.fft(), lambda: np.abs(np.fft.rfft(x)), "numpy"),
        ("auto_correlation", reducers.auto_correlation(), lambda: acf(x, nlags=N - 1, fft=True), "statsmodels"),
    ]:
        row(name, best(reduce(r)), best(peer), peer_name)
    row(
        "correlation",
        best(lambda: j.reduce(jo, reducers.correlation())),
        best(lambda: np.corrcoef(x, y)[0, 1]),
        "numpy",
    )

    print("-- statistical tests")
    engine_adf = j.reduce(reducers.adf(10, 0.05))
    row(
        "adf (lag 10)",
        best(reduce(reducers.adf(10, 0.05))),
        best(lambda: adfuller(x, maxlag=10, autolag=None, regression="c")),
        "statsmodels",
        1.0,
    )
    peer = adfuller(x, maxlag=10, autolag=None, regression="c")
    print(
        f"{'':28s} statistic {engine_adf['statistic']:.10g} vs {peer[0]:.10g}; "
        f"p-value {engine_adf['p_value']:.6g} vs {peer[1]:.6g}"
    )
    engine_g = j.reduce(jo, reducers.granger(5))
    row(
        "granger (lag 5)",
        best(lambda: j.reduce(jo, reducers.granger(5))),
        best(lambda: grangercausalitytests(np.column_stack([x, y]), [5], verbose=False), runs=1),
        "statsmodels",
        1.0,
    )
    peer_g = grangercausalitytests(np.column_stack([x, y]), [5], verbose=False)[5][0]["ssr_ftest"]
    print(f"{'':28s} F {engine_g['F']:.10g} vs {peer_g[0]:.10g}")
    window = 10_000  # statsmodels' Ljung-Box computes its ACF in O(n^2): windows keep it fair
    lb = transformers.ljung_box(window, window, 10, 1)
    windows = x.reshape(-1, window)
    row(
        f"ljung_box ({N // window} windows)",
        best(transform(lb)),
        best(lambda: [acorr_ljungbox(w, lags=[10]) for w in windows], runs=1),
        "statsmodels",
        1.0,
    )
    engine_lb = j.transform(lb).toArrays()[1][0]["statistic"]
    print(f"{'':28s} Q {engine_lb:.10g} vs {acorr_ljungbox(windows[0], lags=[10])['lb_stat'].iloc[0]:.10g}")

    print(f"-- DTW, two {DTW_N:,}-point series")
    a, b = rng.normal(size=DTW_N).tolist(), rng.normal(size=DTW_N).tolist()
    sa, sb = factory.list(a)._j_ts, factory.list(b)._j_ts
    dtw = reducers.dtw(None)
    engine = best(lambda: sa.reduce(sb, dtw))
    peer = best(lambda: dtw_reference(a, b), runs=1)
    assert abs(sa.reduce(sb, dtw) - dtw_reference(a, b)) < 1e-6
    print(f"{'dtw':28s} engine {engine:8.4f} s   pure Python  {peer:8.4f} s   speed-up {peer / engine:7.1f}x")

    print("-- verdicts")
    for name, ratio, target in VERDICTS:
        report(name, ratio, target, at_most=True)
    report("dtw pure Python / engine", peer / engine, 100)


if __name__ == "__main__":
    main()
