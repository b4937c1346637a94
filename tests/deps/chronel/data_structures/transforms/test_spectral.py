"""The engine's Fourier-based reducers and transform on every kind of length the transform
treats differently, against numpy, scipy and statsmodels."""

import numpy as np
import pytest
import scipy.fft
from statsmodels.tsa.stattools import acf

from tessan_ts_libs.deps.chronel.functions import reducers, transformers

# Direct lag sums up to 64 values; then powers of two, a composite, primes up to 100 (one
# direct pass) and above (chirp convolution), and a length long enough to be split in blocks.
LENGTHS = [1, 2, 64, 65, 97, 1000, 1009, 1024, 70000]


def _values(ts):
    return np.asarray(ts.to_numpy()[1], dtype=float)


@pytest.mark.parametrize("n", LENGTHS)
def test_fft_acf_and_dct_match_their_oracles(series, rng, n):
    x = np.cumsum(rng.normal(size=n)) + rng.normal(size=n)
    s = series(x)
    np.testing.assert_allclose(
        list(s.reduce(reducers.fft())), np.abs(np.fft.rfft(x)), rtol=1e-9, atol=1e-9 * np.sqrt(n)
    )
    np.testing.assert_allclose(
        _values(s.transform(transformers.discrete_cosine())), scipy.fft.dct(x, norm="ortho"), rtol=1e-9, atol=1e-10
    )
    if n > 1:
        np.testing.assert_allclose(
            list(s.reduce(reducers.auto_correlation())), acf(x, nlags=n - 1, fft=n > 2000), rtol=1e-9, atol=1e-12
        )


@pytest.mark.parametrize("n", [20, 300])
def test_a_missing_value_spreads_over_the_whole_spectrum_as_in_numpy(series, rng, n):
    x = rng.normal(size=n)
    x[17] = np.nan
    s = series(x)
    assert np.isnan(list(s.reduce(reducers.fft()))).all()
    assert np.isnan(_values(s.transform(transformers.discrete_cosine()))).all()


def test_empty_series_give_empty_results(series):
    s = series([])
    assert list(s.reduce(reducers.fft())) == []
    assert list(s.reduce(reducers.auto_correlation())) == []
    assert _values(s.transform(transformers.discrete_cosine())).size == 0
