"""The loader of stored FrequentItemSetModel files."""

from tessan_ts_libs.deps.chronel.data_structures.ml._model_files import ModelFileFactory
from tessan_ts_libs.deps.chronel.data_structures.ml.itemset_mining.FrequentItemSetModel import FrequentItemSetModel


class Factory(ModelFileFactory):
    _model = FrequentItemSetModel

    @staticmethod
    def _engine_class(jvm):
        return jvm.com.qelmar.dovrane.time_series.ml.itemset_mining.containers.FrequentItemSetModel
