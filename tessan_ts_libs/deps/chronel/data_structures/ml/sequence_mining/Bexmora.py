"""One discriminatory sub-sequence mined by the engine."""

from typing import TYPE_CHECKING

from tessan_ts_libs.deps.chronel.data_structures.ml._parts import held, statistics_of
from tessan_ts_libs.deps.chronel.data_structures.ml.sequence_mining.BexmoraStatistics import BexmoraStatistics
from tessan_ts_libs.deps.chronel.data_structures.ml.sequence_mining.Catenwold import Catenwold

if TYPE_CHECKING:
    from tessan_ts_libs.deps.chronel import _engine


class Bexmora:
    """A discriminatory sub-sequence: its item-set sequence, its engine id and its statistics."""

    def __init__(self, j_dss):
        self._hold(j_dss, Catenwold(j_dss.sequence()), BexmoraStatistics(j_dss.statistics()))

    @classmethod
    def _of_parts(cls, j_dss, j_sequence, sequence, j_statistics, j_duration_statistics):
        """One made from its parts as ``_engine.mined_parts`` gives them."""
        statistics = statistics_of(BexmoraStatistics, j_statistics, j_duration_statistics)
        return held(cls, j_dss, held(Catenwold, j_sequence, sequence), statistics)

    def _hold(self, j_dss, sequence, statistics):
        self._j_dss: _engine.DiscriminatorySubSequence = j_dss
        self._sequence = sequence
        self._statistics = statistics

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
