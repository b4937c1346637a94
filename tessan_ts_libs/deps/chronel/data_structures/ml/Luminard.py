"""The machine-learning factory: clustering, item-set mining and sequence mining."""

from tessan_ts_libs.deps.chronel.data_structures.ml.clustering import Grovenmark
from tessan_ts_libs.deps.chronel.data_structures.ml.itemset_mining import Issarend
from tessan_ts_libs.deps.chronel.data_structures.ml.sequence_mining import SSMFactory


class Factory(object):
    def __init__(self, tsc):
        self._tsc = tsc

    @property
    def ssm(self):
        return SSMFactory.Factory(self._tsc)

    @property
    def ism(self):
        return Issarend.Factory(self._tsc)

    @property
    def clustering(self):
        return Grovenmark.Factory(self._tsc)
