"""Per-call cost of the core feature functions next to the bare numpy/scipy computation.

Every feature runs on 1,000 random series of 1,000 values. The ratio shows what the input
check, the NaN filter and the conversions cost on top of the statistic itself.
"""

import numpy as np
import scipy.fftpack
import scipy.special
import scipy.stats
from _harness import per_call, report

import tessan_ts_libs.ombrel.transformers.feature_engineering.timeseries.functions as F

SERIES = 1000
LENGTH = 1000


def _runs(x):
    flags = np.concatenate(([0], x.view(np.int8), [0]))
    edges = np.diff(flags)
    return np.max(np.flatnonzero(edges == -1) - np.flatnonzero(edges == 1), initial=0)


def _recurring(x):
    values, counts = np.unique(x, return_counts=True)
    return values, counts


# feature name -> the same statistic computed directly (None where no library call exists)
PEERS = {
    "mean": np.mean,
    "sum_values": np.sum,
    "minimum": np.min,
    "maximum": np.max,
    "median": np.median,
    "std": np.std,
    "variance": np.var,
    "count": lambda x: np.count_nonzero(~np.isnan(x)),
    "skew": scipy.stats.skew,
    "kurtosis": scipy.stats.kurtosis,
    "quantile": lambda x: np.quantile(x, 0.5),
    "quantile_25": lambda x: np.quantile(x, 0.25),
    "quantile_75": lambda x: np.quantile(x, 0.75),
    "quantile_range": lambda x: np.quantile(x, 0.75) - np.quantile(x, 0.25),
    "geometric_mean": scipy.stats.gmean,
    "sum_log_values": lambda x: np.sum(np.log(x[x != 0])),
    "rate_of_change": lambda x: (x[-1] - x[0]) / len(x),
    "sum_of_change": lambda x: np.sum(np.diff(x)),
    "absoluate_sum_of_changes": lambda x: np.sum(np.abs(np.diff(x))),
    "trend_slop": lambda x: scipy.stats.linregress(np.arange(len(x)), x)[0],
    "abs_energy": lambda x: np.dot(x, x),
    "mean_abs_change": lambda x: np.mean(np.abs(np.diff(x))),
    "mean_change": lambda x: np.mean(np.diff(x)),
    "mean_second_derivative_central": lambda x: np.mean(np.diff(x, 2)) / 2,
    "corr_coefficient": lambda x: scipy.stats.linregress(np.arange(len(x)), x)[2],
    "delta_diff": lambda x: x[-1] - x[0],
    "past_value": lambda x: x[0],
    "mode_abs_change": lambda x: scipy.stats.mode(np.abs(np.diff(x)), keepdims=True)[0],
    "count_above_mean": lambda x: np.count_nonzero(x > np.mean(x)),
    "count_below_mean": lambda x: np.count_nonzero(x < np.mean(x)),
    "last_location_of_maximum": lambda x: 1.0 - np.argmax(x[::-1]) / len(x),
    "last_location_of_minimum": lambda x: 1.0 - np.argmin(x[::-1]) / len(x),
    "first_location_of_maximum": lambda x: np.argmax(x) / len(x),
    "first_location_of_minimum": lambda x: np.argmin(x) / len(x),
    "ratio_beyond_r_sigma": lambda x: np.mean(np.abs(x - np.mean(x)) > 2.0 * np.std(x)),
    "large_standard_deviation": lambda x: np.std(x) > 2.0 * np.ptp(x),
    "longest_strike_below_mean": lambda x: _runs(x <= np.mean(x)),
    "longest_strike_above_mean": lambda x: _runs(x >= np.mean(x)),
    "count_nan": lambda x: np.count_nonzero(np.isnan(x)),
    "normalised_count_below_mean": lambda x: np.mean(x < np.mean(x)),
    "normalised_count_above_mean": lambda x: np.mean(x > np.mean(x)),
    "percentage_of_reoccurring_datapoints_to_all_datapoints": lambda x: np.mean(_recurring(x)[1] > 1),
    "percentage_of_reoccurring_values_to_all_values": None,
    "sum_of_reoccurring_values": None,
    "sum_of_reoccurring_data_points": None,
    "ratio_unique_value_number_to_tidelane_length": lambda x: len(np.unique(x)) / len(x),
    "cumsum": np.cumsum,
    "quantize": None,
    "box_cox": lambda x: scipy.special.boxcox(np.maximum(x, 1e-20), 1),
    "differencing": np.diff,
    "relative_differencing": None,
    "logit": scipy.special.logit,
    "ans_combe": lambda x: 2 * np.sqrt(x + 0.375),
    "fisher": lambda x: np.arctanh(np.clip(x, 1e-8 - 1, 1 - 1e-8)),
    "z_score": scipy.stats.zscore,
    "fft_coefficient_real": lambda x: np.fft.rfft(x).real,
    "fft_coefficient_abs": lambda x: np.abs(np.fft.rfft(x)),
    "discrete_cosine": scipy.fftpack.dct,
    "identity": np.array,
    "brisquor": None,
}
# the simple statistics, whose ratio should stay under 3
SIMPLE = [
    "mean",
    "sum_values",
    "minimum",
    "maximum",
    "median",
    "std",
    "variance",
    "count",
    "quantile",
    "sum_of_change",
    "absoluate_sum_of_changes",
    "mean_abs_change",
    "mean_change",
    "count_above_mean",
    "count_below_mean",
    "first_location_of_maximum",
    "cumsum",
    "differencing",
    "fft_coefficient_abs",
]


def microseconds(function, series, repeats=3):
    return per_call(function, series, repeats) * 1e6


def _moment_ratio(x, order, power):
    d = x - x.mean()
    return np.mean(d**order) / np.mean(d**2) ** power


# the cheapest features next to the plain numpy expression of their formula; the features
# must read every value (NaN and infinity checks), so their references read every value too
CHEAP = {
    "mean_change": lambda x: np.mean(np.diff(x)),
    "mean_second_derivative_central": lambda x: np.mean(np.diff(x, 2)) / 2,
    "abs_energy": lambda x: np.dot(x, x),
    "skew": lambda x: _moment_ratio(x, 3, 1.5),
    "kurtosis": lambda x: _moment_ratio(x, 4, 2.0) - 3.0,
}
CHEAP_TARGET = 1.5


def cheap_features(rng):
    print(f"\ncheap features next to the plain numpy expression (target ratio {CHEAP_TARGET})")
    print(f"{'feature':34s} {'length':>7s} {'ours':>9s} {'numpy':>9s} {'ratio':>7s}")
    worst = dict.fromkeys(CHEAP, 0.0)
    for length in (1_000, 10_000):
        series = [rng.uniform(0.01, 0.99, size=length) for _ in range(200)]
        for name, plain in CHEAP.items():
            ours, theirs = microseconds(getattr(F, name), series, 5), microseconds(plain, series, 5)
            ratio = ours / theirs
            worst[name] = max(worst[name], ratio)
            print(f"{name:34s} {length:7d} {ours:9.2f} {theirs:9.2f} {ratio:7.2f}")
    for name, ratio in worst.items():
        report(f"{name}, worst length (ours / numpy)", ratio, CHEAP_TARGET, at_most=True)


def main():
    rng = np.random.default_rng(0)
    series = [rng.uniform(0.01, 0.99, size=LENGTH) for _ in range(SERIES)]
    total_ours = total_peer = 0.0
    worst_simple = 0.0
    print(f"{SERIES} series of {LENGTH} values; microseconds per call")
    print(f"{'feature':56s} {'ours':>9s} {'numpy/scipy':>12s} {'ratio':>7s}")
    for name, peer in PEERS.items():
        ours = microseconds(getattr(F, name), series)
        total_ours += ours
        if peer is None:
            print(f"{name:56s} {ours:9.1f} {'-':>12s} {'-':>7s}")
            continue
        theirs = microseconds(peer, series)
        total_peer += theirs
        ratio = ours / theirs
        if name in SIMPLE:
            worst_simple = max(worst_simple, ratio)
        print(f"{name:56s} {ours:9.1f} {theirs:12.1f} {ratio:7.2f}")
    print(f"{'total (all features / all peers)':56s} {total_ours:9.1f} {total_peer:12.1f}")
    report("worst simple statistic (ours / numpy-scipy)", worst_simple, 3, at_most=True)
    cheap_features(rng)


if __name__ == "__main__":
    main()
