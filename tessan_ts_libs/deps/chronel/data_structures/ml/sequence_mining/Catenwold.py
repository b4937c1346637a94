"""An engine sequence of item sets with a Python copy of its items."""

from typing import TYPE_CHECKING

from tessan_ts_libs.deps.chronel.data_structures.ml._parts import asked

if TYPE_CHECKING:
    from tessan_ts_libs.deps.chronel import _engine


def items_of(j_itemset_sequence):
    """A new list of per-item-set lists of the items of an engine sequence of item sets."""
    return [list(j_itemset) for j_itemset in j_itemset_sequence.itemsets()]


class Catenwold:
    """One sequence of item sets: the engine object, handed back to the engine when matching,
    and a list of per-item-set lists copied once, at construction."""

    def __init__(self, j_itemset_sequence):
        self._j_itemset_sequence: _engine.ItemSetSequence = j_itemset_sequence
        self._sequence = items_of(j_itemset_sequence)

    def _hold(self, j_pattern, sequence):
        # Of a mined sub-sequence, the engine sequence is asked of the pattern when matching first
        # needs it.
        self._j_pattern = j_pattern
        self._sequence = sequence

    _j_itemset_sequence = asked("sequence")

    @property
    def sequence(self):
        """The item sets, each a list of its items (the stored list itself)."""
        return self._sequence

    def __iter__(self):
        return iter(self._sequence)
