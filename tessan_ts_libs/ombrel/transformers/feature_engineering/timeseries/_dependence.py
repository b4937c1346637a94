"""Serial-dependence, spectral, entropy and fractal features (placeholders until built)."""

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


def approximate_entropy(x, m=1, r=0.2, ignore_nan=True):
    raise NotImplementedError("approximate_entropy is not built yet")


def auto_correlation(x, lag=None, ignore_nan=True):
    raise NotImplementedError("auto_correlation is not built yet")


def auto_covariance(x, ignore_nan=True):
    raise NotImplementedError("auto_covariance is not built yet")


def time_reversal_asymmetry_statistic(x, lag=None, ignore_nan=True):
    raise NotImplementedError("time_reversal_asymmetry_statistic is not built yet")


def _roll(a, shift):
    raise NotImplementedError("_roll is not built yet")


def c3(x, lag=None, ignore_nan=True):
    raise NotImplementedError("c3 is not built yet")


def cid_ce(x, normalize=False, ignore_nan=True):
    raise NotImplementedError("cid_ce is not built yet")


def ar_coefficient(x, coeff=1, k=None, ignore_nan=True):
    raise NotImplementedError("ar_coefficient is not built yet")


def symmetry_looking(x, r=0.5, ignore_nan=True):
    raise NotImplementedError("symmetry_looking is not built yet")


def agg_auto_correlation_var(x, lag=None, ignore_nan=True):
    raise NotImplementedError("agg_auto_correlation_var is not built yet")


def agg_auto_correlation_median(x, lag=None, ignore_nan=True):
    raise NotImplementedError("agg_auto_correlation_median is not built yet")


def agg_auto_correlation_mean(x, lag=None, ignore_nan=True):
    raise NotImplementedError("agg_auto_correlation_mean is not built yet")


def agg_auto_correlation_std(x, lag=None, ignore_nan=True):
    raise NotImplementedError("agg_auto_correlation_std is not built yet")


def energy_ratio_by_chunks(x, num_segments=10, segment_focus=1, ignore_nan=True):
    raise NotImplementedError("energy_ratio_by_chunks is not built yet")


def index_mass_quantile(x, q=0.5, ignore_nan=True):
    raise NotImplementedError("index_mass_quantile is not built yet")


def friedrich_coefficients(x, m=2, r=4, coeff=1, ignore_nan=True):
    raise NotImplementedError("friedrich_coefficients is not built yet")


def _estimate_friedrich_coefficients(x, m, r):
    raise NotImplementedError("_estimate_friedrich_coefficients is not built yet")


def augmented_dickey_fuller_teststat(x, ignore_nan=True):
    raise NotImplementedError("augmented_dickey_fuller_teststat is not built yet")


def augmented_dickey_fuller_p_value(x, ignore_nan=True):
    raise NotImplementedError("augmented_dickey_fuller_p_value is not built yet")


def augmented_dickey_fuller_used_lag(x, ignore_nan=True):
    raise NotImplementedError("augmented_dickey_fuller_used_lag is not built yet")


def partial_auto_correlation(x, lag=None, ignore_nan=True):
    raise NotImplementedError("partial_auto_correlation is not built yet")


def _fft_aggregated(x, type):
    raise NotImplementedError("_fft_aggregated is not built yet")


def fft_aggregated_centroid(x, ignore_nan=True):
    raise NotImplementedError("fft_aggregated_centroid is not built yet")


def fft_aggregated_variance(x, ignore_nan=True):
    raise NotImplementedError("fft_aggregated_variance is not built yet")


def fft_aggregated_skew(x, ignore_nan=True):
    raise NotImplementedError("fft_aggregated_skew is not built yet")


def fft_aggregated_kurtosis(x, ignore_nan=True):
    raise NotImplementedError("fft_aggregated_kurtosis is not built yet")


def max_langevin_fixed_point(x, r=4, m=2, ignore_nan=True):
    raise NotImplementedError("max_langevin_fixed_point is not built yet")


def petrosian_fd(x, ignore_nan=True):
    raise NotImplementedError("petrosian_fd is not built yet")


def katz_fd(x, ignore_nan=True):
    raise NotImplementedError("katz_fd is not built yet")


def _time_delay_embed(x, order=3, delay=1):
    raise NotImplementedError("_time_delay_embed is not built yet")


def perm_entropy(x, order=3, delay=1, normalize=False, ignore_nan=True):
    raise NotImplementedError("perm_entropy is not built yet")


def fft_spectral_entropy(x, fs=2.0, nperseg=None, normalize=False, ignore_nan=True):
    raise NotImplementedError("fft_spectral_entropy is not built yet")


def welch_spectral_entropy(x, fs=1.0, nperseg=None, normalize=False, ignore_nan=True):
    raise NotImplementedError("welch_spectral_entropy is not built yet")


def svd_entropy(x, order=3, delay=1, normalize=False, ignore_nan=True):
    raise NotImplementedError("svd_entropy is not built yet")
