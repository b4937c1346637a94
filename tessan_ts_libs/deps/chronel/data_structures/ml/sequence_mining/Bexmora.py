"""One discriminatory sub-sequence mined by the engine."""

from typing import TYPE_CHECKING

from tessan_ts_libs.deps.chronel.data_structures.ml._parts import held, read_statistics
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

    def _hold(self, j_dss, itemsets, unread):
        self._j_dss = j_dss
        self._sequence = held(Catenwold, j_dss, itemsets)
        self._statistics = unread.view(BexmoraStatistics)
        self._unread = unread

    _unread = None  # of a view read back, until its statistics are first read

    @property
    def sequence(self):
        return self._sequence

    @property
    def sequence_id(self):
        return self._j_dss.sequenceID()

    statistics = property(read_statistics)

    def __str__(self):
        return self._j_dss.toString()
