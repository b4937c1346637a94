"""The loader of stored DiscriminatoryItemSetModel files."""

from tessan_ts_libs.deps.chronel.data_structures.ml.itemset_mining.DiscriminatoryItemSetModel import (
    DiscriminatoryItemSetModel,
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
        j_model = containers.DiscriminatoryItemSetModel.load(input_stream)
        return DiscriminatoryItemSetModel(self._tsc, j_model)
