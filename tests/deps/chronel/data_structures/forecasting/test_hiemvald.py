from unittest import mock

import numpy as np
import pytest
import statsmodels.api as sm

from tessan_ts_libs.deps.chronel import forecasters
from tessan_ts_libs.deps.chronel.data_structures.forecasting.Hiemvald import Hiemvald
from tessan_ts_libs.deps.chronel.exceptions import EngineError


@pytest.fixture
def fake():
    tsc = mock.MagicMock(name="context")
    array = mock.MagicMock(name="array")
    tsc._gateway.new_array.return_value = array
    return tsc, mock.MagicMock(name="selector"), array


@pytest.mark.parametrize("y", [[1.0, 2, 3.5], (1.0, 2, 3.5), np.array([1.0, 2, 3.5]), []])
def test_series_is_copied_element_by_element_into_a_new_double_array(fake, y):
    tsc, selector, array = fake
    selector.getSeasonLength.return_value = np.int64(7)
    answer = Hiemvald(tsc, selector).get_season_length(y)
    assert answer == 7 and type(answer) is int
    tsc._gateway.new_array.assert_called_once_with(tsc._jvm.double, len(y))
    assert array.__setitem__.call_args_list == [mock.call(i, y[i]) for i in range(len(y))]
    selector.getSeasonLength.assert_called_once_with(array)


def test_multi_season_answer_becomes_a_new_list(fake):
    tsc, selector, array = fake
    selector.getMultiSeasonLength.return_value = (24, 7)
    answer = Hiemvald(tsc, selector).get_multi_season_length(3, [1.0])
    assert answer == [24, 7] and type(answer) is list
    selector.getMultiSeasonLength.assert_called_once_with(3, array)


def _waves(n, periods, seed=0):
    rng = np.random.default_rng(seed)
    t = np.arange(n)
    return 0.01 * t + sum(a * np.sin(2 * np.pi * t / p) for p, a in periods) + rng.normal(0, 0.3, n)


def test_engine_selector_finds_the_seasons():
    selector = forecasters.season_selector()
    assert selector.get_season_length(_waves(240, [(12, 3.0)]).tolist()) == 12
    seasons = selector.get_multi_season_length(3, _waves(672, [(24, 3.0), (7, 2.0)]))
    assert seasons == [24, 7]
    seasons.sort()  # a plain mutable list
    assert selector.get_season_length([]) == -1
    assert selector.get_season_length([1.0, 2.0, 3.0]) == -1
    assert selector.get_multi_season_length(0, _waves(240, [(12, 3.0)])) == []


def _with_gaps(y):
    y = np.array(y)
    y[[0, 5, 50, 51, 52, 200]] = [np.inf, np.nan, np.nan, np.nan, -np.inf, np.nan]
    return y


@pytest.mark.parametrize(
    "delta, longest, y, seasons",
    [
        (0.0, None, _with_gaps(_waves(240, [(12, 3.0)])), [12]),  # gaps are interpolated
        (0.0, None, [1.0, 2.0, np.nan, 1.0, 2.0, np.nan, 1.0], []),  # fewer than 6 finite values
        (0.0, None, _waves(560, [(7, 3.0), (28, 2.0)]), [7, 28]),  # a weaker multiple is kept
        (0.0, None, _waves(560, [(28, 3.0), (7, 2.0)]), [28]),  # a weaker sub-season is not
        (0.0, 20, _waves(560, [(28, 3.0), (7, 2.0)]), [7]),
        (0.0, None, _waves(480, [(24, 3.0), (5, 2.0)]), [24, 5]),
        (0.1, None, _waves(480, [(24, 3.0), (5, 2.0)]), [24]),  # 5 lies within 10 % of 24 / 5
        (0.3, None, _waves(480, [(24, 3.0), (31, 2.0)]), [24]),  # 31 lies within 30 % of 24
    ],
)
def test_engine_selector_keeps_the_strongest_distinct_seasons(delta, longest, y, seasons):
    selector = forecasters.season_selector(delta, longest)
    assert selector.get_multi_season_length(3, y) == seasons
    assert selector.get_season_length(y) == (seasons[0] if seasons else -1)


def test_engine_selector_respects_its_bounds():
    assert forecasters.season_selector(0.0, 10).get_season_length(_waves(240, [(12, 3.0)])) == -1
    with pytest.raises(EngineError, match="sub_season_percent_delta=-1"):
        forecasters.season_selector(-1.0)
    with pytest.raises(TypeError):
        forecasters.season_selector().get_season_length(["a", "b"])


def test_engine_selector_finds_the_yearly_season_of_monthly_co2():
    co2 = sm.datasets.co2.load_pandas().data["co2"].resample("MS").mean().interpolate()
    selector = forecasters.season_selector()
    assert selector.get_multi_season_length(2, co2.to_numpy()) == [12]
    # its level grows and wanders; a random walk's does too, without any season
    walk = np.cumsum(np.random.default_rng(0).normal(size=len(co2)))
    assert selector.get_multi_season_length(2, walk) == []
