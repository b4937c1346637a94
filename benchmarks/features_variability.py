"""Per-call cost of the variability and shape features.

1,000 random series of 1,000 values; for each feature the mean time of one call with its
defaults, next to a direct numpy/scipy/pandas computation of the same quantity where one
exists, and the ratio (ours / direct; below 1 means we are faster).
"""

import itertools
import math

import numpy as np
import pandas as pd
from _harness import per_call, report
from scipy import stats
from statsmodels.tsa.stattools import acf

from tessan_ts_libs.ombrel.transformers.feature_engineering.timeseries import (
    _flux,
    _levels,
    _outliers,
    _proportions,
    _shape,
    _spread,
)
from tessan_ts_libs.ombrel.transformers.feature_engineering.timeseries import functions as F

N_SERIES, LENGTH = 1000, 1000
_FAMILY_NAMES = {
    name for family in (_spread, _outliers, _flux, _shape, _levels, _proportions) for name in family.__all__
}
NAMES = [name for name in F.__all__ if name in _FAMILY_NAMES]


def _nearest(x, q):
    return np.percentile(x, q, method="nearest")


def _flux(lower, upper):
    return lambda x: (_nearest(x, upper) - _nearest(x, lower)) / (_nearest(x, 95) - _nearest(x, 5))


def _amplitude(x):
    s = np.sort(x)
    k = math.ceil(0.05 * len(x))
    return (np.median(s[-k:]) - np.median(s[:k])) / 2.0


def _autocor_length(x):
    below = np.flatnonzero(acf(x, nlags=min(len(x) // 2, 100)) < np.exp(-1))
    return int(below[0]) if below.size else 1


def _small_kurtosis(x):
    n = len(x)
    total = sum(((x - np.mean(x)) / np.std(x)) ** 4)
    c1 = n * (n + 1) / ((n - 1) * (n - 2) * (n - 3))
    return c1 * total - 3 * (n - 1) ** 2 / ((n - 2) * (n - 3))


def _pair_slope_trend(x):
    d = np.diff(x[-(len(x) // 4) :])
    return float(len(np.where(d > 0)[0]) - len(np.where(d <= 0)[0])) / (len(x) // 4)


def _tiles_var(x, width, per_tile):
    return np.var([per_tile(x[i : i + width]) for i in range(0, len(x) - width + 1, width)], ddof=1)


def _crossings(x, midline):
    flags = x <= midline
    return np.sum((flags[:-1] & ~flags[1:]) | (flags[1:] & ~flags[:-1]))


def _flat_spots(x):
    bins = pd.cut(x, 10, include_lowest=True, labels=False)
    return max(sum(1 for _ in run) for _, run in itertools.groupby(bins))


def _high_low_mu(x):
    mu = np.mean(x)
    return (np.mean(x[np.where(x > mu)]) - mu) / (mu - np.mean(x[np.where(x < mu)]))


def _bowley(x):
    q25, q50, q75 = np.quantile(x, 0.25), np.quantile(x, 0.5), np.quantile(x, 0.75)
    return (q75 + q25 - 2 * q50) / (q75 - q25)


def _g_skew(x):
    f3, f97 = np.percentile(x, 3), np.percentile(x, 97)
    return np.median(x[x <= f3]) + np.median(x[x >= f97]) - 2 * np.median(x)


def _histogram_mode(x):
    counts, edges = np.histogram(x, bins="auto")
    centres = np.mean([edges[:-1], edges[1:]], axis=0)
    return np.mean(centres[np.where(counts == counts.max())])


def _kept(x, per=2):
    return x[np.where((x > np.percentile(x, per)) & (x < np.percentile(x, 100 - per)))]


def _outlier_segment_count(x, consecutive=3):
    n, m, sigma = len(x), np.mean(x), np.std(x)
    count = 0
    for i in range(n - consecutive + 1):
        flag = False
        for j in range(consecutive):
            value = x[i + j]
            if value > m + 2 * sigma or value < m - 2 * sigma:
                flag = True
            else:
                flag = False
                break
        count += flag
    return count * 1.0 / (n - consecutive + 1)


def _within(x, centre, spread):
    return np.mean((x >= centre - spread) & (x <= centre + spread))


DIRECT = {
    "amplitude": _amplitude,
    "rate_of_cumulative_sum": lambda x: np.ptp(np.cumsum(x - np.mean(x)) / (len(x) * np.std(x))),
    "mean_variance": lambda x: np.std(x) / np.mean(x),
    "autocor_length": _autocor_length,
    "outlier_segment_count": _outlier_segment_count,
    "small_kurtosis": _small_kurtosis,
    "median_abs_dev": lambda x: np.median(np.abs(x - np.median(x))),
    "median_buffer_range_percentage": lambda x: np.mean(np.abs(x - np.median(x)) < np.ptp(x) / 10),
    "pair_slope_trend": _pair_slope_trend,
    "flux_percentile_ratio_mid20": _flux(40, 60),
    "flux_percentile_ratio_mid35": _flux(32.5, 67.5),
    "flux_percentile_ratio_mid50": _flux(25, 75),
    "flux_percentile_ratio_mid65": _flux(17.5, 82.5),
    "flux_percentile_ratio_mid80": _flux(10, 90),
    "percent_difference_flux_percentile": lambda x: (_nearest(x, 95) - _nearest(x, 5)) / np.median(x),
    "percent_amplitude": lambda x: np.max(np.abs(x - np.median(x))) / np.median(x),
    "anderson_darling": lambda x: 1 / (1.0 + np.exp(-10 * (stats.anderson(x)[0] - 0.3))),
    "g_skew": _g_skew,
    "lumpiness": lambda x: _tiles_var(x, 2, lambda t: np.var(t, ddof=1)),
    "stability": lambda x: _tiles_var(x, 1, np.mean),
    "median_crossing_points": lambda x: _crossings(x, np.median(x)),
    "mean_crossing_points": lambda x: _crossings(x, np.mean(x)),
    "flat_spots": _flat_spots,
    "high_low_mu": _high_low_mu,
    "burstiness": lambda x: (np.std(x) / np.mean(x) - 1) / (np.std(x) / np.mean(x) + 1),
    "improved_burstiness": lambda x: stats.variation(x),
    "pearson_skewness": lambda x: (3 * np.mean(x) - np.median(x)) / np.std(x),
    "bowley_skewness": _bowley,
    "histogram_mode": _histogram_mode,
    "moments": lambda x: stats.moment(x, moment=1) / np.std(x),
    "mean_outlier_test": lambda x: np.mean(_kept(x)),
    "std_outlier_test": lambda x: np.std(_kept(x)) / np.std(x),
    "piecewise_aggregate_mean": lambda x: np.array([p.mean() for p in np.array_split(x, 3)]),
    "piecewise_aggregate_median": lambda x: np.array([np.median(p) for p in np.array_split(x, 3)]),
    "p_left": lambda x: np.quantile(np.abs(x - np.mean(x)), 0.9) / np.std(x),
    "proportion_values_positive": lambda x: np.mean(x > 0),
    "proportion_values_zero": lambda x: np.mean(x == 0),
    "mean_abs_dev": lambda x: np.mean(np.abs(x - np.mean(x))),
    "trimmed_mean": lambda x: stats.trim_mean(x, 0.1),
    "unique_prop": lambda x: len(np.unique(x)) / len(x),
    "proportion_within_std_mean": lambda x: _within(x, np.mean(x), np.std(x)),
    "proportion_within_std_median": lambda x: _within(x, np.median(x), 1.35 * stats.iqr(x)),
    "coefficient_variation": lambda x: np.std(x) / np.mean(x),
    "mle_gaussian": lambda x: np.array(stats.norm.fit(x)),
    "mle_uniform": lambda x: np.array(stats.uniform.fit(x)),
    "variance_larger_than_standard_deviation": lambda x: int(np.var(x) > np.sqrt(np.var(x))),
    "has_duplicate_max": lambda x: int(np.sum(x == np.max(x)) >= 2),
    "has_duplicate_min": lambda x: int(np.sum(x == np.min(x)) >= 2),
    "has_duplicate": lambda x: int(len(x) != len(np.unique(x))),
}


def main():
    rng = np.random.default_rng(0)
    series = [rng.normal(5.0, 2.0, size=LENGTH) for _ in range(N_SERIES)]
    print(f"{N_SERIES} series of {LENGTH} values; mean time per call in microseconds")
    print(f"{'feature':42s} {'ours':>9s} {'direct':>9s} {'ratio':>7s}")
    ratios = []
    for name in NAMES:
        ours = per_call(getattr(F, name), series) * 1e6
        direct = DIRECT.get(name)
        if direct is None:
            print(f"{name:42s} {ours:9.1f} {'-':>9s} {'-':>7s}")
            continue
        peer = per_call(direct, series) * 1e6
        ratios.append(ours / peer)
        print(f"{name:42s} {ours:9.1f} {peer:9.1f} {ours / peer:7.2f}")
    overall = math.exp(np.mean(np.log(ratios)))
    report(f"geometric mean over {len(ratios)} variability features (ours / direct)", overall, 3, at_most=True)


if __name__ == "__main__":
    main()
