"""Item-set matchers, and the engine's item-set miners."""

from tessan_ts_libs.deps.chronel.data_structures.ml.itemset_mining.DiscriminatoryItemSetModel import (  # noqa: E501
    DiscriminatoryItemSetModel,
)
from tessan_ts_libs.deps.chronel.data_structures.ml.itemset_mining.FrequentItemSetModel import (
    FrequentItemSetModel,
)
from tessan_ts_libs.deps.chronel.data_structures.ml.itemset_mining.Parvolin import Parvolin
from tessan_ts_libs.deps.chronel.data_structures.multi_tidelane.MultiTimeSeries import MultiTimeSeries


class Factory:
    """Makes item-set matchers and mines item sets from multi-series (each series one
    sequence; a value that is a list is an item set, any other value one item)."""

    def __init__(self, tsc):
        self._tsc = tsc

    def _engine(self):
        return self._tsc._jvm.com.qelmar.dovrane.time_series.ml.itemset_mining

    def matcher(self, max_duration=0):
        """A matcher that finds an item set within ``max_duration`` ticks (0: in one
        observation)."""
        return Parvolin(self._tsc, self._engine().functions.ItemSetMatcher(max_duration))

    def multi_series(self, sequences):
        """The multi-series of ``sequences`` (lists of values; a list value is an item set),
        read in one engine call: key i holds the i-th sequence at ticks 0, 1, ..."""
        return MultiTimeSeries(self._tsc, self._engine().ItemSetMining.multiSeries(sequences))

    def frequent(self, multi_series, min_support, max_duration=0):
        """The item sets found within ``max_duration`` ticks in at least ``min_support`` (a
        share in (0, 1]) of the series."""
        j_model = self._engine().ItemSetMining.frequent(multi_series._j_mts, min_support, max_duration)
        return FrequentItemSetModel(self._tsc, j_model)

    def discriminatory(self, left, right, min_support, max_duration=0, min_lift=1.0):
        """The item sets frequent in ``left`` whose coverage there is at least ``min_lift``
        times their coverage in ``right``."""
        j_model = self._engine().ItemSetMining.discriminatory(
            left._j_mts, right._j_mts, min_support, max_duration, min_lift
        )
        return DiscriminatoryItemSetModel(self._tsc, j_model)
