"""Windowed feature extraction against tsfresh's rolling extraction on the same windows.

A random walk of 2,063 rows is cut into 2,000 windows of 64 rows. Our side is
`customTimeSeriesFeatures` (lookback 64, horizon 1) with a list of registry names; tsfresh's
side is `tsfresh.extract_features` on the rolled frame of the same windows (one id per window,
the frame that `roll_time_series` makes with `min_timeshift = max_timeshift = 63`, built here
with numpy so that only the extraction is timed) with the settings that compute the same
features (lags and orders at half the window, as our defaults take them). One worker is
`n_jobs=1` for us and `n_jobs=0` (no process pool) for tsfresh; four is `n_jobs=4` on both.
Each side runs twice, interleaved, and keeps its best time (once with --quick). The target is
our time at most 0.02 of tsfresh's, with one worker and with four.

Lists:
- the eleven dependence, entropy and fit features that the batch kernel used to leave to the
  per-window path, and every registry name that has a tsfresh counterpart; the answers are
  compared feature by feature on the first windows, the differences of definition printed
  beside them;
- every registry name in one list (the pandas aggregations among them as `pd_func_list`),
  against tsfresh computing every counterpart calculator this benchmark knows in one call;
- the registry names without a tsfresh counterpart. These have nothing to compare with, so
  they are timed against tsfresh's extraction of its one cheap calculator `mean` on the same
  windows: any tsfresh counterpart computes at least that much. The issue's target compares
  with tsfresh's extraction of the same features, which these names lack, so their figures are
  printed for information, without a verdict: each family's names in one list, and the
  slowest of them alone (found by timing each alone once, one worker), which bounds from above
  the ratio of any one of them against a counterpart.
Run: scripts/python benchmarks/features_rolling.py [--quick]
"""

import sys
import warnings

import numpy as np
import pandas as pd
from _harness import report, timed
from tsfresh import extract_features

from tessan_ts_libs import _kernels
from tessan_ts_libs.ombrel.transformers.feature_engineering.timeseries.tabrino import MAPPING
from tessan_ts_libs.ombrel.transformers.preprocessing.lumbrix import customTimeSeriesFeatures

WINDOWS, LOOKBACK = 2_000, 64
LAG = LOOKBACK // 2
TARGET = 0.02
COMPARED_WINDOWS = 200

# our registry name -> (tsfresh calculator, its parameters, column suffix, definitional note)
COUNTERPARTS = {
    "partial_auto_correlation": (
        "partial_autocorrelation",
        {"lag": LAG},
        f"lag_{LAG}",
        "tsfresh answers NaN from half the length on (it recurses to "
        "lag 31 all the same); we recurse on to the lag asked",
    ),
    "perm_entropy": (
        "permutation_entropy",
        {"tau": 1, "dimension": 3},
        "dimension_3__tau_1",
        "bits against nats: ours = tsfresh / ln 2",
    ),
    "friedrich_coefficients": ("friedrich_coefficients", {"coeff": 1, "m": 2, "r": 4}, "coeff_1__m_2__r_4", None),
    "max_langevin_fixed_point": ("max_langevin_fixed_point", {"m": 2, "r": 4}, "m_2__r_4", None),
    "augmented_dickey_fuller_teststat": (
        "augmented_dickey_fuller",
        {"attr": "teststat"},
        'attr_"teststat"__autolag_"AIC"',
        None,
    ),
    "augmented_dickey_fuller_p_value": (
        "augmented_dickey_fuller",
        {"attr": "pvalue"},
        'attr_"pvalue"__autolag_"AIC"',
        None,
    ),
    "augmented_dickey_fuller_used_lag": (
        "augmented_dickey_fuller",
        {"attr": "usedlag"},
        'attr_"usedlag"__autolag_"AIC"',
        None,
    ),
    "auto_correlation": ("autocorrelation", {"lag": LAG}, f"lag_{LAG}", None),
    "agg_auto_correlation_mean": (
        "agg_autocorrelation",
        {"f_agg": "mean", "maxlag": LAG},
        f'f_agg_"mean"__maxlag_{LAG}',
        None,
    ),
    "ar_coefficient": (
        "ar_coefficient",
        {"coeff": 1, "k": LAG},
        f"coeff_1__k_{LAG}",
        "tsfresh's AutoReg fit answers NaN for 32 lags on 64 values; we give the "
        "minimum-norm conditional least-squares answer",
    ),
    "cid_ce": ("cid_ce", {"normalize": False}, "normalize_False", None),
}
ELEVEN = list(COUNTERPARTS)
MORE = {
    "agg_auto_correlation_var": (
        "agg_autocorrelation",
        {"f_agg": "var", "maxlag": LAG},
        f'f_agg_"var"__maxlag_{LAG}',
        None,
    ),
    "agg_auto_correlation_median": (
        "agg_autocorrelation",
        {"f_agg": "median", "maxlag": LAG},
        f'f_agg_"median"__maxlag_{LAG}',
        None,
    ),
    "agg_auto_correlation_std": (
        "agg_autocorrelation",
        {"f_agg": "std", "maxlag": LAG},
        f'f_agg_"std"__maxlag_{LAG}',
        None,
    ),
    "c3": ("c3", {"lag": LAG}, f"lag_{LAG}", None),
    "time_reversal_asymmetry_statistic": ("time_reversal_asymmetry_statistic", {"lag": LAG}, f"lag_{LAG}", None),
    "symmetry_looking": ("symmetry_looking", {"r": 0.5}, "r_0.5", "1/0 against True/False"),
    "approximate_entropy": (
        "approximate_entropy",
        {"m": 1, "r": 0.2},
        "m_1__r_0.2",
        "tsfresh's tolerance is r times the deviation, ours is r itself",
    ),
    "abs_energy": ("abs_energy", None, "", None),
    "mean_abs_change": ("mean_abs_change", None, "", None),
    "mean_change": ("mean_change", None, "", None),
    "mean_second_derivate_central": ("mean_second_derivative_central", None, "", None),
    "count_above_mean": ("count_above_mean", None, "", None),
    "count_below_mean": ("count_below_mean", None, "", None),
    "last_location_of_maximum": ("last_location_of_maximum", None, "", None),
    "last_location_of_minimum": ("last_location_of_minimum", None, "", None),
    "first_location_of_maximum": ("first_location_of_maximum", None, "", None),
    "first_location_of_minimum": ("first_location_of_minimum", None, "", None),
    "longest_strike_below_mean": ("longest_strike_below_mean", None, "", None),
    "longest_strike_above_mean": ("longest_strike_above_mean", None, "", None),
    "variance": ("variance", None, "", None),
    "large_standard_deviation": ("large_standard_deviation", {"r": 2.0}, "r_2.0", None),
    "ratio_beyond_r_sigma": ("ratio_beyond_r_sigma", {"r": 2}, "r_2", None),
    "absoluate_sum_of_change": ("absolute_sum_of_changes", None, "", None),
    "quantile_25": ("quantile", {"q": 0.25}, "q_0.25", None),
    "quantile_75": ("quantile", {"q": 0.75}, "q_0.75", None),
    "fft_coefficient_abs": (
        "fft_coefficient",
        [{"attr": "abs", "coeff": k} for k in range(LAG + 1)],
        'attr_"abs"__coeff_{}',
        None,
    ),
    "fft_aggregated_centroid": ("fft_aggregated", {"aggtype": "centroid"}, 'aggtype_"centroid"', None),
    "fft_aggregated_variance": ("fft_aggregated", {"aggtype": "variance"}, 'aggtype_"variance"', None),
    "fft_aggregated_skew": ("fft_aggregated", {"aggtype": "skew"}, 'aggtype_"skew"', None),
    "fft_aggregated_kurtosis": (
        "fft_aggregated",
        {"aggtype": "kurtosis"},
        'aggtype_"kurtosis"',
        "tsfresh subtracts 3 c where the fourth central moment has 3 c^4",
    ),
    "energy_ratio_by_chunks": (
        "energy_ratio_by_chunks",
        {"num_segments": 10, "segment_focus": 1},
        "num_segments_10__segment_focus_1",
        None,
    ),
    "index_mass_quantile": ("index_mass_quantile", {"q": 0.5}, "q_0.5", None),
    "percentage_of_reoccurring_datapoints_to_all_datapoints": (
        "percentage_of_reoccurring_datapoints_to_all_datapoints",
        None,
        "",
        None,
    ),
    "percentage_of_reoccurring_values_to_all_values": (
        "percentage_of_reoccurring_values_to_all_values",
        None,
        "",
        None,
    ),
    "sum_of_reoccurring_values": ("sum_of_reoccurring_values", None, "", None),
    "sum_of_reoccurring_data_points": ("sum_of_reoccurring_data_points", None, "", None),
    "ratio_unique_value_number_to_tidelane_length": ("ratio_value_number_to_time_series_length", None, "", None),
    "has_duplicate": ("has_duplicate", None, "", None),
    "has_duplicate_max": ("has_duplicate_max", None, "", None),
    "has_duplicate_min": ("has_duplicate_min", None, "", None),
    "variance_larger_than_standard_deviation": ("variance_larger_than_standard_deviation", None, "", None),
}
REGISTRY_WITH_PEER = {**COUNTERPARTS, **MORE}
# pandas aggregation -> tsfresh calculator (tsfresh's deviation divides by n, pandas' by n - 1)
PANDAS_COUNTERPARTS = {
    "mean": "mean",
    "max": "maximum",
    "min": "minimum",
    "median": "median",
    "std": "standard_deviation",
    "sum": "sum_values",
    "count": "length",
    "skew": "skewness",
    "kurt": "kurtosis",
}
# the registry's pandas aggregations map to their own names
PANDAS_NAMES = [name for name, entry in MAPPING.items() if entry == name]
FUNCTION_NAMES = [name for name in MAPPING if name not in PANDAS_NAMES]
# the families of registry names without a tsfresh counterpart that the kernel took in last
FAMILIES = {
    "spread and flux": [
        "amplitude",
        "rate_of_cumulative_sum",
        "mean_variance",
        "autocor_length",
        "small_kurtosis",
        "median_abs_dev",
        "pair_slope_trend",
        "median_buffer_range_percentage",
        "flux_percentile_ratio_mid20",
        "flux_percentile_ratio_mid35",
        "flux_percentile_ratio_mid50",
        "flux_percentile_ratio_mid65",
        "flux_percentile_ratio_mid80",
        "percent_difference_flux_percentile",
        "percent_amplitude",
        "auto_covariance",
    ],
    "shape and outliers": [
        "anderson_darling",
        "g_skew",
        "burstiness",
        "improved_burstiness",
        "pearson_skewness",
        "bowley_skewness",
        "histogram_mode",
        "moments",
        "outlier_segment_count",
        "mean_outlier_test",
        "std_outlier_test",
        "p_left",
        "mean_abs_dev",
        "trimmed_mean",
    ],
    "levels and transforms": [
        "quantize",
        "box_cox",
        "relative_differencing",
        "logit",
        "ans_combe",
        "fisher",
        "discrete_cosine",
        "lumpiness",
        "stability",
        "median_crossing_points",
        "mean_crossing_points",
        "flat_spots",
        "high_low_mu",
        "piecewise_aggregate_mean",
        "piecewise_aggregate_median",
    ],
    "complexity and spectral entropy": [
        "fft_spectral_entropy",
        "welch_spectral_entropy",
        "svd_entropy",
        "petrosian_fd",
        "katz_fd",
        "sum_log_values",
        "geometric_mean",
        "mode_abs_change",
    ],
}
WITHOUT_PEER = [name for name in FUNCTION_NAMES if name not in REGISTRY_WITH_PEER]
_IN_FAMILIES = {name for names in FAMILIES.values() for name in names}
FAMILIES["earlier kernel names"] = [name for name in WITHOUT_PEER if name not in _IN_FAMILIES]
# tsfresh's cheapest extraction: what any counterpart costs at least
BASELINE = {"mean": None}


def tsfresh_settings(names, pandas_names=()):
    settings = {PANDAS_COUNTERPARTS[name]: None for name in pandas_names}
    for name in names:
        calculator, parameters, _, _ = REGISTRY_WITH_PEER[name]
        if parameters is None:
            settings[calculator] = None
            continue
        for entry in parameters if isinstance(parameters, list) else [parameters]:
            if entry not in settings.setdefault(calculator, []):
                settings[calculator].append(entry)
    return settings


def rolled_frame(windows):
    n, length = windows.shape
    return pd.DataFrame(
        {"id": np.repeat(np.arange(n), length), "time": np.tile(np.arange(length), n), "value": windows.ravel()}
    )


def ours(X, names, n_jobs, pandas_names=None):
    t = customTimeSeriesFeatures([0], [0], names, pandas_names, LOOKBACK, 1, n_jobs=n_jobs).fit(X)
    return t.transform(X)[0]


def theirs(frame, settings, n_jobs):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        return extract_features(
            frame,
            column_id="id",
            column_sort="time",
            default_fc_parameters=settings,
            n_jobs=n_jobs,
            disable_progressbar=True,
        )


def compare_answers(table, peer, names):
    """Prints, per name, whether the values agree with tsfresh's on the first windows."""
    start = 0
    for name, width in zip(names, _kernels.window_feature_widths(names, [], LOOKBACK)):
        calculator, _, suffix, note = REGISTRY_WITH_PEER[name]
        columns = [f"value__{calculator}" + (f"__{suffix.format(k)}" if suffix else "") for k in range(width)]
        mine = table[:COMPARED_WINDOWS, start : start + width].astype(float)
        start += width
        peer_values = peer[columns].to_numpy(float)[:COMPARED_WINDOWS]
        if name == "perm_entropy":
            peer_values = peer_values / np.log(2)
        agree = np.isclose(mine, peer_values, rtol=1e-6, atol=1e-9, equal_nan=True)
        verdict = "agree" if agree.all() else f"differ on {np.count_nonzero(~agree)}"
        print(f"  {name:<36} {verdict:<14} {note or ''}")


def best_of(calls, rounds):
    """(result, best seconds) per key of ``calls`` (key -> callable), the calls interleaved."""
    best = {}
    for _ in range(rounds):
        for key, call in calls.items():
            result, seconds = timed(call)
            if seconds < best.get(key, (None, np.inf))[1]:
                best[key] = (result, seconds)
    return best


def side_by_side(X, frame, names, settings, pandas_names=None):
    """Our extraction and tsfresh's with ``settings``, with one worker and with four."""
    return {
        ("ours", 1): lambda: ours(X, names, 1, pandas_names),
        ("tsfresh", 0): lambda: theirs(frame, settings, 0),
        ("ours", 4): lambda: ours(X, names, 4, pandas_names),
        ("tsfresh", 4): lambda: theirs(frame, settings, 4),
    }


def verdicts(label, ours_seconds, peer_seconds, peer_text="tsfresh"):
    """Prints our time against the peer's and the verdict lines, for one worker and for four."""
    met = True
    for workers, text in ((1, "one worker"), (4, "four workers")):
        mine, peer = ours_seconds[workers], peer_seconds[workers]
        print(f"  {text}: ours {mine:.3f} s, {peer_text} {peer:.2f} s")
        met &= report(f"{label}, {text} (our time / {peer_text}'s)", mine / peer, TARGET, at_most=True)
    return met


def run(label, X, frame, names, rounds):
    best = best_of(side_by_side(X, frame, names, tsfresh_settings(names)), rounds)
    print(f"{label}: {len(names)} names")
    compare_answers(best[("ours", 1)][0], best[("tsfresh", 0)][0], names)
    return verdicts(
        label,
        {1: best[("ours", 1)][1], 4: best[("ours", 4)][1]},
        {1: best[("tsfresh", 0)][1], 4: best[("tsfresh", 4)][1]},
    )


def run_registry(X, frame, rounds):
    """Every registry name in one list against every counterpart calculator in one call."""
    settings = tsfresh_settings(list(REGISTRY_WITH_PEER), PANDAS_NAMES)
    best = best_of(side_by_side(X, frame, FUNCTION_NAMES, settings, PANDAS_NAMES), rounds)
    label = "every registry name"
    print(
        f"{label}: {len(FUNCTION_NAMES)} names and {len(PANDAS_NAMES)} pandas aggregations; "
        f"tsfresh computes the {len(settings)} counterpart calculators"
    )
    return verdicts(
        label,
        {1: best[("ours", 1)][1], 4: best[("ours", 4)][1]},
        {1: best[("tsfresh", 0)][1], 4: best[("tsfresh", 4)][1]},
    )


def slowest_alone(X):
    """The registry name without a counterpart that takes longest alone, one worker, one run."""
    seconds = {name: timed(lambda name=name: ours(X, [name], 1))[1] for name in WITHOUT_PEER}
    return max(seconds, key=seconds.get)


def run_without_peer(X, frame, rounds):
    """Each family's names without a counterpart, and the slowest alone, against tsfresh's mean
    (information: the target compares with the same features, which tsfresh lacks)."""
    slowest = slowest_alone(X)
    lists = {f"{family} (no counterpart)": names for family, names in FAMILIES.items() if names}
    lists[f"slowest alone: {slowest}"] = [slowest]
    calls = {("tsfresh", 0): lambda: theirs(frame, BASELINE, 0), ("tsfresh", 4): lambda: theirs(frame, BASELINE, 4)}
    for label, names in lists.items():
        for workers in (1, 4):
            calls[(label, workers)] = lambda names=names, workers=workers: ours(X, names, workers)
    best = best_of(calls, rounds)
    print(
        "names without a tsfresh counterpart, against tsfresh's extraction of `mean` alone on the "
        "same windows (any counterpart costs tsfresh at least that)"
    )
    peer = {1: best[("tsfresh", 0)][1], 4: best[("tsfresh", 4)][1]}
    for label, names in lists.items():
        print(f"{label}: {len(names)} names")
        mine = {workers: best[(label, workers)][1] for workers in (1, 4)}
        for workers, text in ((1, "one worker"), (4, "four workers")):
            print(
                f"  {text}: ours {mine[workers]:.3f} s, tsfresh mean {peer[workers]:.2f} s, "
                f"ratio {mine[workers] / peer[workers]:.3g} (information, no target: "
                f"{len(names)} name(s) against tsfresh's one cheapest calculator)"
            )


def main():
    quick = "--quick" in sys.argv
    rounds = 1 if quick else 2
    rng = np.random.default_rng(0)
    X = rng.normal(size=(WINDOWS + LOOKBACK - 1 + 1, 1)).cumsum(axis=0)
    windows = np.lib.stride_tricks.sliding_window_view(X[:-1, 0], LOOKBACK)[:WINDOWS]
    frame = rolled_frame(windows)
    print(f"{WINDOWS} windows of {LOOKBACK} rows, best of {rounds}")
    met = run("eleven dependence and fit features", X, frame, ELEVEN, rounds)
    met &= run("every registry name with a tsfresh counterpart", X, frame, list(REGISTRY_WITH_PEER), rounds)
    met &= run_registry(X, frame, rounds)
    run_without_peer(X, frame, rounds)
    return met


if __name__ == "__main__":
    main()
