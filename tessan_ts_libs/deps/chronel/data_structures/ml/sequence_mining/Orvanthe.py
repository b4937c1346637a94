"""A sequence matcher of the engine."""

from typing import TYPE_CHECKING

from tessan_ts_libs.deps.chronel.data_structures.observations.Maravell import Maravell

if TYPE_CHECKING:
    from tessan_ts_libs.deps.chronel import _engine


class Orvanthe:
    """Matches an item-set sequence to an observation collection."""

    def __init__(self, tsc, j_matcher):
        self._tsc = tsc
        self._j_matcher: _engine.SequenceMatcher = j_matcher

    def matches(self, py_itemset_sequence, series):
        """The matched observations as a new ``Maravell``, or None. A collection whose first
        value is an engine list is matched item set by item set, any other one value by
        value."""
        from tessan_ts_libs.deps.chronel.java_collections import JavaList

        functions = self._tsc._jvm.com.qelmar.dovrane.time_series.ml.sequence_mining.functions
        if len(series) != 0 and isinstance(series.first().value, JavaList):
            j_matcher = functions.PythonListMatcher(self._j_matcher, series._j_observations)
        else:
            j_matcher = functions.PythonSingletonMatcher(self._j_matcher, series._j_observations)
        j_observations = j_matcher.matches(py_itemset_sequence._j_itemset_sequence)
        if j_observations is None:
            return None
        return Maravell(self._tsc, j_observations)
