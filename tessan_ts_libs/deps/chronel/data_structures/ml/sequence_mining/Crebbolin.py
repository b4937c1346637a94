"""One frequent sub-sequence mined by the engine."""

from typing import TYPE_CHECKING

from tessan_ts_libs.deps.chronel.data_structures.ml._parts import held, statistics_of
from tessan_ts_libs.deps.chronel.data_structures.ml.sequence_mining.Catenwold import Catenwold, items_of
from tessan_ts_libs.deps.chronel.data_structures.ml.sequence_mining.CrebbolinStatistics import CrebbolinStatistics

if TYPE_CHECKING:
    from tessan_ts_libs.deps.chronel import _engine


class Crebbolin:
    """A frequent sub-sequence: its item-set sequence, its engine id and its statistics."""

    def __init__(self, j_fss):
        j_statistics = j_fss.statistics()
        self._hold(j_fss, items_of(j_fss.sequence()), j_statistics, j_statistics.durationStatistics())

    def _hold(self, j_fss, itemsets, j_statistics, j_duration_statistics):
        self._j_fss: _engine.FrequentSubSequence = j_fss
        self._sequence = held(Catenwold, j_fss, itemsets)
        self._statistics = statistics_of(CrebbolinStatistics, j_statistics, j_duration_statistics)

    @property
    def sequence(self):
        return self._sequence

    @property
    def sequence_id(self):
        return self._j_fss.sequenceID()

    @property
    def statistics(self):
        return self._statistics

    def __str__(self):
        return self._j_fss.toString()
