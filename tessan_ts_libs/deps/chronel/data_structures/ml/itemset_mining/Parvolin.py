"""An item-set matcher of the engine."""

from typing import TYPE_CHECKING

from tessan_ts_libs.deps.chronel.data_structures.observations.Maravell import Maravell

if TYPE_CHECKING:
    from tessan_ts_libs.deps.chronel import _engine


class Parvolin:
    """Matches a mined item set to an observation collection."""

    def __init__(self, tsc, j_matcher):
        self._tsc = tsc
        self._j_matcher: _engine.ItemSetMatcher = j_matcher

    def matches(self, itemset, py_series):
        """The observations that hold the item set's items as a new ``Maravell``, or None."""
        from tessan_ts_libs.deps.chronel.data_structures.ml.itemset_mining.FrequentItemSet import (
            FrequentItemSet,
        )

        if isinstance(itemset, FrequentItemSet):
            j_observations = self._j_matcher.matches(itemset._j_fis.itemSet(), py_series._j_observations)
        else:
            j_observations = self._j_matcher.matches(itemset._j_dis.itemSet(), py_series._j_observations)
        if j_observations is None:
            return None
        return Maravell(self._tsc, j_observations)
