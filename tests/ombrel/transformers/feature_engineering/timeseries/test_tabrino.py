import random

import numpy as np
import pytest

from tessan_ts_libs.ombrel.transformers.feature_engineering.timeseries import functions, tabrino

PANDAS_NAMES = ["mean", "max", "min", "median", "std", "sum", "count", "skew", "kurt"]

# The registry's keys in their documented order.
KEYS = PANDAS_NAMES + [
    "quantile_25",
    "quantile_75",
    "quantile_range",
    "rate_of_change",
    "sum_of_change",
    "absoluate_sum_of_change",
    "trend_slop",
    "abs_energy",
    "mean_abs_change",
    "mean_change",
    "mean_second_derivate_central",
    "count_above_mean",
    "count_below_mean",
    "corr_coefficient",
    "delta_diff",
    "past_value",
    "fft_coefficient_real",
    "fft_coefficient_abs",
    "fft_aggregated_centroid",
    "fft_aggregated_skew",
    "variance",
    "last_location_of_maximum",
    "last_location_of_minimum",
    "first_location_of_maximum",
    "first_location_of_minimum",
    "ratio_beyond_r_sigma",
    "large_standard_deviation",
    "longest_strike_below_mean",
    "longest_strike_above_mean",
    "percentage_of_reoccurring_datapoints_to_all_datapoints",
    "percentage_of_reoccurring_values_to_all_values",
    "sum_of_reoccurring_values",
    "sum_of_reoccurring_data_points",
    "ratio_unique_value_number_to_tidelane_length",
    "amplitude",
    "rate_of_cumulative_sum",
    "mean_variance",
    "autocor_length",
    "outlier_segment_count",
    "small_kurtosis",
    "median_abs_dev",
    "median_buffer_range_percentage",
    "pair_slope_trend",
    "flux_percentile_ratio_mid20",
    "flux_percentile_ratio_mid35",
    "flux_percentile_ratio_mid50",
    "flux_percentile_ratio_mid65",
    "flux_percentile_ratio_mid80",
    "percent_difference_flux_percentile",
    "percent_amplitude",
    "anderson_darling",
    "g_skew",
    "cumsum",
    "quantize",
    "box_cox",
    "differencing",
    "relative_differencing",
    "logit",
    "ans_combe",
    "fisher",
    "lumpiness",
    "stability",
    "median_crossing_points",
    "mean_crossing_points",
    "flat_spots",
    "high_low_mu",
    "burstiness",
    "improved_burstiness",
    "pearson_skewness",
    "bowley_skewness",
    "histogram_mode",
    "moments",
    "mean_outlier_test",
    "std_outlier_test",
    "piecewise_aggregate_mean",
    "piecewise_aggregate_median",
    "p_left",
    "proportion_values_positive",
    "proportion_values_zero",
    "mean_abs_dev",
    "trimmed_mean",
    "unique_prop",
    "proportion_within_std_mean",
    "proportion_within_std_median",
    "coefficient_variation",
    "mle_gaussian",
    "mle_uniform",
    "variance_larger_than_standard_deviation",
    "has_duplicate_max",
    "has_duplicate_min",
    "has_duplicate",
    "approximate_entropy",
    "auto_correlation",
    "auto_covariance",
    "time_reversal_asymmetry_statistic",
    "c3",
    "cid_ce",
    "ar_coefficient",
    "symmetry_looking",
    "agg_auto_correlation_var",
    "agg_auto_correlation_median",
    "agg_auto_correlation_mean",
    "agg_auto_correlation_std",
    "energy_ratio_by_chunks",
    "index_mass_quantile",
    "friedrich_coefficients",
    "augmented_dickey_fuller_teststat",
    "augmented_dickey_fuller_p_value",
    "augmented_dickey_fuller_used_lag",
    "partial_auto_correlation",
    "fft_aggregated_variance",
    "fft_aggregated_kurtosis",
    "max_langevin_fixed_point",
    "petrosian_fd",
    "katz_fd",
    "perm_entropy",
    "fft_spectral_entropy",
    "welch_spectral_entropy",
    "svd_entropy",
    "discrete_cosine",
    "normalised_count_above_mean",
    "normalised_count_below_mean",
    "sum_log_values",
    "mode_abs_change",
    "geometric_mean",
    "count_nan",
    "z_score",
    "wavelet_feature_haar",
    "identity",
]

RENAMED = {
    "absoluate_sum_of_change": "absoluate_sum_of_changes",
    "mean_second_derivate_central": "mean_second_derivative_central",
    "wavelet_feature_haar": "brisquor",
}


def test_mapping_keys_in_documented_order():
    assert list(tabrino.MAPPING) == KEYS
    assert len(KEYS) == 138


def test_pandas_names_map_to_themselves_and_others_to_their_function():
    for name in KEYS:
        expected = name if name in PANDAS_NAMES else getattr(functions, RENAMED.get(name, name))
        assert tabrino.mapper(name) is expected, name


@pytest.mark.parametrize(
    "name",
    [
        "absoluate_sum_of_changes",
        "brisquor",
        "mean_second_derivative_central",
        "quantile",
        "var",
    ],
)
def test_mapper_refuses_function_names_that_are_not_keys(name):
    with pytest.raises(KeyError, match=name):
        tabrino.mapper(name)


def test_random_featureset_splits_draw_in_draw_order(monkeypatch):
    drawn = ["std", "trend_slop", "mean", "identity", "kurt"]
    monkeypatch.setattr(random, "sample", lambda population, k: drawn[:k])
    assert tabrino.get_random_featureset(5) == (["std", "mean", "kurt"], ["trend_slop", "identity"])
    assert tabrino.get_random_featureset(1) == (["std"], None)
    assert tabrino.get_random_featureset(0) == (None, None)


def test_random_featureset_of_every_key():
    pandas_names, function_names = tabrino.get_random_featureset(138)
    assert sorted(pandas_names) == sorted(PANDAS_NAMES)
    assert sorted(function_names) == sorted(KEYS[9:])


def test_random_featureset_draws_uniformly_without_replacement():
    random.seed(12345)
    counts = dict.fromkeys(KEYS, 0)
    for _ in range(2000):
        pandas_names, function_names = tabrino.get_random_featureset(3)
        drawn = (pandas_names or []) + (function_names or [])
        assert len(set(drawn)) == 3
        for name in drawn:
            counts[name] += 1
    # each key is drawn with probability 3/138: 43.5 expected draws, a 6-sigma band
    assert all(4 <= count <= 85 for count in counts.values())


@pytest.mark.parametrize(
    "size, error, message",
    [
        (139, ValueError, "feature_set_size=139 must be between 0 and 138"),
        (-1, ValueError, "feature_set_size=-1 must be between 0 and 138"),
        (2.0, TypeError, "feature_set_size must be an integer, got 2.0"),
        (True, TypeError, "feature_set_size must be an integer, got True"),
    ],
)
def test_random_featureset_refuses_bad_sizes(size, error, message):
    with pytest.raises(error, match=message):
        tabrino.get_random_featureset(size)


def test_function_entries_accept_a_window_series():
    import pandas as pd

    window = pd.Series(np.array([1.0, 3.0, 2.0, 5.0, 4.0, 4.5]))
    assert tabrino.mapper("absoluate_sum_of_change")(window) == pytest.approx(7.5)
    np.testing.assert_array_equal(tabrino.mapper("identity")(window), window.to_numpy())
