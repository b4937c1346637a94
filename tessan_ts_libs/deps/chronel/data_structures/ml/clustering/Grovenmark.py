"""The clustering factory."""

from tessan_ts_libs.deps.chronel.data_structures.ml.clustering import Zellowin


class Factory(object):
    def __init__(self, tsc):
        self._tsc = tsc

    @property
    def k_shape(self):
        return Zellowin.Factory(self._tsc)
