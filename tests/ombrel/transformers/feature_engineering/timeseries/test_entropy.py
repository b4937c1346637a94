"""Delay embedding, permutation, SVD, spectral and approximate entropies."""

import re
from collections import Counter
from math import factorial, log2

import numpy as np
import pytest
from scipy.linalg import svdvals
from scipy.signal import periodogram, welch
from scipy.stats import entropy

from tessan_ts_libs import _kernels
from tessan_ts_libs.ombrel.transformers.feature_engineering.timeseries import _entropy, functions
from tessan_ts_libs.utils.messages.messages import Messages

RNG = np.random.default_rng(5)
NOISE = RNG.normal(size=200)
TIES = RNG.integers(0, 4, size=120).astype(float)
NAN = np.nan


def catalogue(message_id):
    return re.escape(Messages.get_message(message_id=message_id))


@pytest.mark.parametrize(
    "n, order, delay, message_id",
    [
        (2, 3, 1, "TESSANTSLIBS0021E"),
        (3, 1, 5, "TESSANTSLIBS0021E"),  # the length test wins
        (3, 1, 1, "TESSANTSLIBS0023E"),
        (3, 3, 0, "TESSANTSLIBS0022E"),
    ],
)
def test_embedding_refuses_impossible_order_delay_and_length(n, order, delay, message_id):
    with pytest.raises(ValueError, match=catalogue(message_id)):
        functions._time_delay_embed(np.arange(float(n)), order=order, delay=delay)


@pytest.mark.parametrize("feature", [functions.perm_entropy, functions.svd_entropy])
@pytest.mark.parametrize(
    "x, order, delay, ignore_nan",
    [
        ([1.0, 2.0], 3, 1, True),
        ([4.0], 3, 1, True),
        ([1.0, NAN, 2.0], 3, 1, True),
        ([1.0, 2.0, 3.0, 4.0, 5.0], 3, 2, True),
        ([1.0, 2.0, 3.0, 4.0, 5.0], 2, 3, False),
    ],
)
def test_entropies_of_series_shorter_than_the_embedding_are_nan(feature, x, order, delay, ignore_nan):
    result = feature(np.array(x), order, delay, ignore_nan=ignore_nan)
    assert type(result) is float and np.isnan(result)


@pytest.mark.parametrize("feature", [functions.perm_entropy, functions.svd_entropy])
@pytest.mark.parametrize(
    "order, delay, message_id",
    [(1, 5, "TESSANTSLIBS0021E"), (1, 1, "TESSANTSLIBS0023E"), (3, 0, "TESSANTSLIBS0022E")],
)
def test_entropies_refuse_an_impossible_order_or_delay(feature, order, delay, message_id):
    with pytest.raises(ValueError, match=catalogue(message_id)):
        feature(np.array([1.0, 2.0, 3.0]), order, delay)


@pytest.mark.parametrize("order, delay", [(2, 1), (3, 2), (4, 3)])
def test_embedding_rows_are_the_delay_vectors(order, delay):
    x = np.arange(20) ** 2
    rows = [[x[j + i * delay] for i in range(order)] for j in range(len(x) - (order - 1) * delay)]
    embedded = functions._time_delay_embed(x, order=order, delay=delay)
    np.testing.assert_array_equal(embedded, rows)
    assert embedded.dtype == np.float64


def brute_perm_entropy(x, order, delay):
    patterns = Counter(
        tuple(sorted(range(order), key=lambda k: (np.isnan(x[j + k * delay]), x[j + k * delay], k)))
        for j in range(len(x) - (order - 1) * delay)
    )
    return entropy(list(patterns.values()), base=2)


@pytest.mark.parametrize(
    "x, order, delay",
    [(NOISE, 3, 1), (NOISE, 4, 2), (TIES, 3, 1), (TIES, 5, 1), (NOISE[:60], 17, 1), (TIES, 16, 2)],
)
def test_perm_entropy_matches_pattern_counting(x, order, delay):
    expected = brute_perm_entropy(x, order, delay)
    assert functions.perm_entropy(x, order, delay) == pytest.approx(expected, rel=1e-12)
    assert functions.perm_entropy(x, order, delay, normalize=True) == pytest.approx(
        brute_perm_entropy(x, order, delay) / log2(factorial(order)), rel=1e-12
    )


@pytest.mark.parametrize(
    "x, normalize, expected",
    [
        pytest.param([4, 7, 9, 10, 6, 11, 3], False, 1.52193, id="worked-example"),
        pytest.param([4, 7, 9, 10, 6, 11, 3], True, 0.58876, id="worked-example-normalized"),
        pytest.param([1, 1, 2, 3], False, 0.0, id="ties-in-position-order"),
        pytest.param([5.0] * 9, False, 0.0, id="constant"),
        pytest.param([3.0, 1.0, 2.0], True, 0.0, id="single-vector"),
    ],
)
def test_perm_entropy_examples(x, normalize, expected):
    assert functions.perm_entropy(np.array(x), normalize=normalize) == pytest.approx(expected, abs=5e-6)


def test_perm_entropy_of_equally_frequent_patterns_normalizes_to_one():
    up_down = np.array([1.0, 2.0, 1.0, 2.0, 1.0])
    assert functions.perm_entropy(up_down, order=2, normalize=True) == pytest.approx(1.0)


def test_perm_entropy_ranks_nan_after_numbers_when_kept():
    x = np.array([1.0, NAN, 2.0, 0.5, NAN, 3.0, 1.0, 2.0])
    expected = brute_perm_entropy(x, 3, 1)
    assert functions.perm_entropy(x, ignore_nan=False) == pytest.approx(expected, rel=1e-12)


@pytest.mark.parametrize("x, order, delay", [(NOISE, 3, 1), (NOISE, 5, 3), (TIES, 4, 1), (np.arange(4.0), 3, 1)])
def test_svd_entropy_matches_scipy(x, order, delay):
    singular = svdvals(functions._time_delay_embed(x, order=order, delay=delay))
    assert functions.svd_entropy(x, order, delay) == pytest.approx(entropy(singular, base=2), rel=1e-10)
    assert functions.svd_entropy(x, order, delay, normalize=True) == pytest.approx(
        entropy(singular, base=2) / log2(order), rel=1e-10
    )


@pytest.mark.parametrize("seed", [5, 7, 8, 11])
def test_svd_entropy_divides_by_the_running_sum_of_the_singular_values(seed):
    # with nine singular values numpy's pairwise sum can round differently from the running one
    x = np.random.default_rng(seed).normal(size=40)
    singular = np.linalg.svd(functions._time_delay_embed(x, order=9, delay=1), compute_uv=False)
    shares = singular / sum(singular)
    assert functions.svd_entropy(x, order=9) == -np.multiply(shares, np.log2(shares)).sum()


@pytest.mark.parametrize(
    "x, ignore_nan, expected",
    [
        pytest.param([0.0, 0.0, 0.0, 1.0], True, 0.0, id="zero-singular-value-adds-nothing"),
        pytest.param([0.0] * 6, True, NAN, id="all-zero"),
        pytest.param([3.0, 1.0, 2.0], True, 0.0, id="single-vector"),
        pytest.param([1.0, NAN, 2.0, 3.0, 4.0], False, NAN, id="kept-nan"),
        pytest.param([1.0, np.inf, 2.0, 3.0], True, NAN, id="infinite"),
        pytest.param([np.inf] * 5, True, NAN, id="all-infinite"),
    ],
)
def test_svd_entropy_edge_cases(capfd, x, ignore_nan, expected):
    np.testing.assert_allclose(functions.svd_entropy(np.array(x), ignore_nan=ignore_nan), expected, atol=1e-12)
    assert capfd.readouterr() == ("", "")  # no complaint of the linear algebra printed


def spectrum_entropy(psd, normalize):
    value = entropy(psd, base=2)
    return value / log2(len(psd)) if normalize else value


@pytest.mark.parametrize("normalize", [False, True])
@pytest.mark.parametrize("x", [NOISE, TIES, np.array([1.0, 2.0, 3.0, 4.0])], ids=["noise", "ties", "small-integers"])
def test_fft_spectral_entropy_matches_periodogram(x, normalize):
    expected = spectrum_entropy(periodogram(x, 2.0)[1], normalize)
    assert functions.fft_spectral_entropy(x, normalize=normalize) == pytest.approx(expected, rel=1e-12)
    # neither the sampling frequency nor nperseg changes it
    assert functions.fft_spectral_entropy(x, 7.5, 3, normalize) == pytest.approx(expected, rel=1e-12)


@pytest.mark.parametrize("normalize", [False, True])
@pytest.mark.parametrize("x, nperseg", [(NOISE, None), (NOISE, 32), (TIES, 50), (NOISE[:20], 64)])
def test_welch_spectral_entropy_matches_welch_and_ignores_fs(x, nperseg, normalize):
    expected = spectrum_entropy(welch(x, nperseg=min(nperseg or 256, len(x)))[1], normalize)
    for fs in (1.0, -3.0, "not read"):
        result = functions.welch_spectral_entropy(x, fs, nperseg, normalize)
        assert result == pytest.approx(expected, rel=1e-12)


@pytest.mark.parametrize("feature", [functions.fft_spectral_entropy, functions.welch_spectral_entropy])
@pytest.mark.parametrize(
    "x, ignore_nan",
    [([2.0, 2.0, 2.0, 2.0], True), ([5.0], True), ([1.0, NAN, 2.0, 4.0], False)],
    ids=["constant", "single-value", "kept-nan"],
)
def test_spectral_entropy_of_degenerate_spectrum_is_nan(feature, x, ignore_nan):
    assert np.isnan(feature(np.array(x), ignore_nan=ignore_nan))


def test_normalized_welch_entropy_of_a_one_bin_spectrum_is_nan():
    x = np.array([1.0, 2.0, 4.0])
    assert np.isnan(functions.welch_spectral_entropy(x, nperseg=1, normalize=True))


def series_with_ties(seed, n):
    """Values on a grid of step 0.25, so that many run distances equal r exactly."""
    return np.random.default_rng(seed).integers(0, 8, size=n) * 0.25


@pytest.mark.parametrize(
    "x, m, r",
    [
        (series_with_ties(0, 60), 1, 0.25),
        (series_with_ties(1, 90), 2, 0.25),
        (series_with_ties(2, 40), 3, 0.5),
        (series_with_ties(3, 50), 1, 0.0),
        (NOISE[:80], 2, 0.2),
        (np.array([1.0, NAN, 2.0, 1.0, 2.0, NAN, 1.0]), 1, 0.5),
        (np.array([1.0, 2.0, 1.0, 2.0, NAN, 2.0]), 2, 0.5),
    ],
)
def test_approximate_entropy_kernel_matches_the_python_definition(x, m, r):
    expected = _entropy._approximate_entropy_reference(x, m, r)
    result = _kernels.approximate_entropy(x, m, r)
    if np.isfinite(expected):
        assert result == pytest.approx(expected, abs=1e-12)
    else:
        np.testing.assert_equal(result, expected)
    np.testing.assert_equal(functions.approximate_entropy(x, m, r, ignore_nan=False), result)


@pytest.mark.parametrize(
    "x, m, r, expected",
    [
        pytest.param([1.0, 1.1], 1, 0.2, 0.0, id="two-close-values"),
        pytest.param([1.0, 1.5], 1, 0.2, np.log(2.0), id="two-distant-values"),
        pytest.param([1.0, 1.2], 1, 0.2, 0.0, id="distance-equal-to-r-counts"),
        pytest.param([7.0] * 10, 2, 0.0, 0.0, id="constant"),
        pytest.param([1.0, 2.0, 3.0, 4.0], 1, -0.1, NAN, id="negative-r"),
        pytest.param([1.0], 1, 0.2, NAN, id="one-value"),
        pytest.param([1.0, 2.0, 3.0], 3, 0.2, NAN, id="m-values"),
        pytest.param([1.0, 2.0], 5, 0.2, NAN, id="fewer-than-m-values"),
    ],
)
def test_approximate_entropy_examples(x, m, r, expected):
    np.testing.assert_allclose(functions.approximate_entropy(np.array(x), m, r), expected, atol=1e-15)


def test_approximate_entropy_depends_on_scale_through_absolute_r():
    x = series_with_ties(4, 30)
    apen = functions.approximate_entropy
    assert apen(x, 1, 0.25) == pytest.approx(apen(4 * x, 1, 1.0))
    assert apen(x, 1, 0.25) != pytest.approx(apen(4 * x, 1, 0.25))


@pytest.mark.parametrize(
    "m, error, message",
    [(0, ValueError, "m=0 must be >= 1"), (1.5, TypeError, "m must be an integer")],
)
def test_approximate_entropy_refuses_bad_run_length(m, error, message):
    with pytest.raises(error, match=re.escape(message)):
        functions.approximate_entropy(NOISE, m)
