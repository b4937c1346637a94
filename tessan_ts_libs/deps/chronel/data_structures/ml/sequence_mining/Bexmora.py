"""One discriminatory sub-sequence mined by the engine."""

from typing import TYPE_CHECKING

from tessan_ts_libs.deps.chronel.data_structures.ml.sequence_mining.BexmoraStatistics import BexmoraStatistics
from tessan_ts_libs.deps.chronel.data_structures.ml.sequence_mining.Catenwold import Catenwold

if TYPE_CHECKING:
    from tessan_ts_libs.deps.chronel import _engine


class Bexmora:
    """A discriminatory sub-sequence: its item-set sequence, its engine id and its statistics."""

    def __init__(self, j_dss):
        self._j_dss: _engine.DiscriminatorySubSequence = j_dss
        self._sequence = Catenwold(j_dss.sequence())
        self._statistics = BexmoraStatistics(j_dss.statistics())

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
