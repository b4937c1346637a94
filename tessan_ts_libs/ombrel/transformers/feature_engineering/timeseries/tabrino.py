"""The feature registry: every window feature by name.

``MAPPING`` maps each feature name either to a pandas aggregation name (the nine first keys,
which map to themselves and are handed to pandas, never called) or to a feature function of
the ``functions`` module. The order of the keys is part of the interface: random feature sets
are drawn from the keys in this order.
"""

import random

from tessan_ts_libs.ombrel.transformers.feature_engineering.timeseries.functions import (
    quantile_25, quantile_75, quantile_range, rate_of_change, sum_of_change,
    absoluate_sum_of_changes, trend_slop, abs_energy, mean_abs_change, mean_change,
    mean_second_derivative_central, count_above_mean, count_below_mean, corr_coefficient,
    delta_diff, past_value, fft_coefficient_real, fft_coefficient_abs, fft_aggregated_centroid,
    fft_aggregated_skew, variance, last_location_of_maximum, last_location_of_minimum,
    first_location_of_maximum, first_location_of_minimum, ratio_beyond_r_sigma,
    large_standard_deviation, longest_strike_below_mean, longest_strike_above_mean,
    percentage_of_reoccurring_datapoints_to_all_datapoints,
    percentage_of_reoccurring_values_to_all_values, sum_of_reoccurring_values,
    sum_of_reoccurring_data_points, ratio_unique_value_number_to_tidelane_length, amplitude,
    rate_of_cumulative_sum, mean_variance, autocor_length, outlier_segment_count,
    small_kurtosis, median_abs_dev, median_buffer_range_percentage, pair_slope_trend,
    flux_percentile_ratio_mid20, flux_percentile_ratio_mid35, flux_percentile_ratio_mid50,
    flux_percentile_ratio_mid65, flux_percentile_ratio_mid80,
    percent_difference_flux_percentile, percent_amplitude, anderson_darling, g_skew, cumsum,
    quantize, box_cox, differencing, relative_differencing, logit, ans_combe, fisher,
    lumpiness, stability, median_crossing_points, mean_crossing_points, flat_spots,
    high_low_mu, burstiness, improved_burstiness, pearson_skewness, bowley_skewness,
    histogram_mode, moments, mean_outlier_test, std_outlier_test, piecewise_aggregate_mean,
    piecewise_aggregate_median, p_left, proportion_values_positive, proportion_values_zero,
    mean_abs_dev, trimmed_mean, unique_prop, proportion_within_std_mean,
    proportion_within_std_median, coefficient_variation, mle_gaussian, mle_uniform,
    variance_larger_than_standard_deviation, has_duplicate_max, has_duplicate_min,
    has_duplicate, approximate_entropy, auto_correlation, auto_covariance,
    time_reversal_asymmetry_statistic, c3, cid_ce, ar_coefficient, symmetry_looking,
    agg_auto_correlation_var, agg_auto_correlation_median, agg_auto_correlation_mean,
    agg_auto_correlation_std, energy_ratio_by_chunks, index_mass_quantile,
    friedrich_coefficients, augmented_dickey_fuller_teststat, augmented_dickey_fuller_p_value,
    augmented_dickey_fuller_used_lag, partial_auto_correlation, fft_aggregated_variance,
    fft_aggregated_kurtosis, max_langevin_fixed_point, petrosian_fd, katz_fd, perm_entropy,
    fft_spectral_entropy, welch_spectral_entropy, svd_entropy, discrete_cosine,
    normalised_count_above_mean, normalised_count_below_mean, sum_log_values, mode_abs_change,
    geometric_mean, count_nan, z_score, brisquor, identity,
)
from tessan_ts_libs.utils._validation import check_int

_PANDAS_NAMES = ("mean", "max", "min", "median", "std", "sum", "count", "skew", "kurt")

MAPPING = {name: name for name in _PANDAS_NAMES}
MAPPING.update({
    "quantile_25": quantile_25,
    "quantile_75": quantile_75,
    "quantile_range": quantile_range,
    "rate_of_change": rate_of_change,
    "sum_of_change": sum_of_change,
    "absoluate_sum_of_change": absoluate_sum_of_changes,
    "trend_slop": trend_slop,
    "abs_energy": abs_energy,
    "mean_abs_change": mean_abs_change,
    "mean_change": mean_change,
    "mean_second_derivate_central": mean_second_derivative_central,
    "count_above_mean": count_above_mean,
    "count_below_mean": count_below_mean,
    "corr_coefficient": corr_coefficient,
    "delta_diff": delta_diff,
    "past_value": past_value,
    "fft_coefficient_real": fft_coefficient_real,
    "fft_coefficient_abs": fft_coefficient_abs,
    "fft_aggregated_centroid": fft_aggregated_centroid,
    "fft_aggregated_skew": fft_aggregated_skew,
    "variance": variance,
    "last_location_of_maximum": last_location_of_maximum,
    "last_location_of_minimum": last_location_of_minimum,
    "first_location_of_maximum": first_location_of_maximum,
    "first_location_of_minimum": first_location_of_minimum,
    "ratio_beyond_r_sigma": ratio_beyond_r_sigma,
    "large_standard_deviation": large_standard_deviation,
    "longest_strike_below_mean": longest_strike_below_mean,
    "longest_strike_above_mean": longest_strike_above_mean,
    "percentage_of_reoccurring_datapoints_to_all_datapoints":
        percentage_of_reoccurring_datapoints_to_all_datapoints,
    "percentage_of_reoccurring_values_to_all_values":
        percentage_of_reoccurring_values_to_all_values,
    "sum_of_reoccurring_values": sum_of_reoccurring_values,
    "sum_of_reoccurring_data_points": sum_of_reoccurring_data_points,
    "ratio_unique_value_number_to_tidelane_length": ratio_unique_value_number_to_tidelane_length,
    "amplitude": amplitude,
    "rate_of_cumulative_sum": rate_of_cumulative_sum,
    "mean_variance": mean_variance,
    "autocor_length": autocor_length,
    "outlier_segment_count": outlier_segment_count,
    "small_kurtosis": small_kurtosis,
    "median_abs_dev": median_abs_dev,
    "median_buffer_range_percentage": median_buffer_range_percentage,
    "pair_slope_trend": pair_slope_trend,
    "flux_percentile_ratio_mid20": flux_percentile_ratio_mid20,
    "flux_percentile_ratio_mid35": flux_percentile_ratio_mid35,
    "flux_percentile_ratio_mid50": flux_percentile_ratio_mid50,
    "flux_percentile_ratio_mid65": flux_percentile_ratio_mid65,
    "flux_percentile_ratio_mid80": flux_percentile_ratio_mid80,
    "percent_difference_flux_percentile": percent_difference_flux_percentile,
    "percent_amplitude": percent_amplitude,
    "anderson_darling": anderson_darling,
    "g_skew": g_skew,
    "cumsum": cumsum,
    "quantize": quantize,
    "box_cox": box_cox,
    "differencing": differencing,
    "relative_differencing": relative_differencing,
    "logit": logit,
    "ans_combe": ans_combe,
    "fisher": fisher,
    "lumpiness": lumpiness,
    "stability": stability,
    "median_crossing_points": median_crossing_points,
    "mean_crossing_points": mean_crossing_points,
    "flat_spots": flat_spots,
    "high_low_mu": high_low_mu,
    "burstiness": burstiness,
    "improved_burstiness": improved_burstiness,
    "pearson_skewness": pearson_skewness,
    "bowley_skewness": bowley_skewness,
    "histogram_mode": histogram_mode,
    "moments": moments,
    "mean_outlier_test": mean_outlier_test,
    "std_outlier_test": std_outlier_test,
    "piecewise_aggregate_mean": piecewise_aggregate_mean,
    "piecewise_aggregate_median": piecewise_aggregate_median,
    "p_left": p_left,
    "proportion_values_positive": proportion_values_positive,
    "proportion_values_zero": proportion_values_zero,
    "mean_abs_dev": mean_abs_dev,
    "trimmed_mean": trimmed_mean,
    "unique_prop": unique_prop,
    "proportion_within_std_mean": proportion_within_std_mean,
    "proportion_within_std_median": proportion_within_std_median,
    "coefficient_variation": coefficient_variation,
    "mle_gaussian": mle_gaussian,
    "mle_uniform": mle_uniform,
    "variance_larger_than_standard_deviation": variance_larger_than_standard_deviation,
    "has_duplicate_max": has_duplicate_max,
    "has_duplicate_min": has_duplicate_min,
    "has_duplicate": has_duplicate,
    "approximate_entropy": approximate_entropy,
    "auto_correlation": auto_correlation,
    "auto_covariance": auto_covariance,
    "time_reversal_asymmetry_statistic": time_reversal_asymmetry_statistic,
    "c3": c3,
    "cid_ce": cid_ce,
    "ar_coefficient": ar_coefficient,
    "symmetry_looking": symmetry_looking,
    "agg_auto_correlation_var": agg_auto_correlation_var,
    "agg_auto_correlation_median": agg_auto_correlation_median,
    "agg_auto_correlation_mean": agg_auto_correlation_mean,
    "agg_auto_correlation_std": agg_auto_correlation_std,
    "energy_ratio_by_chunks": energy_ratio_by_chunks,
    "index_mass_quantile": index_mass_quantile,
    "friedrich_coefficients": friedrich_coefficients,
    "augmented_dickey_fuller_teststat": augmented_dickey_fuller_teststat,
    "augmented_dickey_fuller_p_value": augmented_dickey_fuller_p_value,
    "augmented_dickey_fuller_used_lag": augmented_dickey_fuller_used_lag,
    "partial_auto_correlation": partial_auto_correlation,
    "fft_aggregated_variance": fft_aggregated_variance,
    "fft_aggregated_kurtosis": fft_aggregated_kurtosis,
    "max_langevin_fixed_point": max_langevin_fixed_point,
    "petrosian_fd": petrosian_fd,
    "katz_fd": katz_fd,
    "perm_entropy": perm_entropy,
    "fft_spectral_entropy": fft_spectral_entropy,
    "welch_spectral_entropy": welch_spectral_entropy,
    "svd_entropy": svd_entropy,
    "discrete_cosine": discrete_cosine,
    "normalised_count_above_mean": normalised_count_above_mean,
    "normalised_count_below_mean": normalised_count_below_mean,
    "sum_log_values": sum_log_values,
    "mode_abs_change": mode_abs_change,
    "geometric_mean": geometric_mean,
    "count_nan": count_nan,
    "z_score": z_score,
    "wavelet_feature_haar": brisquor,
    "identity": identity,
})


def mapper(name):
    """Returns the feature function, or the pandas aggregation name, registered under ``name``.

    Raises the mapping's KeyError, carrying the name, for a name that is not registered.
    """
    return MAPPING[name]


def get_random_featureset(feature_set_size):
    """Draws ``feature_set_size`` distinct feature names uniformly, without replacement.

    Uses the interpreter's process-wide generator. Returns the pair (pandas aggregation names,
    function names), each in draw order and None when empty. A size below 0 or above the
    number of names raises ValueError; a size that is not an integer raises TypeError.
    """
    names = list(MAPPING.keys())
    feature_set_size = check_int(feature_set_size, "feature_set_size")
    if not 0 <= feature_set_size <= len(names):
        raise ValueError(f"feature_set_size={feature_set_size} must be between 0 and {len(names)}, "
                         "the number of registered names")
    drawn = random.sample(names, feature_set_size)
    pandas_names = [name for name in drawn if name in _PANDAS_NAMES]
    function_names = [name for name in drawn if name not in _PANDAS_NAMES]
    return pandas_names or None, function_names or None
