"""One discriminatory item set mined by the engine."""

from typing import TYPE_CHECKING

from tessan_ts_libs.deps.chronel.data_structures.ml._parts import read_statistics
from tessan_ts_libs.deps.chronel.data_structures.ml.itemset_mining.Tarnequil import Tarnequil

if TYPE_CHECKING:
    from tessan_ts_libs.deps.chronel import _engine


class DiscriminatoryItemSet:
    """A discriminatory item set: its items, its engine id and its statistics."""

    def __init__(self, j_dis):
        self._j_dis: _engine.DiscriminatoryItemSet = j_dis
        self._item_set = j_dis.itemSet()[:]  # a new list, in one engine call
        self._statistics = Tarnequil(j_dis.statistics())

    def _hold(self, j_dis, item_set, unread):
        self._j_dis = j_dis
        self._item_set = item_set
        self._statistics = unread.view(Tarnequil)
        self._unread = unread

    _unread = None  # of a view read back, until its statistics are first read

    @property
    def item_set(self):
        """The items, in the engine's order (a list copied once)."""
        return self._item_set

    @property
    def item_set_id(self):
        return self._j_dis.itemSetID()

    statistics = property(read_statistics)

    def __str__(self):
        return self._j_dis.toString()
