import inspect
import math
import pathlib
import types

import numpy as np
import pandas as pd
import pytest
import scipy.special
import scipy.stats
import statsmodels.tsa.stattools

import tessan_ts_libs.ombrel.transformers.feature_engineering.timeseries.functions as F
from tessan_ts_libs.ombrel.transformers.feature_engineering.timeseries import _shared
from tessan_ts_libs.ombrel.transformers.utils import artisel, brisquor
from tessan_ts_libs.utils.messages.messages import Messages
from tests._isolated import run_python

NAMES = """
mean sum_values minimum maximum median std variance count skew kurtosis quantile quantile_25
quantile_75 quantile_range rate_of_change sum_of_change absoluate_sum_of_changes trend_slop
abs_energy mean_abs_change mean_change mean_second_derivative_central count_above_mean
count_below_mean last_location_of_maximum last_location_of_minimum first_location_of_maximum
first_location_of_minimum ratio_beyond_r_sigma large_standard_deviation longest_strike_below_mean
longest_strike_above_mean percentage_of_reoccurring_datapoints_to_all_datapoints
percentage_of_reoccurring_values_to_all_values sum_of_reoccurring_values
sum_of_reoccurring_data_points ratio_unique_value_number_to_tidelane_length corr_coefficient
delta_diff past_value fft_coefficient_real fft_coefficient_abs amplitude rate_of_cumulative_sum
mean_variance autocor_length outlier_segment_count small_kurtosis median_abs_dev
median_buffer_range_percentage pair_slope_trend flux_percentile_ratio_mid20
flux_percentile_ratio_mid35 flux_percentile_ratio_mid50 flux_percentile_ratio_mid65
flux_percentile_ratio_mid80 percent_difference_flux_percentile percent_amplitude anderson_darling
g_skew cumsum quantize box_cox differencing relative_differencing logit ans_combe fisher lumpiness
stability median_crossing_points mean_crossing_points flat_spots high_low_mu burstiness
improved_burstiness pearson_skewness bowley_skewness histogram_mode moments mean_outlier_test
std_outlier_test piecewise_aggregate_mean piecewise_aggregate_median p_left
proportion_values_positive proportion_values_zero mean_abs_dev trimmed_mean unique_prop
proportion_within_std_mean proportion_within_std_median coefficient_variation mle_gaussian
mle_uniform variance_larger_than_standard_deviation has_duplicate_max has_duplicate_min
has_duplicate approximate_entropy auto_correlation auto_covariance
time_reversal_asymmetry_statistic _roll c3 cid_ce ar_coefficient symmetry_looking
agg_auto_correlation_var agg_auto_correlation_median agg_auto_correlation_mean
agg_auto_correlation_std energy_ratio_by_chunks index_mass_quantile friedrich_coefficients
_estimate_friedrich_coefficients augmented_dickey_fuller_teststat augmented_dickey_fuller_p_value
augmented_dickey_fuller_used_lag partial_auto_correlation _fft_aggregated fft_aggregated_centroid
fft_aggregated_variance fft_aggregated_skew fft_aggregated_kurtosis max_langevin_fixed_point
petrosian_fd katz_fd _time_delay_embed perm_entropy fft_spectral_entropy welch_spectral_entropy
svd_entropy discrete_cosine normalised_count_above_mean normalised_count_below_mean sum_log_values
mode_abs_change geometric_mean count_nan z_score brisquor identity
""".split()

REQUIRED = inspect.Parameter.empty
LAG = (("lag", None),)
ENTROPY = (("order", 3), ("delay", 1), ("normalize", False))
# parameters between x and ignore_nan; the rest take x and ignore_nan alone
OWN_PARAMETERS = {
    "quantile": (("q", 0.5),),
    "ratio_beyond_r_sigma": (("r", 2.0),),
    "large_standard_deviation": (("r", 2.0),),
    "autocor_length": (("lags", None),),
    "outlier_segment_count": (("consecutive", 3),),
    "pair_slope_trend": (("n", None),),
    "quantize": (("quantiles", 50),),
    "box_cox": (("i_lambda", 1),),
    "lumpiness": (("width", 2),),
    "stability": (("width", 1),),
    "histogram_mode": (("num_bins", "auto"),),
    "moments": (("mom", 1),),
    "mean_outlier_test": (("per", 2),),
    "std_outlier_test": (("per", 2),),
    "piecewise_aggregate_mean": (("n_segments", 3),),
    "piecewise_aggregate_median": (("n_segments", 3),),
    "p_left": (("th", 0.1),),
    "trimmed_mean": (("n", 0.1),),
    "proportion_within_std_mean": (("p", 1),),
    "proportion_within_std_median": (("p", 1),),
    "coefficient_variation": (("k", 1),),
    "approximate_entropy": (("m", 1), ("r", 0.2)),
    "auto_correlation": LAG,
    "time_reversal_asymmetry_statistic": LAG,
    "c3": LAG,
    "agg_auto_correlation_var": LAG,
    "agg_auto_correlation_median": LAG,
    "agg_auto_correlation_mean": LAG,
    "agg_auto_correlation_std": LAG,
    "partial_auto_correlation": LAG,
    "cid_ce": (("normalize", False),),
    "ar_coefficient": (("coeff", 1), ("k", None)),
    "symmetry_looking": (("r", 0.5),),
    "energy_ratio_by_chunks": (("num_segments", 10), ("segment_focus", 1)),
    "index_mass_quantile": (("q", 0.5),),
    "friedrich_coefficients": (("m", 2), ("r", 4), ("coeff", 1)),
    "max_langevin_fixed_point": (("r", 4), ("m", 2)),
    "perm_entropy": ENTROPY,
    "svd_entropy": ENTROPY,
    "fft_spectral_entropy": (("fs", 2.0), ("nperseg", None), ("normalize", False)),
    "welch_spectral_entropy": (("fs", 1.0), ("nperseg", None), ("normalize", False)),
}
# the complete parameter lists of the functions without an ignore_nan
WHOLE_SIGNATURES = {
    "_roll": (("a", REQUIRED), ("shift", REQUIRED)),
    "_estimate_friedrich_coefficients": (("x", REQUIRED), ("m", REQUIRED), ("r", REQUIRED)),
    "_fft_aggregated": (("x", REQUIRED), ("type", REQUIRED)),
    "_time_delay_embed": (("x", REQUIRED), ("order", 3), ("delay", 1)),
    "count_nan": (("x", REQUIRED),),
    "identity": (("x", REQUIRED),),
}


def expected_signature(name):
    if name in WHOLE_SIGNATURES:
        return WHOLE_SIGNATURES[name]
    return (("x", REQUIRED),) + OWN_PARAMETERS.get(name, ()) + (("ignore_nan", True),)


def test_module_exposes_every_function_in_order():
    assert F.__all__ == NAMES
    assert len(NAMES) == len(set(NAMES)) == 143
    assert all(isinstance(getattr(F, name), types.FunctionType) for name in NAMES)
    assert F.__doc__.startswith("Functions for feature extraction.")


@pytest.mark.parametrize("name", NAMES)
def test_signature(name):
    parameters = inspect.signature(getattr(F, name)).parameters.values()
    actual = tuple((p.name, p.default) for p in parameters)
    assert actual == expected_signature(name)
    assert all(p.kind is inspect.Parameter.POSITIONAL_OR_KEYWORD for p in parameters)
    for (_, got), (_, want) in zip(actual, expected_signature(name)):
        assert type(got) is type(want)  # 2.0 stays a float, 1 an integer


def test_constants():
    assert type(F.LEPS) is float and F.LEPS == 1e-20
    assert type(F.THRESHOLD_TO_USE_FFT) is int and F.THRESHOLD_TO_USE_FFT == 1250


def test_dependency_bindings():
    assert F.math is math and F.np is np and F.pd is pd and F.sp is scipy.special
    assert F.scipy.stats is scipy.stats and F.stattools is statsmodels.tsa.stattools
    assert F.linregress is scipy.stats.linregress and F.mode is scipy.stats.mode
    assert F.gmean is scipy.stats.mstats.gmean and F.zscore is scipy.stats.zscore
    assert F.acf is statsmodels.tsa.stattools.acf and F.pacf is statsmodels.tsa.stattools.pacf
    assert F.factorial is math.factorial and F.LinAlgError is np.linalg.LinAlgError
    assert F.get_Haar_Wavelet is brisquor.get_Haar_Wavelet
    assert F.check_single_dimensional_array is artisel.check_single_dimensional_array
    assert F.remove_zero_single_dimensional_array is artisel.remove_zero_single_dimensional_array
    assert F.Messages is Messages
    for name in (
        "AR",
        "adfuller",
        "MissingDataError",
        "anderson",
        "moment",
        "trim_mean",
        "norm",
        "uniform",
        "periodogram",
        "welch",
        "dct",
        "itertools",
        "warnings",
    ):
        assert hasattr(F, name)


def test_import_silences_every_warning_of_the_process():
    code = (
        "import warnings, numpy as np\n"
        "import tessan_ts_libs.ombrel.transformers.feature_engineering.timeseries.functions\n"
        "warnings.warn('from the caller', UserWarning)\n"
        "np.mean(np.array([]))\n"
    )
    root = pathlib.Path(F.__file__).parents[5]
    before = run_python(code.replace("import tessan", "pass  #"), 120, cwd=root)
    after = run_python(code, 120, cwd=root)
    assert (before.returncode, after.returncode) == (0, 0), before.stderr + after.stderr
    assert "from the caller" in before.stderr and "Mean of empty slice" in before.stderr
    assert after.stderr == ""


@pytest.mark.parametrize(
    "flag, dropped", [(True, True), (1, True), (np.True_, True), (False, False), (0, False), (None, False)]
)
def test_ignore_nan_is_read_by_truth(flag, dropped):
    result = F.mean(np.array([1.0, np.nan, 3.0]), ignore_nan=flag)
    assert (result == 2.0) if dropped else math.isnan(result)


@pytest.mark.parametrize("name", ["count_nan", "identity"])
def test_no_ignore_nan_parameter(name):
    with pytest.raises(TypeError):
        getattr(F, name)(np.array([1.0]), ignore_nan=True)


def test_identity_skips_the_check():
    np.testing.assert_array_equal(F.identity([[1, 2], [3, 4]]), np.array([[1, 2], [3, 4]]))
    series = pd.Series([1.0, np.nan])
    result = F.identity(series)
    assert type(result) is np.ndarray
    np.testing.assert_array_equal(result, [1.0, np.nan])


def test_siblings_and_constants_are_looked_up_on_the_module(monkeypatch):
    monkeypatch.setattr(F, "quantile", lambda x, q, ignore_nan: (q, ignore_nan))
    assert F.quantile_25("anything", False) == (0.25, False)
    assert F.quantile_75("anything") == (0.75, True)
    monkeypatch.setattr(F, "quantile", lambda x, q, ignore_nan: q)
    assert F.quantile_range(None) == 0.5
    monkeypatch.setattr(F, "LEPS", 1.0)
    np.testing.assert_allclose(F.box_cox(np.array([0.5, 3.0])), [0.0, 2.0], atol=1e-12)
    np.testing.assert_array_equal(F.relative_differencing(np.array([0.5, 3.0])), [0.0, 2.0])


def test_zero_dimensional_array_without_length_test():
    assert F.sum_values(np.array(2.5), ignore_nan=False) == 2.5
    assert (F.count_nan(np.array(np.nan)), F.count_nan(np.array(2.0))) == (1, 0)


def test_prepare_and_face():
    x = np.array([1.0, 2.0])
    assert _shared.prepare(x, True) is x  # nothing to drop: no copy
    np.testing.assert_array_equal(_shared.prepare(pd.Series([1.0, np.nan]), True), [1.0])
    assert _shared.prepare(np.array([1.0, np.nan]), False).shape == (2,)
    assert _shared.prepare(np.array(5.0), True).shape == (1,)
    assert _shared.prepare(np.array(5), True).shape == (1,)
    assert _shared.face() is F


@pytest.mark.parametrize(
    "name, first_line, returns",
    [
        ("rate_of_change", "Computes rate of change.", "float."),
        ("sum_of_change", "Computes sum of change.", "number."),
        ("absoluate_sum_of_changes", "Computes absolute sum of changes.", "number."),
        ("trend_slop", "Computes trend slope.", "float."),
        ("abs_energy", "Computes absolute energy.", "number."),
        ("mean_abs_change", "Computes mean absolute change.", "number."),
        ("mean_change", "Computes mean change.", "number."),
        ("mean_second_derivative_central", "Computes mean second derivate central.", "number."),
        ("corr_coefficient", "Computes coefficient.", "float."),
        ("delta_diff", "Computes the difference.", "number."),
        ("past_value", "Computes the head, i.e., oldest value in the window", "number."),
    ],
)
def test_change_feature_documentation(name, first_line, returns):
    lines = [line.strip() for line in getattr(F, name).__doc__.strip().splitlines()]
    assert [line for line in lines if line] == [
        first_line,
        "Parameters:",
        "x (numpy array, required): array of numbers.",
        "ignore_nan (boolean, optional): if True, then NaN are ignored.",
        "Return:",
        returns,
    ]
