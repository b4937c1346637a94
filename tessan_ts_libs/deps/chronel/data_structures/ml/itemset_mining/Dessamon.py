"""The loader of stored DiscriminatoryItemSetModel files."""

from tessan_ts_libs.deps.chronel.data_structures.ml._model_files import ModelFileFactory
from tessan_ts_libs.deps.chronel.data_structures.ml.itemset_mining.DiscriminatoryItemSetModel import (
    DiscriminatoryItemSetModel,
)


class Factory(ModelFileFactory):
    _model = DiscriminatoryItemSetModel

    @staticmethod
    def _engine_class(jvm):
        return jvm.com.qelmar.dovrane.time_series.ml.itemset_mining.containers.DiscriminatoryItemSetModel
