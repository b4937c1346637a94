"""Variability, shape, proportion and duplicate features (placeholders until built)."""

__all__ = [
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
]


def amplitude(x, ignore_nan=True):
    raise NotImplementedError("amplitude is not built yet")


def rate_of_cumulative_sum(x, ignore_nan=True):
    raise NotImplementedError("rate_of_cumulative_sum is not built yet")


def mean_variance(x, ignore_nan=True):
    raise NotImplementedError("mean_variance is not built yet")


def autocor_length(x, lags=None, ignore_nan=True):
    raise NotImplementedError("autocor_length is not built yet")


def outlier_segment_count(x, consecutive=3, ignore_nan=True):
    raise NotImplementedError("outlier_segment_count is not built yet")


def small_kurtosis(x, ignore_nan=True):
    raise NotImplementedError("small_kurtosis is not built yet")


def median_abs_dev(x, ignore_nan=True):
    raise NotImplementedError("median_abs_dev is not built yet")


def median_buffer_range_percentage(x, ignore_nan=True):
    raise NotImplementedError("median_buffer_range_percentage is not built yet")


def pair_slope_trend(x, n=None, ignore_nan=True):
    raise NotImplementedError("pair_slope_trend is not built yet")


def flux_percentile_ratio_mid20(x, ignore_nan=True):
    raise NotImplementedError("flux_percentile_ratio_mid20 is not built yet")


def flux_percentile_ratio_mid35(x, ignore_nan=True):
    raise NotImplementedError("flux_percentile_ratio_mid35 is not built yet")


def flux_percentile_ratio_mid50(x, ignore_nan=True):
    raise NotImplementedError("flux_percentile_ratio_mid50 is not built yet")


def flux_percentile_ratio_mid65(x, ignore_nan=True):
    raise NotImplementedError("flux_percentile_ratio_mid65 is not built yet")


def flux_percentile_ratio_mid80(x, ignore_nan=True):
    raise NotImplementedError("flux_percentile_ratio_mid80 is not built yet")


def percent_difference_flux_percentile(x, ignore_nan=True):
    raise NotImplementedError("percent_difference_flux_percentile is not built yet")


def percent_amplitude(x, ignore_nan=True):
    raise NotImplementedError("percent_amplitude is not built yet")


def anderson_darling(x, ignore_nan=True):
    raise NotImplementedError("anderson_darling is not built yet")


def g_skew(x, ignore_nan=True):
    raise NotImplementedError("g_skew is not built yet")


def lumpiness(x, width=2, ignore_nan=True):
    raise NotImplementedError("lumpiness is not built yet")


def stability(x, width=1, ignore_nan=True):
    raise NotImplementedError("stability is not built yet")


def median_crossing_points(x, ignore_nan=True):
    raise NotImplementedError("median_crossing_points is not built yet")


def mean_crossing_points(x, ignore_nan=True):
    raise NotImplementedError("mean_crossing_points is not built yet")


def flat_spots(x, ignore_nan=True):
    raise NotImplementedError("flat_spots is not built yet")


def high_low_mu(x, ignore_nan=True):
    raise NotImplementedError("high_low_mu is not built yet")


def burstiness(x, ignore_nan=True):
    raise NotImplementedError("burstiness is not built yet")


def improved_burstiness(x, ignore_nan=True):
    raise NotImplementedError("improved_burstiness is not built yet")


def pearson_skewness(x, ignore_nan=True):
    raise NotImplementedError("pearson_skewness is not built yet")


def bowley_skewness(x, ignore_nan=True):
    raise NotImplementedError("bowley_skewness is not built yet")


def histogram_mode(x, num_bins="auto", ignore_nan=True):
    raise NotImplementedError("histogram_mode is not built yet")


def moments(x, mom=1, ignore_nan=True):
    raise NotImplementedError("moments is not built yet")


def mean_outlier_test(x, per=2, ignore_nan=True):
    raise NotImplementedError("mean_outlier_test is not built yet")


def std_outlier_test(x, per=2, ignore_nan=True):
    raise NotImplementedError("std_outlier_test is not built yet")


def piecewise_aggregate_mean(x, n_segments=3, ignore_nan=True):
    raise NotImplementedError("piecewise_aggregate_mean is not built yet")


def piecewise_aggregate_median(x, n_segments=3, ignore_nan=True):
    raise NotImplementedError("piecewise_aggregate_median is not built yet")


def p_left(x, th=0.1, ignore_nan=True):
    raise NotImplementedError("p_left is not built yet")


def proportion_values_positive(x, ignore_nan=True):
    raise NotImplementedError("proportion_values_positive is not built yet")


def proportion_values_zero(x, ignore_nan=True):
    raise NotImplementedError("proportion_values_zero is not built yet")


def mean_abs_dev(x, ignore_nan=True):
    raise NotImplementedError("mean_abs_dev is not built yet")


def trimmed_mean(x, n=0.1, ignore_nan=True):
    raise NotImplementedError("trimmed_mean is not built yet")


def unique_prop(x, ignore_nan=True):
    raise NotImplementedError("unique_prop is not built yet")


def proportion_within_std_mean(x, p=1, ignore_nan=True):
    raise NotImplementedError("proportion_within_std_mean is not built yet")


def proportion_within_std_median(x, p=1, ignore_nan=True):
    raise NotImplementedError("proportion_within_std_median is not built yet")


def coefficient_variation(x, k=1, ignore_nan=True):
    raise NotImplementedError("coefficient_variation is not built yet")


def mle_gaussian(x, ignore_nan=True):
    raise NotImplementedError("mle_gaussian is not built yet")


def mle_uniform(x, ignore_nan=True):
    raise NotImplementedError("mle_uniform is not built yet")


def variance_larger_than_standard_deviation(x, ignore_nan=True):
    raise NotImplementedError("variance_larger_than_standard_deviation is not built yet")


def has_duplicate_max(x, ignore_nan=True):
    raise NotImplementedError("has_duplicate_max is not built yet")


def has_duplicate_min(x, ignore_nan=True):
    raise NotImplementedError("has_duplicate_min is not built yet")


def has_duplicate(x, ignore_nan=True):
    raise NotImplementedError("has_duplicate is not built yet")
