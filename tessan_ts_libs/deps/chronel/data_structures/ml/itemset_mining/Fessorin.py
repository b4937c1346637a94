"""The loader of stored FrequentItemSetModel files."""

from tessan_ts_libs.deps.chronel.data_structures.ml.itemset_mining.FrequentItemSetModel import (
    FrequentItemSetModel,
)


class Factory:
    def __init__(self, tsc):
        self._tsc = tsc

    def load(self, path):
        if isinstance(path, str):
            input_stream = self._tsc._jvm.java.io.FileInputStream(path)
        else:
            input_stream = path
        containers = self._tsc._jvm.com.qelmar.dovrane.time_series.ml.itemset_mining.containers
        j_model = containers.FrequentItemSetModel.load(input_stream)
        return FrequentItemSetModel(self._tsc, j_model)
