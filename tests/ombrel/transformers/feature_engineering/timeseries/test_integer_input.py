"""Integer and boolean series give what their values give as floats: no difference wraps
around, no sum or product leaves int64, and integer results stay integers where they fit."""

import numpy as np
import pytest

from tessan_ts_libs.ombrel.transformers.feature_engineering.timeseries import functions as F

PUBLIC = [name for name in F.__all__ if not name.startswith("_") and name != "identity"]
# their default lag of half the length leaves no term in a short series
LAGGED = {"c3", "time_reversal_asymmetry_statistic"}

SERIES = {
    "uint8": np.array([3, 1, 4, 1, 5, 9, 2, 6], dtype=np.uint8),
    "uint64": np.array([3, 1, 4, 1, 5, 9, 2, 6], dtype=np.uint64),
    "int8_extremes": np.array([3, -100, 4, 127, -128, 9, 2, 6], dtype=np.int8),
    "bool": np.array([True, False, True, True, False, False, True]),
    "epoch_seconds": 1_700_000_000 + 60 * np.arange(12) + np.array([0, 5, 3, 7, 1, 0, 2, 9, 4, 4, 1, 3]),
}


@pytest.mark.parametrize("case", list(SERIES))
@pytest.mark.parametrize("name", PUBLIC)
def test_integer_series_give_the_result_of_their_float_values(name, case):
    x = SERIES[case]
    kwargs = {"lag": 1} if name in LAGGED else {}
    result = getattr(F, name)(x, **kwargs)
    expected = getattr(F, name)(x.astype(np.float64), **kwargs)
    np.testing.assert_allclose(np.asarray(result, dtype=float), np.asarray(expected, dtype=float), rtol=1e-12)


UINT8 = SERIES["uint8"]
EPOCH = SERIES["epoch_seconds"]
HUGE = np.array([2**62, -(2**62), 2**62])  # two of them differ by more than int64 reaches


def _exact(values):
    return [int(v) for v in values]


@pytest.mark.parametrize(
    "name, x, expected, kind",
    [
        ("sum_of_change", UINT8, 3, np.int64),
        ("absoluate_sum_of_changes", UINT8, 27, np.int64),
        ("delta_diff", UINT8, 3, np.int64),
        ("abs_energy", UINT8, sum(v * v for v in _exact(UINT8)), np.int64),
        ("sum_values", UINT8, 31, np.int64),
        # the squares of epoch seconds add up beyond int64: the total comes in float64
        ("abs_energy", EPOCH, float(sum(v * v for v in _exact(EPOCH))), np.float64),
        ("sum_values", np.array([2**62, 2**62]), 2.0**63, np.float64),
        ("absoluate_sum_of_changes", HUGE, 2.0**64, np.float64),
        ("mean_change", HUGE, 0.0, np.float64),
    ],
)
def test_integer_results_keep_their_type_where_they_fit(name, x, expected, kind):
    result = getattr(F, name)(x)
    assert type(result) is kind
    assert result == pytest.approx(expected, rel=1e-15)


def test_differences_of_unsigned_values_are_signed():
    np.testing.assert_array_equal(F.differencing(UINT8), [-2, 3, -3, 4, 4, -7, 4])
    assert F.differencing(UINT8).dtype == np.int64
    np.testing.assert_array_equal(F.cumsum(UINT8), np.cumsum(UINT8.astype(np.int64)))


def test_energy_ratio_of_epoch_seconds_is_a_share():
    ratios = [F.energy_ratio_by_chunks(EPOCH, 4, k) for k in range(4)]
    assert all(0 < r < 1 for r in ratios) and sum(ratios) == pytest.approx(1.0, rel=1e-12)
