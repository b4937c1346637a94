"""An engine sequence of item sets with a Python copy of its items."""

from tessan_ts_libs.deps.chronel import _engine


def items_of(j_itemset_sequence):
    """A new list of per-item-set lists of the items of an engine sequence of item sets."""
    return [list(j_itemset) for j_itemset in j_itemset_sequence.itemsets()]


class Catenwold:
    """One sequence of item sets: the engine object, handed back to the engine when matching,
    and a list of per-item-set lists copied once, at construction."""

    def __init__(self, j_itemset_sequence):
        self._hold(j_itemset_sequence, items_of(j_itemset_sequence))

    def _hold(self, j_source, sequence):
        # An engine ItemSetSequence, or the mined sub-sequence whose sequence this is: that one is
        # asked for it only when matching, so that a mined answer reads back with one wrapper a
        # pattern.
        self._j_source = j_source
        self._sequence = sequence

    @property
    def _j_itemset_sequence(self) -> _engine.ItemSetSequence:
        j = self._j_source
        return j if isinstance(j, _engine.ItemSetSequence) else j.sequence()

    @property
    def sequence(self):
        """The item sets, each a list of its items (the stored list itself)."""
        return self._sequence

    def __iter__(self):
        return iter(self._sequence)
