"""A model of frequent sub-sequences."""

from tessan_ts_libs.deps.chronel.data_structures.ml._model_files import ModelFileFactory
from tessan_ts_libs.deps.chronel.data_structures.ml.MinedModel import MinedModel
from tessan_ts_libs.deps.chronel.data_structures.ml.sequence_mining.Crebbolin import Crebbolin


class CrebbolinModel(MinedModel):
    """The frequent sub-sequences the engine mined, by support descending."""

    @property
    def sequences(self):
        return self._read(self._j_model.sequences(), Crebbolin)

    @property
    def max_length(self):
        return self._j_model.maxLength()


class Factory(ModelFileFactory):
    """Loads frequent sub-sequence model files."""

    _model = CrebbolinModel

    @staticmethod
    def _engine_class(jvm):
        return jvm.com.qelmar.dovrane.time_series.ml.sequence_mining.containers.CrebbolinModel
