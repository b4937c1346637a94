"""One frequent sub-sequence mined by the engine."""

from typing import TYPE_CHECKING

from tessan_ts_libs.deps.chronel.data_structures.ml._parts import held, read_statistics
from tessan_ts_libs.deps.chronel.data_structures.ml.sequence_mining.Catenwold import Catenwold
from tessan_ts_libs.deps.chronel.data_structures.ml.sequence_mining.CrebbolinStatistics import CrebbolinStatistics

if TYPE_CHECKING:
    from tessan_ts_libs.deps.chronel import _engine


class Crebbolin:
    """A frequent sub-sequence: its item-set sequence, its engine id and its statistics."""

    def __init__(self, j_fss):
        self._j_fss: _engine.FrequentSubSequence = j_fss
        self._sequence = Catenwold(j_fss.sequence())
        self._statistics = CrebbolinStatistics(j_fss.statistics())

    def _hold(self, j_fss, itemsets, unread):
        self._j_fss = j_fss
        self._sequence = held(Catenwold, j_fss, itemsets)
        self._statistics = unread.view(CrebbolinStatistics)
        self._unread = unread

    _unread = None  # of a view read back, until its statistics are first read

    @property
    def sequence(self):
        return self._sequence

    @property
    def sequence_id(self):
        return self._j_fss.sequenceID()

    statistics = property(read_statistics)

    def __str__(self):
        return self._j_fss.toString()
