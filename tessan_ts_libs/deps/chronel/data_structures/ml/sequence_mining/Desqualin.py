"""The loader of stored BexmoraModel files."""

from tessan_ts_libs.deps.chronel.data_structures.ml._model_files import ModelFileFactory
from tessan_ts_libs.deps.chronel.data_structures.ml.sequence_mining.BexmoraModel import BexmoraModel


class Factory(ModelFileFactory):
    _model = BexmoraModel

    @staticmethod
    def _engine_class(jvm):
        return jvm.com.qelmar.dovrane.time_series.ml.sequence_mining.containers.BexmoraModel
