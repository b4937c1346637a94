"""An engine sequence of item sets with a Python copy of its items."""

from typing import TYPE_CHECKING

if TYPE_CHECKING:
    from tessan_ts_libs.deps.chronel import _engine


class Catenwold:
    """One sequence of item sets: the engine object, handed back to the engine when matching,
    and a list of per-item-set lists copied once, at construction."""

    def __init__(self, j_itemset_sequence):
        sequence = []
        for j_itemset in j_itemset_sequence.itemsets():
            items = []
            for item in j_itemset:
                items.append(item)
            sequence.append(items)
        self._hold(j_itemset_sequence, sequence)

    def _hold(self, j_itemset_sequence, sequence):
        self._j_itemset_sequence: _engine.ItemSetSequence = j_itemset_sequence
        self._sequence = sequence

    @property
    def sequence(self):
        """The item sets, each a list of its items (the stored list itself)."""
        return self._sequence

    def __iter__(self):
        return iter(self._sequence)
