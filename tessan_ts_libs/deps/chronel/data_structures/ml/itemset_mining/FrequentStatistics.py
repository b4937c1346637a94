"""The statistics of one frequent pattern."""

from typing import TYPE_CHECKING

from tessan_ts_libs.deps.chronel.data_structures.ml.itemset_mining.DurationStatistics import (
    DurationStatistics,
)

if TYPE_CHECKING:
    from tessan_ts_libs.deps.chronel import _engine


class FrequentStatistics:
    """How many sequences were mined, in how many the pattern matched (once per sequence), the
    coverage (its support) and the durations of the matches."""

    def __init__(self, j_statistics):
        self._j_statistics: _engine.FrequentStatistics = j_statistics
        self._duration_statistics = DurationStatistics(j_statistics.durationStatistics())

    @property
    def original_size(self):
        return self._j_statistics.originalSize()

    @property
    def binary_match_norm_frequency(self):
        return self._j_statistics.binaryMatchNormFrequency()

    @property
    def coverage(self):
        return self._j_statistics.coverage()

    @property
    def duration_statistics(self):
        return self._duration_statistics

    def __str__(self):
        return self._j_statistics.toString()
