"""The engine's interpolators filling series, against pandas, numpy and scipy fills."""

import numpy as np
import pandas as pd
import pytest
from scipy.interpolate import lagrange

from tessan_ts_libs.deps.chronel import tidelane
from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create
from tessan_ts_libs.deps.chronel.data_structures.tidelane import Kronvale
from tessan_ts_libs.deps.chronel.exceptions import EngineError
from tessan_ts_libs.deps.chronel.functions import interpolators


def _gappy(seed, n=60):
    rng = np.random.default_rng(seed)
    values = rng.normal(size=n).cumsum()
    values[rng.random(n) < 0.3] = np.nan
    values[:2] = np.nan  # leading and trailing gaps
    values[-2:] = np.nan
    return values


def _filled(values, interpolator):
    # The imputers' road: a series of the values, filled, read back as a data frame.
    return tidelane(list(values)).fillna(interpolator, np.nan).to_df()["value"].to_numpy()


@pytest.mark.parametrize("seed", [0, 1])
def test_fills_agree_with_pandas(seed):
    values = _gappy(seed)
    s = pd.Series(values)
    np.testing.assert_array_equal(_filled(values, interpolators.prev(-7.0)), s.ffill().fillna(-7.0))
    np.testing.assert_array_equal(_filled(values, interpolators.next(-7.0)), s.bfill().fillna(-7.0))
    np.testing.assert_array_equal(_filled(values, interpolators.fill(2.5)), s.fillna(2.5))
    inside = s.interpolate(limit_area="inside")
    linear = _filled(values, interpolators.linear())
    known = ~inside.isna().to_numpy()
    np.testing.assert_allclose(linear[known], inside[known], rtol=1e-12)


def test_linear_at_the_ends_extrapolates_the_history_or_takes_the_first_value():
    values = [np.nan, 2.0, 4.0, np.nan, np.nan]
    np.testing.assert_allclose(_filled(values, interpolators.linear()), [2.0, 2.0, 4.0, 6.0, 8.0])
    assert list(_filled([np.nan, np.nan], interpolators.linear())) == [None, None]  # no neighbours


def test_nearest_takes_the_closer_tick_and_the_earlier_on_a_tie():
    values = [1.0, np.nan, np.nan, np.nan, 5.0, np.nan]
    np.testing.assert_array_equal(_filled(values, interpolators.nearest()), [1.0, 1.0, 1.0, 5.0, 5.0, 5.0])


def test_cubic_agrees_with_the_lagrange_polynomial():
    ticks, known = [0, 1, 3, 6], [1.0, -2.0, 0.5, 4.0]
    values = [known[0], known[1], np.nan, known[2], np.nan, np.nan, known[3], np.nan]
    filled = _filled(values, interpolators.cubic(-1.0))
    assert filled[2] == pytest.approx(lagrange(ticks, known)(2), rel=1e-12)
    # tick 4 and 5 have one observation after them; tick 7 none
    np.testing.assert_array_equal(filled[[4, 5, 7]], [-1.0, -1.0, -1.0])


def test_a_python_interpolator_sees_collections_of_the_neighbours():
    seen = []

    def midpoint(history, future, tick):
        seen.append(([o.time_tick for o in history], [o.time_tick for o in future], tick))
        if future.is_empty():
            return None
        return (history.last().value + future.first().value) / 2

    factory = Kronvale.Factory(get_or_create())
    series = factory.list([1.0, 3.0, None, 5.0, 9.0, None]).fillna(midpoint)
    assert [o.value for o in series.collect()] == [1.0, 3.0, 4.0, 5.0, 9.0, None]
    assert seen == [([0, 1], [3, 4], 2), ([3, 4], [], 5)]


def test_fill_errors():
    with pytest.raises(EngineError, match="tick 0 is a str"):
        tidelane(["a", None]).fillna(interpolators.linear(), None)
    with pytest.raises(EngineError, match="interpolator"):
        tidelane([1.0]).fillna(None, np.nan)

    def boom(history, future, tick):
        raise ZeroDivisionError("inside")

    with pytest.raises(ZeroDivisionError, match="inside"):
        tidelane([np.nan]).fillna(boom, np.nan)
