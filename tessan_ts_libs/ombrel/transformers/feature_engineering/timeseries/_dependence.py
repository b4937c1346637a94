"""Serial-dependence, spectral, entropy and fractal features, gathered from their families."""

from ._autocorrelation import (
    agg_auto_correlation_mean,
    agg_auto_correlation_median,
    agg_auto_correlation_std,
    agg_auto_correlation_var,
    auto_correlation,
    auto_covariance,
    partial_auto_correlation,
)
from ._autoregressive import (
    ar_coefficient,
    augmented_dickey_fuller_p_value,
    augmented_dickey_fuller_teststat,
    augmented_dickey_fuller_used_lag,
)
from ._entropy import (
    _time_delay_embed,
    approximate_entropy,
    fft_spectral_entropy,
    perm_entropy,
    svd_entropy,
    welch_spectral_entropy,
)
from ._fractal import katz_fd, petrosian_fd
from ._lag import _roll, c3, cid_ce, symmetry_looking, time_reversal_asymmetry_statistic
from ._langevin import _estimate_friedrich_coefficients, friedrich_coefficients, max_langevin_fixed_point
from ._spectral import (
    _fft_aggregated,
    energy_ratio_by_chunks,
    fft_aggregated_centroid,
    fft_aggregated_kurtosis,
    fft_aggregated_skew,
    fft_aggregated_variance,
    index_mass_quantile,
)

__all__ = [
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
]
