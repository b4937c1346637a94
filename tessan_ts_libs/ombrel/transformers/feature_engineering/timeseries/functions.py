"""Functions for feature extraction.

The univariate time-series features and series transforms. Every feature takes a series ``x``
(a numpy array of at most one dimension or a pandas Series), its own parameters and last
``ignore_nan``: the series is checked, NaN values are dropped when ``ignore_nan`` is true, and
a series left empty gives NaN (or 0 for the counting features). The bodies live in private
family modules; this module binds the dependencies and constants that features look up here
at call time, and is the one place the features are imported from.
"""

# Bound here, because features look several of these names up on this module.
import itertools  # noqa: F401
import math  # noqa: F401
import warnings
from math import factorial  # noqa: F401

import numpy as np  # noqa: F401
import pandas as pd  # noqa: F401
import scipy  # noqa: F401
import scipy.special as sp  # noqa: F401
import scipy.stats  # noqa: F401
from numpy.linalg import LinAlgError  # noqa: F401
from scipy.fftpack import dct  # noqa: F401
from scipy.signal import periodogram, welch  # noqa: F401
from scipy.stats import (  # noqa: F401
    anderson,
    linregress,  # noqa: F401
    mode,
    moment,
    norm,
    trim_mean,
    uniform,
    zscore,  # noqa: F401
)
from scipy.stats.mstats import gmean  # noqa: F401
from statsmodels.tools.sm_exceptions import MissingDataError  # noqa: F401
from statsmodels.tsa import stattools  # noqa: F401
from statsmodels.tsa.ar_model import AR  # noqa: F401
from statsmodels.tsa.stattools import acf, adfuller, pacf  # noqa: F401

from tessan_ts_libs.ombrel.transformers.utils.artisel import (  # noqa: F401
    check_single_dimensional_array,
    remove_nan_single_dimensional_array,
    remove_zero_single_dimensional_array,
)
from tessan_ts_libs.ombrel.transformers.utils.brisquor import get_Haar_Wavelet  # noqa: F401
from tessan_ts_libs.utils.messages.messages import Messages  # noqa: F401

# Process-wide by design: a feature run over thousands of windows must not flood the caller
# with numeric warnings. The features do not rely on it (they silence their own).
warnings.filterwarnings("ignore")

LEPS = 1e-20
THRESHOLD_TO_USE_FFT = 1250

from ._autocorrelation import (  # noqa: E402
    agg_auto_correlation_mean,
    agg_auto_correlation_median,
    agg_auto_correlation_std,
    agg_auto_correlation_var,
    auto_correlation,
    auto_covariance,
    partial_auto_correlation,
)
from ._autoregressive import (  # noqa: E402
    ar_coefficient,
    augmented_dickey_fuller_p_value,
    augmented_dickey_fuller_teststat,
    augmented_dickey_fuller_used_lag,
)
from ._change import (  # noqa: E402
    abs_energy,
    absoluate_sum_of_changes,
    corr_coefficient,
    delta_diff,
    mean_abs_change,
    mean_change,
    mean_second_derivative_central,
    mode_abs_change,
    past_value,
    rate_of_change,
    sum_of_change,
    trend_slop,
)
from ._counts import (  # noqa: E402
    count_above_mean,
    count_below_mean,
    count_nan,
    first_location_of_maximum,
    first_location_of_minimum,
    large_standard_deviation,
    last_location_of_maximum,
    last_location_of_minimum,
    longest_strike_above_mean,
    longest_strike_below_mean,
    normalised_count_above_mean,
    normalised_count_below_mean,
    ratio_beyond_r_sigma,
)
from ._distribution import (  # noqa: E402
    count,
    geometric_mean,
    kurtosis,
    maximum,
    mean,
    median,
    minimum,
    quantile,
    quantile_25,
    quantile_75,
    quantile_range,
    skew,
    std,
    sum_log_values,
    sum_values,
    variance,
)
from ._entropy import (  # noqa: E402
    _time_delay_embed,
    approximate_entropy,
    fft_spectral_entropy,
    perm_entropy,
    svd_entropy,
    welch_spectral_entropy,
)
from ._flux import (  # noqa: E402
    flux_percentile_ratio_mid20,
    flux_percentile_ratio_mid35,
    flux_percentile_ratio_mid50,
    flux_percentile_ratio_mid65,
    flux_percentile_ratio_mid80,
    median_buffer_range_percentage,
    percent_amplitude,
    percent_difference_flux_percentile,
)
from ._fractal import katz_fd, petrosian_fd  # noqa: E402
from ._lag import (  # noqa: E402
    _roll,
    c3,
    cid_ce,
    symmetry_looking,
    time_reversal_asymmetry_statistic,
)
from ._langevin import (  # noqa: E402
    _estimate_friedrich_coefficients,
    friedrich_coefficients,
    max_langevin_fixed_point,
)
from ._levels import (  # noqa: E402
    flat_spots,
    high_low_mu,
    lumpiness,
    mean_crossing_points,
    median_crossing_points,
    piecewise_aggregate_mean,
    piecewise_aggregate_median,
    stability,
)
from ._outliers import (  # noqa: E402
    mean_abs_dev,
    mean_outlier_test,
    outlier_segment_count,
    p_left,
    std_outlier_test,
)
from ._proportions import (  # noqa: E402
    coefficient_variation,
    has_duplicate,
    has_duplicate_max,
    has_duplicate_min,
    mle_gaussian,
    mle_uniform,
    proportion_values_positive,
    proportion_values_zero,
    proportion_within_std_mean,
    proportion_within_std_median,
    trimmed_mean,
    unique_prop,
    variance_larger_than_standard_deviation,
)
from ._recurrence import (  # noqa: E402
    percentage_of_reoccurring_datapoints_to_all_datapoints,
    percentage_of_reoccurring_values_to_all_values,
    ratio_unique_value_number_to_tidelane_length,
    sum_of_reoccurring_data_points,
    sum_of_reoccurring_values,
)
from ._shape import (  # noqa: E402
    anderson_darling,
    bowley_skewness,
    burstiness,
    g_skew,
    histogram_mode,
    improved_burstiness,
    moments,
    pearson_skewness,
)
from ._spectral import (  # noqa: E402
    _fft_aggregated,
    energy_ratio_by_chunks,
    fft_aggregated_centroid,
    fft_aggregated_kurtosis,
    fft_aggregated_skew,
    fft_aggregated_variance,
    index_mass_quantile,
)
from ._spread import (  # noqa: E402
    amplitude,
    autocor_length,
    mean_variance,
    median_abs_dev,
    pair_slope_trend,
    rate_of_cumulative_sum,
    small_kurtosis,
)
from ._transforms import (  # noqa: E402
    ans_combe,
    box_cox,
    brisquor,
    cumsum,
    differencing,
    discrete_cosine,
    fft_coefficient_abs,
    fft_coefficient_real,
    fisher,
    identity,
    logit,
    quantize,
    relative_differencing,
    z_score,
)

__all__ = [
    "mean",
    "sum_values",
    "minimum",
    "maximum",
    "median",
    "std",
    "variance",
    "count",
    "skew",
    "kurtosis",
    "quantile",
    "quantile_25",
    "quantile_75",
    "quantile_range",
    "rate_of_change",
    "sum_of_change",
    "absoluate_sum_of_changes",
    "trend_slop",
    "abs_energy",
    "mean_abs_change",
    "mean_change",
    "mean_second_derivative_central",
    "count_above_mean",
    "count_below_mean",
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
    "corr_coefficient",
    "delta_diff",
    "past_value",
    "fft_coefficient_real",
    "fft_coefficient_abs",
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
    "_roll",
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
    "_estimate_friedrich_coefficients",
    "augmented_dickey_fuller_teststat",
    "augmented_dickey_fuller_p_value",
    "augmented_dickey_fuller_used_lag",
    "partial_auto_correlation",
    "_fft_aggregated",
    "fft_aggregated_centroid",
    "fft_aggregated_variance",
    "fft_aggregated_skew",
    "fft_aggregated_kurtosis",
    "max_langevin_fixed_point",
    "petrosian_fd",
    "katz_fd",
    "_time_delay_embed",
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
    "brisquor",
    "identity",
]
