import cmath
import math

import numpy as np
import pandas as pd
import pytest
import scipy.special

import tessan_ts_libs.ombrel.transformers.feature_engineering.timeseries.functions as F
from tessan_ts_libs.ombrel.transformers.utils.brisquor import get_Haar_Wavelet

pytestmark = pytest.mark.filterwarnings("error")  # results must not depend on the global filter

NAN = math.nan
INF = math.inf
A = np.array
LN_LEPS = -46.051701859880914


@pytest.mark.parametrize(
    "name, x, kwargs, expected",
    [
        ("cumsum", A([1, 2, 3]), {}, [1, 3, 6]),
        ("cumsum", A([2.5]), {}, [2.5]),
        ("differencing", A([1, 4, 9]), {}, [3, 5]),
        ("differencing", A([2.5]), {}, []),
        ("quantize", A([1, 2, 3, 4, 5]), {"quantiles": 2}, [0, 0, 1, 1, 1]),
        ("quantize", A([1, 2, 3, 4, 5]), {"quantiles": 1}, [0, 0, 0, 0, 0]),
        ("quantize", A([3.0, 3.0, 3.0]), {}, [0, 0, 0]),
        ("quantize", A([2.5]), {}, [0]),
        ("box_cox", A([3.0]), {}, [2.0]),
        ("box_cox", A([0.0, -5.0]), {}, [-1.0, -1.0]),
        ("box_cox", A([1.0, math.e]), {"i_lambda": 0}, [0.0, 1.0]),
        ("box_cox", A([0.0]), {"i_lambda": 0.01}, [LN_LEPS]),
        ("box_cox", A([4]), {"i_lambda": 0.5}, [2.0]),
        ("box_cox", A([2.0]), {"i_lambda": -1}, [0.5]),
        ("relative_differencing", A([2, 4, 1]), {}, [0.0, 1.0, -0.75]),
        ("relative_differencing", A([0.0, 5.0]), {}, [0.0, 1e8]),
        ("relative_differencing", A([-2.0, 2.0]), {}, [0.0, -2.0]),
        ("relative_differencing", A([5.0, 0.0]), {}, [0.0, -1.0]),
        ("relative_differencing", A([2.5]), {}, [0.0]),
        ("logit", A([0.5, 0.0, 1.0, 2.0]), {}, [0.0, -INF, INF, NAN]),
        ("ans_combe", A([0.0, -1.0]), {}, [2 * math.sqrt(0.375), NAN]),
        (
            "fisher",
            A([0.5, 1.0, 5.0, -1.0]),
            {},
            [math.atanh(0.5)] + [math.atanh(1 - 1e-8)] * 2 + [-math.atanh(1 - 1e-8)],
        ),
        ("z_score", A([1.0, 2.0, 3.0]), {}, [-math.sqrt(1.5), 0.0, math.sqrt(1.5)]),
        ("z_score", A([4.0, 4.0]), {}, [NAN, NAN]),
        ("z_score", A([4.0]), {}, [NAN]),
        ("fft_coefficient_real", A([1.0, 2.0, 3.0, 4.0]), {}, [10.0, -2.0, -2.0]),
        ("fft_coefficient_abs", A([1.0, 2.0, 3.0, 4.0]), {}, [10.0, 2 * math.sqrt(2), 2.0]),
        ("fft_coefficient_real", A([-2.5]), {}, [-2.5]),
        ("fft_coefficient_abs", A([-2.5]), {}, [2.5]),
        ("discrete_cosine", A([1.0, 2.0, 3.0]), {}, [12.0, -2 * math.sqrt(3), 0.0]),
        ("discrete_cosine", A([2.5]), {}, [5.0]),
    ],
)
def test_worked_examples(name, x, kwargs, expected):
    result = getattr(F, name)(x, **kwargs)
    assert type(result) is np.ndarray
    np.testing.assert_allclose(result, expected, rtol=1e-12, atol=1e-12)


@pytest.mark.parametrize(
    "name, dtype",
    [
        ("cumsum", np.int64),
        ("differencing", np.int64),
        ("quantize", np.int64),
        ("box_cox", np.float64),
        ("relative_differencing", np.float64),
        ("logit", np.float64),
        ("ans_combe", np.float64),
        ("fisher", np.float64),
        ("z_score", np.float64),
        ("fft_coefficient_real", np.float64),
        ("fft_coefficient_abs", np.float64),
        ("discrete_cosine", np.float64),
    ],
)
def test_element_types_for_integer_input(name, dtype):
    assert getattr(F, name)(A([0, 1, 3, 2])).dtype == dtype


NAN_IN_MIDDLE = A([0.2, 0.4, NAN, 0.1, 0.3])


@pytest.mark.parametrize(
    "name, nan_at",
    [
        ("cumsum", [2, 3, 4]),
        ("differencing", [1, 2]),
        ("box_cox", [2]),
        ("logit", [2]),
        ("ans_combe", [2]),
        ("fisher", [2]),
        ("z_score", [0, 1, 2, 3, 4]),
        ("fft_coefficient_real", [0, 1, 2]),
        ("fft_coefficient_abs", [0, 1, 2]),
        ("discrete_cosine", [0, 1, 2, 3, 4]),
        ("relative_differencing", []),
        ("quantize", []),
    ],
)
def test_a_nan_left_in(name, nan_at):
    result = getattr(F, name)(NAN_IN_MIDDLE, ignore_nan=False)
    assert list(np.flatnonzero(np.isnan(result.astype(float)))) == nan_at


def test_nan_left_in_takes_level_zero_and_stays_out_of_the_edges():
    np.testing.assert_array_equal(F.quantize(NAN_IN_MIDDLE, 4, ignore_nan=False), [1, 3, 0, 0, 3])
    np.testing.assert_array_equal(F.quantize(A([NAN, NAN]), ignore_nan=False), [0, 0])


def test_relative_differencing_floors_nan_left_in():
    np.testing.assert_array_equal(F.relative_differencing(A([NAN, 2.0]), ignore_nan=False), [0.0, 1e8])


def literal_quantize(x, quantiles):
    """Level tables from pandas and a minimum search over the levels in order."""
    series = pd.Series(x)
    with np.errstate(all="ignore"):
        curve = {k: series.quantile(k / quantiles) for k in range(quantiles)}
        return [min(curve, key=lambda k: abs(float(curve[k]) - z)) for z in series]


@pytest.mark.parametrize("seed, quantiles", [(0, 50), (1, 7), (2, 3), (3, 200)])
def test_quantize_against_the_literal_level_search(seed, quantiles):
    rng = np.random.default_rng(seed)
    x = rng.normal(size=101).round(1)  # rounded to force ties between levels
    np.testing.assert_array_equal(F.quantize(x, quantiles), literal_quantize(x, quantiles))


def test_quantize_in_chunks(monkeypatch):
    from tessan_ts_libs.ombrel.transformers.feature_engineering.timeseries import _transforms

    monkeypatch.setattr(_transforms, "_QUANTIZE_CELLS", 7 * 10)  # chunks of 7 values
    x = np.random.default_rng(11).normal(size=50).round(1)
    np.testing.assert_array_equal(F.quantize(x, 10), literal_quantize(x, 10))


@pytest.mark.parametrize(
    "x",
    [
        A([-INF, 1.0, 2.0, INF, INF]),
        A([1.0, 2.0, INF, INF]),
        A([3.0, -INF, 0.5, 2.0, 7.0, INF, 1.0]),
        A([1e308, -1e308, 1e308, 0.0, -1e308]),
    ],
)
def test_quantize_with_infinities(x):  # they (or overflow) make NaN edges and NaN distances
    for quantiles in (3, 4, 9):
        np.testing.assert_array_equal(F.quantize(x, quantiles), literal_quantize(x, quantiles))


@pytest.mark.parametrize("quantiles, error", [(0, ValueError), (-3, ValueError), (2.5, TypeError)])
def test_quantize_refuses_bad_level_counts(quantiles, error):
    with pytest.raises(error, match=str(quantiles) if error is ValueError else None):
        F.quantize(A([1.0, 2.0]), quantiles)
    assert math.isnan(F.quantize(A([]), quantiles))


@pytest.mark.parametrize("lam", [1, 0.5, -1.5, 0.02, 2.0])
def test_box_cox_against_scipy(lam):
    x = np.random.default_rng(5).uniform(0.1, 20, size=50)
    np.testing.assert_allclose(F.box_cox(x, lam), scipy.special.boxcox(x, lam), rtol=1e-10)


def literal_relative_differencing(x):
    floored = pd.Series(x).apply(lambda v: v if abs(v) > 1e-20 else 1e-20)
    changes = (floored - floored.shift(1)) / floored.shift(1)
    changes.iloc[0] = 0.0
    return changes.clip(-1e8, 1e8).to_numpy()


def test_relative_differencing_against_pandas():
    rng = np.random.default_rng(6)
    x = rng.normal(size=60) * 10.0 ** rng.integers(-25, 3, size=60)
    x[[5, 6, 30]] = [0.0, -0.0, 1e-21]
    np.testing.assert_array_equal(F.relative_differencing(x), literal_relative_differencing(x))


def test_spectral_coefficients_against_the_definitions():
    x = np.random.default_rng(9).normal(size=13)
    n = len(x)
    dft = [sum(x[t] * cmath.exp(-2j * math.pi * k * t / n) for t in range(n)) for k in range(n // 2 + 1)]
    dct = [2 * sum(x[t] * math.cos(math.pi * k * (2 * t + 1) / (2 * n)) for t in range(n)) for k in range(n)]
    np.testing.assert_allclose(F.fft_coefficient_real(x), [c.real for c in dft], atol=1e-12)
    np.testing.assert_allclose(F.fft_coefficient_abs(x), [abs(c) for c in dft], atol=1e-12)
    np.testing.assert_allclose(F.discrete_cosine(x), dct, atol=1e-12)


def test_z_score_against_the_definition():
    x = np.random.default_rng(10).normal(size=40)
    m = math.fsum(x) / len(x)
    s = math.sqrt(math.fsum((v - m) ** 2 for v in x) / len(x))
    np.testing.assert_allclose(F.z_score(x), [(v - m) / s for v in x], rtol=1e-12)


def test_cumsum_sums_in_the_input_type():
    result = F.cumsum(A([1.5, NAN, 2.0], dtype=np.float32))
    assert result.dtype == np.float32
    np.testing.assert_array_equal(result, [1.5, 3.5])


def test_transforms_leave_their_input_alone():
    x = A([0.0, 2.0, -1.0, NAN, 0.5])
    before = x.copy()
    for name in (
        "cumsum",
        "quantize",
        "box_cox",
        "differencing",
        "relative_differencing",
        "logit",
        "ans_combe",
        "fisher",
        "z_score",
        "discrete_cosine",
    ):
        getattr(F, name)(x, ignore_nan=False)
        getattr(F, name)(x)
    np.testing.assert_array_equal(x, before)


@pytest.mark.parametrize("n, length", [(1, 12), (8, 48), (10, 48)])
def test_brisquor_flattens_every_band(n, length):
    x = np.random.default_rng(n).normal(size=n)
    with_nan = np.insert(x, 0, NAN)
    result = F.brisquor(with_nan)
    assert type(result) is np.ndarray and result.shape == (length,)
    np.testing.assert_array_equal(result, get_Haar_Wavelet(x))


def test_brisquor_with_nan_left_in_keeps_it_in_the_bands():
    result = F.brisquor(A([1.0, NAN, 2.0, 4.0]), ignore_nan=False)
    assert result.shape == (36,)


def test_identity_copies():
    x = A([1.0, 2.0])
    result = F.identity(x)
    assert result is not x
    np.testing.assert_array_equal(result, x)
    assert F.identity(A([])).shape == (0,)


@pytest.mark.parametrize("dtype", [np.float32, np.float16, np.float64, np.int64])
def test_fisher_clips_within_float64(dtype):
    # in float32, 1 - 1e-8 rounds to 1 and the transform of 1 and 5 to infinity
    result = F.fisher(A([1, 5, -1, 0], dtype=dtype))
    assert result.dtype == np.float64
    np.testing.assert_allclose(result, np.arctanh([1 - 1e-8, 1 - 1e-8, 1e-8 - 1, 0.0]), rtol=1e-15)
