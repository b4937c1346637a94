import math
import statistics

import numpy as np
import pytest

from tessan_ts_libs.ombrel.transformers.utils.brisquor import (
    calculate_brisquor_for_band,
    get_Haar_Wavelet,
)

pytestmark = pytest.mark.filterwarnings("ignore::RuntimeWarning")  # all-NaN bands warn here


def haar_bands(values):
    """Multilevel Haar decomposition of a power-of-two series, deepest approximation first."""
    bands = []
    approximation = list(values)
    while len(approximation) > 1:
        pairs = list(zip(approximation[0::2], approximation[1::2]))
        bands.insert(0, [(a - b) / math.sqrt(2) for a, b in pairs])
        approximation = [(a + b) / math.sqrt(2) for a, b in pairs]
    return [approximation] + bands


def percentile(values, p):
    ordered = sorted(values)
    h = (len(ordered) - 1) * p / 100
    low = math.floor(h)
    high = min(low + 1, len(ordered) - 1)
    return ordered[low] + (h - low) * (ordered[high] - ordered[low])


def crossings(flags):
    return sum(1 for a, b in zip(flags, flags[1:]) if a != b)


def band_oracle(band):
    """The twelve statistics of a band without NaN, from first principles."""
    n = len(band)
    counts = {}
    for v in band:
        counts[v] = counts.get(v, 0) + 1
    entropy = -sum(c / n * math.log(c / n) for c in counts.values())
    mean = statistics.fmean(band)
    return [
        entropy,
        crossings([v > 0 for v in band]),
        crossings([v > mean for v in band]),
        percentile(band, 5),
        percentile(band, 25),
        percentile(band, 75),
        percentile(band, 95),
        percentile(band, 50),
        mean,
        statistics.pstdev(band),
        statistics.pvariance(band),
        statistics.fmean(abs(v) for v in band),
    ]


@pytest.mark.parametrize("n", [1, 2, 8, 16])
def test_wavelet_features_match_a_plain_haar_decomposition(n):
    x = np.random.default_rng(n).normal(size=n).round(1)
    expected = [stat for band in haar_bands(x) for stat in band_oracle(band)]
    np.testing.assert_allclose(get_Haar_Wavelet(x), expected, rtol=1e-9, atol=1e-12)


@pytest.mark.parametrize("n, count", [(1, 12), (2, 24), (8, 48), (10, 48), (16, 60), (17, 60)])
def test_twelve_values_per_band(n, count):
    assert len(get_Haar_Wavelet(np.arange(1.0, n + 1))) == count


def test_one_value_is_its_own_band():
    assert get_Haar_Wavelet(np.array([-2.5])) == [0.0, 0, 0] + [-2.5] * 6 + [0.0, 0.0, 2.5]


@pytest.mark.parametrize(
    "band, zero_crossings, mean_crossings",
    [
        ([1.0, -1.0, 1.0, -1.0], 3, 3),
        ([1.0, 0.0, 1.0], 2, 2),
        ([-1.0, 0.0, -1.0], 0, 2),
        ([1.0, np.nan, 1.0], 2, 0),
        ([4.0, 4.0, 4.0], 0, 0),
    ],
    ids=["alternating", "zero-is-not-positive", "negative", "nan-flag-false", "constant"],
)
def test_crossings(band, zero_crossings, mean_crossings):
    features = calculate_brisquor_for_band(np.array(band))
    assert features[1:3] == [zero_crossings, mean_crossings]


def test_rms_is_the_mean_absolute_value():
    assert calculate_brisquor_for_band(np.array([3.0, -4.0]))[11] == 3.5


def test_rms_overflows_before_the_root():
    assert calculate_brisquor_for_band(np.array([1e200, 1.0]))[11] == np.inf


def test_nan_counts_as_distinct_value_in_entropy_only():
    features = calculate_brisquor_for_band(np.array([1.0, np.nan, 1.0, 3.0]))
    assert features[0] == pytest.approx(-(0.5 * math.log(0.5) + 2 * 0.25 * math.log(0.25)))
    np.testing.assert_allclose(features[3:], band_oracle([1.0, 1.0, 3.0])[3:])


def test_all_nan_band():
    features = calculate_brisquor_for_band(np.array([np.nan] * 3))
    assert features[0] == pytest.approx(math.log(3))
    assert features[1:3] == [0, 0]
    assert all(math.isnan(v) for v in features[3:])


@pytest.mark.parametrize("m", [1, 2, 5])
def test_entropy_of_distinct_values(m):
    assert calculate_brisquor_for_band(np.arange(float(m)))[0] == pytest.approx(math.log(m))


def nan_aware_statistics(band):
    """Statistics 4 to 12 by the NaN-aware numpy routines, one call each."""
    return [np.nanpercentile(band, p) for p in (5, 25, 75, 95, 50)] + [
        np.nanmean(band),
        np.nanstd(band),
        np.nanvar(band),
        np.nanmean(np.sqrt(np.square(band))),
    ]


@pytest.mark.parametrize("seed", range(5))
def test_bands_without_nan_match_the_nan_aware_routines_exactly(seed):
    band = np.random.default_rng(seed).normal(size=37) * 10.0**seed
    assert calculate_brisquor_for_band(band)[3:] == nan_aware_statistics(band)
