"""The engine's season selector: season lengths from the strongest resonances of a series."""

from typing import TYPE_CHECKING

if TYPE_CHECKING:
    from tessan_ts_libs.deps.chronel import _engine


class Hiemvald:
    """Finds the season length of a series, or its strongest few, through the engine."""

    def __init__(self, tsc, j_season_selector):
        self._tsc = tsc
        self._j_season_selector: _engine.SeasonSelector = j_season_selector

    def get_season_length(self, y):
        """One season length as an int: positive when found, -1 when there is too little data."""
        answer = self._j_season_selector.getSeasonLength(self._copy(y))
        return answer if type(answer) is int else int(answer)

    def get_multi_season_length(self, num_seasons, y):
        """A new list of at most ``num_seasons`` season lengths, in the engine's order."""
        answer = self._j_season_selector.getMultiSeasonLength(num_seasons, self._copy(y))
        out = []
        for i in range(len(answer)):
            out.append(answer[i])
        return out

    def _copy(self, y):
        n = len(y)
        array = self._tsc._gateway.new_array(self._tsc._jvm.double, n)
        for i in range(n):
            array[i] = y[i]
        return array
