"""One frequent item set mined by the engine."""

from typing import TYPE_CHECKING

from tessan_ts_libs.deps.chronel.data_structures.ml._parts import read_statistics
from tessan_ts_libs.deps.chronel.data_structures.ml.itemset_mining.FrequentStatistics import FrequentStatistics

if TYPE_CHECKING:
    from tessan_ts_libs.deps.chronel import _engine


class FrequentItemSet:
    """A frequent item set: its items, its engine id and its statistics."""

    def __init__(self, j_fis):
        self._j_fis: _engine.FrequentItemSet = j_fis
        self._item_set = j_fis.itemSet()[:]  # a new list, in one engine call
        self._statistics = FrequentStatistics(j_fis.statistics())

    def _hold(self, j_fis, item_set, unread):
        self._j_fis = j_fis
        self._item_set = item_set
        self._statistics = unread.view(FrequentStatistics)
        self._unread = unread

    _unread = None  # of a view read back, until its statistics are first read

    @property
    def item_set(self):
        """The items, in the engine's order (a list copied once)."""
        return self._item_set

    @property
    def item_set_id(self):
        return self._j_fis.itemSetID()

    statistics = property(read_statistics)

    def __str__(self):
        return self._j_fis.toString()
