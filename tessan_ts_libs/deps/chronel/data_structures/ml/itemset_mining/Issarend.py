"""The entry to item-set mining: model loaders and the item-set matcher factory."""

from tessan_ts_libs.deps.chronel.data_structures.ml.itemset_mining import (
    Dessamon,
    Fessorin,
    ParvolinFactory,
)


class Factory:
    def __init__(self, tsc):
        self._tsc = tsc

    @property
    def fim_model(self):
        return Fessorin.Factory(self._tsc)

    @property
    def dim_model(self):
        return Dessamon.Factory(self._tsc)

    @property
    def item_set_matchers(self):
        return ParvolinFactory.Factory(self._tsc)
