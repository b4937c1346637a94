"""A model of frequent item sets."""

from tessan_ts_libs.deps.chronel.data_structures.ml.itemset_mining.FrequentItemSet import FrequentItemSet
from tessan_ts_libs.deps.chronel.data_structures.ml.itemset_mining.Parvolin import Parvolin
from tessan_ts_libs.deps.chronel.data_structures.ml.MinedModel import MinedModel


class FrequentItemSetModel(MinedModel):
    """The frequent item sets the engine mined, by support descending."""

    @property
    def item_sets(self):
        return self._read(self._j_model.itemSets(), FrequentItemSet)

    @property
    def max_duration(self):
        return self._j_model.maxDuration()

    def matcher(self):
        """An item-set matcher with the model's maximum duration."""
        return Parvolin(self._tsc, self._j_model.matcher())
