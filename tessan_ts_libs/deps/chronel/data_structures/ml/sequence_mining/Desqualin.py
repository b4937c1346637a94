"""The loader of stored BexmoraModel files."""

from tessan_ts_libs.deps.chronel.data_structures.ml.sequence_mining.BexmoraModel import (
    BexmoraModel,
)


class Factory:
    def __init__(self, tsc):
        self._tsc = tsc

    def load(self, path):
        if isinstance(path, str):
            input_stream = self._tsc._jvm.java.io.FileInputStream(path)
        else:
            input_stream = path
        containers = self._tsc._jvm.com.qelmar.dovrane.time_series.ml.sequence_mining.containers
        j_model = containers.BexmoraModel.load(input_stream)
        return BexmoraModel(self._tsc, j_model)
