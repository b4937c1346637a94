"""One discriminatory sub-sequence mined by the engine."""

from typing import TYPE_CHECKING

from tessan_ts_libs.deps.chronel.data_structures.ml._parts import held, statistics_of
from tessan_ts_libs.deps.chronel.data_structures.ml.sequence_mining.BexmoraStatistics import BexmoraStatistics
from tessan_ts_libs.deps.chronel.data_structures.ml.sequence_mining.Catenwold import Catenwold, items_of

if TYPE_CHECKING:
    from tessan_ts_libs.deps.chronel import _engine


class Bexmora:
    """A discriminatory sub-sequence: its item-set sequence, its engine id and its statistics."""

    def __init__(self, j_dss):
        j_statistics = j_dss.statistics()
        self._hold(j_dss, items_of(j_dss.sequence()), j_statistics, j_statistics.durationStatistics())

    def _hold(self, j_dss, itemsets, j_statistics, j_duration_statistics):
        self._j_dss: _engine.DiscriminatorySubSequence = j_dss
        self._sequence = held(Catenwold, j_dss, itemsets)
        self._statistics = statistics_of(BexmoraStatistics, j_statistics, j_duration_statistics)

    @property
    def sequence(self):
        return self._sequence

    @property
    def sequence_id(self):
        return self._j_dss.sequenceID()

    @property
    def statistics(self):
        return self._statistics

    def __str__(self):
        return self._j_dss.toString()
