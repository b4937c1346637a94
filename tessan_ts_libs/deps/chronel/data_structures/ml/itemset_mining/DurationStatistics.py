"""Statistics of the durations of a mined pattern's matches."""

from typing import TYPE_CHECKING

if TYPE_CHECKING:
    from tessan_ts_libs.deps.chronel import _engine


class DurationStatistics:
    """Minimum, maximum, mean, variance (divisor n) and count of the match durations in ticks,
    read from the engine; the four figures are NaN when nothing matched."""

    def __init__(self, j_duration_statistics):
        self._j_duration_statistics: _engine.DurationStatistics = j_duration_statistics

    @property
    def min(self):
        return self._j_duration_statistics.min()

    @property
    def max(self):
        return self._j_duration_statistics.max()

    @property
    def mean(self):
        return self._j_duration_statistics.mean()

    @property
    def variance(self):
        return self._j_duration_statistics.variance()

    @property
    def count(self):
        return self._j_duration_statistics.count()

    def __str__(self):
        return self._j_duration_statistics.toString()
