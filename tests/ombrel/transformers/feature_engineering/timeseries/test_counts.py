import itertools
import math

import numpy as np
import pytest

import tessan_ts_libs.ombrel.transformers.feature_engineering.timeseries.functions as F

pytestmark = pytest.mark.filterwarnings("error")  # results must not depend on the global filter

NAN = math.nan
A = np.array
I64 = np.int64
F64 = np.float64


@pytest.mark.parametrize(
    "name, x, kwargs, expected, kind",
    [
        ("count_above_mean", A([1, 2, 3, 4, 10]), {}, 1, int),
        ("count_below_mean", A([1, 2, 3, 4, 10]), {}, 3, int),
        ("count_above_mean", A([2.0, 2.0, 2.0]), {}, 0, int),
        ("count_below_mean", A([2.0]), {}, 0, int),
        ("count_above_mean", A([1.0, NAN, 3.0]), {"ignore_nan": False}, 0, int),
        ("longest_strike_above_mean", A([1, 2, 3, 4, 10]), {}, 2, I64),
        ("longest_strike_below_mean", A([1, 2, 3, 4, 10]), {}, 4, I64),
        ("longest_strike_above_mean", A([2.0, 2.0, 2.0]), {}, 3, I64),
        ("longest_strike_below_mean", A([2.0, 2.0, 2.0]), {}, 3, I64),
        ("longest_strike_above_mean", A([1, 5, 5, 1, 1, 1, 5]), {}, 2, I64),
        ("longest_strike_below_mean", A([1, 5, 5, 1, 1, 1, 5]), {}, 3, I64),
        ("longest_strike_above_mean", A([3, 1]), {}, 1, I64),
        ("longest_strike_below_mean", A([3, 1]), {}, 1, I64),
        ("longest_strike_above_mean", A([5.0]), {}, 0, I64),
        # no value passes the test: the computed mean of three 0.1 is 0.10000000000000002
        ("longest_strike_above_mean", A([0.1, 0.1, 0.1]), {}, 0, I64),
        ("longest_strike_below_mean", A([0.7, 0.7, 0.7]), {}, 0, I64),
        ("longest_strike_above_mean", A([1.0, NAN, 3.0]), {"ignore_nan": False}, 0, I64),
        ("longest_strike_below_mean", A([1.0, NAN, 3.0]), {"ignore_nan": False}, 0, I64),
        ("first_location_of_maximum", A([1, 3, 3, 2]), {}, 0.25, F64),
        ("last_location_of_maximum", A([1, 3, 3, 2]), {}, 0.75, F64),
        ("first_location_of_minimum", A([1, 3, 3, 2]), {}, 0.0, F64),
        ("last_location_of_minimum", A([1, 3, 3, 2]), {}, 0.25, F64),
        ("last_location_of_minimum", A([5, 1, 7]), {}, 1.0 - 1 / 3, F64),
        ("first_location_of_minimum", A([NAN, 5.0, 1.0]), {}, 0.5, F64),
        ("first_location_of_maximum", A([4.0]), {}, 0.0, F64),
        ("last_location_of_maximum", A([4.0]), {}, 1.0, F64),
        ("first_location_of_maximum", A([1.0, NAN, 3.0]), {"ignore_nan": False}, 1 / 3, F64),
        ("first_location_of_minimum", A([1.0, NAN, 3.0]), {"ignore_nan": False}, 1 / 3, F64),
        ("ratio_beyond_r_sigma", A([0] * 9 + [10]), {}, 0.1, F64),
        ("ratio_beyond_r_sigma", A([0] * 9 + [10]), {"r": 3.0}, 0.0, F64),
        ("ratio_beyond_r_sigma", A([2.0, 2.0]), {}, 0.0, F64),
        ("ratio_beyond_r_sigma", A([1.0, 2.0, 2.0, 2.0]), {"r": 0}, 1.0, F64),
        ("ratio_beyond_r_sigma", A([1.0, NAN, 3.0]), {"ignore_nan": False}, 0.0, F64),
        ("large_standard_deviation", A([0, 1]), {}, 0, int),
        ("large_standard_deviation", A([0, 1]), {"r": 0.5}, 0, int),
        ("large_standard_deviation", A([0, 1]), {"r": 0.25}, 1, int),
        ("large_standard_deviation", A([0.1, 0.1, 0.1]), {}, 1, int),
        ("large_standard_deviation", A([4.0]), {}, 0, int),
        ("large_standard_deviation", A([1.0, NAN, 3.0]), {"ignore_nan": False}, 0, int),
        ("count_nan", A([1.0, NAN, 2.0, NAN]), {}, 2, int),
        ("count_nan", A([1.0, np.inf]), {}, 0, int),
        ("count_nan", A([]), {}, 0, int),
        ("count_nan", A(NAN), {}, 1, int),
        ("count_nan", A(3.0), {}, 0, int),
        ("normalised_count_below_mean", A([1, 2, 3, 10]), {}, 0.75, float),
        ("normalised_count_above_mean", A([1, 2, 3, 10]), {}, 0.25, float),
        ("normalised_count_below_mean", A([4.0, 4.0]), {}, 0.0, float),
        ("normalised_count_above_mean", A([1, 2, 3]), {}, 1 / 3, float),
        ("normalised_count_below_mean", A([1, 2, 3]), {}, 1 / 3, float),
        ("normalised_count_above_mean", A([1.0, NAN, 3.0]), {"ignore_nan": False}, 0.0, float),
        ("normalised_count_below_mean", A([1.0, NAN, 3.0]), {"ignore_nan": False}, 0.0, float),
    ],
)
def test_worked_examples(name, x, kwargs, expected, kind):
    result = getattr(F, name)(x, **kwargs)
    assert type(result) is kind
    assert result == expected


def longest_run(flags):
    return max([len(list(group)) for value, group in itertools.groupby(flags) if value], default=0)


@pytest.mark.parametrize("seed", range(4))
def test_random_series_against_loops(seed):
    rng = np.random.default_rng(seed)
    x = rng.integers(0, 4, size=40).astype(float)
    x[rng.integers(0, 40, size=3)] = np.nan
    v = [a for a in x if not math.isnan(a)]
    n = len(v)
    m = sum(v) / n
    s = math.sqrt(sum((a - m) ** 2 for a in v) / n)
    assert F.count_above_mean(x) == sum(a > m for a in v)
    assert F.count_below_mean(x) == sum(a < m for a in v)
    assert F.longest_strike_above_mean(x) == longest_run([a >= m for a in v])
    assert F.longest_strike_below_mean(x) == longest_run([a <= m for a in v])
    assert F.first_location_of_maximum(x) == v.index(max(v)) / n
    assert F.first_location_of_minimum(x) == v.index(min(v)) / n
    last_max = n - 1 - v[::-1].index(max(v))
    last_min = n - 1 - v[::-1].index(min(v))
    assert F.last_location_of_maximum(x) == pytest.approx((last_max + 1) / n)
    assert F.last_location_of_minimum(x) == pytest.approx((last_min + 1) / n)
    for r in (0.5, 1.0, 2.0):
        expected = sum(abs(a - m) > r * s for a in v) / n
        assert F.ratio_beyond_r_sigma(x, r) == pytest.approx(expected)
    assert F.normalised_count_above_mean(x) == pytest.approx(sum(a > m for a in v) / n)


def test_one_value():
    x = A([3.0])
    assert (F.count_above_mean(x), F.count_below_mean(x)) == (0, 0)
    assert F.ratio_beyond_r_sigma(x) == 0.0
    assert F.longest_strike_below_mean(x) == 0
