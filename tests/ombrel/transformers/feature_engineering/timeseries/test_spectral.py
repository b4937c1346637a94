"""Spectral moments of the Fourier magnitudes, energy ratio by chunks and index mass quantile."""

import numpy as np
import pytest

from tessan_ts_libs.ombrel.transformers.feature_engineering.timeseries import functions

NAN = np.nan
SQRT2 = np.sqrt(2.0)
MOMENTS = ["centroid", "variance", "skew", "kurtosis"]


def central_moments(x):
    """Mean, variance, standardised skew and kurtosis of the bin index weighted by |rfft|."""
    weights = np.abs(np.fft.rfft(x))
    k = np.arange(len(weights))
    mean = np.average(k, weights=weights)
    var = np.average((k - mean) ** 2, weights=weights)
    skew = np.average((k - mean) ** 3, weights=weights) / var**1.5 if var >= 0.5 else NAN
    kurt = np.average((k - mean) ** 4, weights=weights) / var**2 if var >= 0.5 else NAN
    return dict(zip(MOMENTS, (mean, var, skew, kurt)))


def feature(name):
    return getattr(functions, "fft_aggregated_" + name)


@pytest.mark.parametrize("name", MOMENTS)
@pytest.mark.parametrize("seed, n", [(0, 16), (1, 101), (2, 1000)])
def test_spectral_moments_match_weighted_central_moments(name, seed, n):
    x = np.random.default_rng(seed).normal(size=n).cumsum()
    assert feature(name)(x) == pytest.approx(central_moments(x)[name], rel=1e-9)


@pytest.mark.parametrize(
    "x, expected",
    [
        pytest.param([1, 0, 0, 0, 0, 0, 0, 0], (2.0, 2.0, 0.0, 1.7), id="unit-impulse"),
        pytest.param(
            [1, 2, 3, 4],
            ((4 + 2 * SQRT2) / (12 + 2 * SQRT2), 0.5181916, 1.2230513, 2.9945998),
            id="one-to-four",
        ),
        pytest.param([3.0], (0.0, 0.0, NAN, NAN), id="one-value"),
        pytest.param([0.0], (NAN, NAN, NAN, NAN), id="one-zero"),
        pytest.param([2.0, 5.0], (0.3, 0.3 * 0.7, NAN, NAN), id="two-values"),  # bins 7 and 3
        pytest.param([0.0] * 6, (NAN, NAN, NAN, NAN), id="zeros"),
    ],
)
def test_spectral_moment_examples(x, expected):
    result = [feature(name)(np.array(x)) for name in MOMENTS]
    np.testing.assert_allclose(result, expected, rtol=1e-6, atol=1e-12)


def test_long_spectra_keep_finite_moments():
    # the 4th power of a bin index of 60000 leaves the int64 range
    x = np.sin(np.arange(120000) * 0.01) + np.random.default_rng(4).normal(size=120000)
    assert feature("kurtosis")(x) == pytest.approx(central_moments(x)["kurtosis"], rel=1e-9)


def test_fft_aggregated_looks_type_names_up_exactly():
    x = np.array([1.0, 2.0, 3.0, 4.0])
    assert functions._fft_aggregated(x, "centroid") == functions.fft_aggregated_centroid(x)
    with pytest.raises(KeyError, match="Centroid"):
        functions._fft_aggregated(x, "Centroid")


ONE_TO_TEN = np.arange(1, 11)


@pytest.mark.parametrize(
    "x, num_segments, segment_focus, expected",
    [
        pytest.param(ONE_TO_TEN, 10, 1, 4 / 385, id="defaults"),
        pytest.param(ONE_TO_TEN, 3, 0, 30 / 385, id="three-chunks-first"),
        pytest.param(ONE_TO_TEN, 3, 2, 245 / 385, id="three-chunks-last"),
        pytest.param(ONE_TO_TEN, 4, 1, 0.2, id="four-chunks"),
        pytest.param(np.array([3.0]), 10, 1, 0.0, id="empty-chunk"),
        pytest.param(np.zeros(5), 2, 0, NAN, id="zero-energy"),
        pytest.param(ONE_TO_TEN, 10, 11, NAN, id="focus-above-segments"),
        pytest.param(ONE_TO_TEN, 10, 10, NAN, id="focus-equal-to-segments"),
        pytest.param(ONE_TO_TEN, 10, -1, NAN, id="negative-focus"),
        pytest.param(ONE_TO_TEN, 0, 0, NAN, id="no-segments"),
        pytest.param(ONE_TO_TEN, -1, 0, NAN, id="negative-segments"),
    ],
)
def test_energy_ratio_by_chunks(x, num_segments, segment_focus, expected):
    result = functions.energy_ratio_by_chunks(x, num_segments, segment_focus)
    np.testing.assert_allclose(result, expected, rtol=1e-12)


def test_energy_ratios_of_all_chunks_sum_to_one():
    x = np.random.default_rng(9).normal(size=37)
    total = sum(functions.energy_ratio_by_chunks(x, 6, focus) for focus in range(6))
    assert total == pytest.approx(1.0)


@pytest.mark.parametrize(
    "x, q, expected",
    [
        pytest.param([1, 2, 3, 4], 0.5, 0.75, id="one-to-four"),
        pytest.param([-3, 1, 1, 1], 0.5, 0.25, id="reached-at-first"),
        pytest.param([1, 2, 0, 0], 1.0, 0.5, id="whole-mass"),
        pytest.param([0.1] * 10, 1.0, 1.0, id="whole-mass-of-inexact-values"),
        pytest.param([1, 2, 3, 4], 0.0, 0.25, id="q-zero"),
        pytest.param([1, 2, 3, 4], 1.5, 0.25, id="q-above-one"),
        pytest.param([0, 0, 0], 0.5, NAN, id="zeros"),
    ],
)
def test_index_mass_quantile(x, q, expected):
    np.testing.assert_allclose(functions.index_mass_quantile(np.array(x), q), expected)


@pytest.mark.filterwarnings("error")
def test_index_mass_quantile_of_an_overflowing_running_total():
    # the running total is 1e308, then infinite: every later share is NaN and none reaches q
    assert functions.index_mass_quantile(np.array([1e308, 1e308, 1e308])) == pytest.approx(1 / 3)


def test_index_mass_quantile_with_kept_nan_is_one_over_length():
    assert functions.index_mass_quantile(np.array([1.0, NAN, 2.0, 3.0]), ignore_nan=False) == 0.25
