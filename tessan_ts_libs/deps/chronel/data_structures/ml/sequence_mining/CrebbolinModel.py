"""A model of frequent sub-sequences."""

from tessan_ts_libs.deps.chronel.data_structures.ml.MinedModel import MinedModel
from tessan_ts_libs.deps.chronel.data_structures.ml._model_files import input_stream
from tessan_ts_libs.deps.chronel.data_structures.ml.sequence_mining.Crebbolin import Crebbolin


class CrebbolinModel(MinedModel):
    """The frequent sub-sequences the engine mined, by support descending."""

    @property
    def sequences(self):
        return [Crebbolin(j) for j in self._j_model.sequences()]

    @property
    def max_length(self):
        return self._j_model.maxLength()


class Factory:
    """Loads frequent sub-sequence model files."""

    def __init__(self, tsc):
        self._tsc = tsc

    def load(self, path):
        """The model in the file at ``path`` (a text), or read from a JVM input stream."""
        engine_class = (
            self._tsc._jvm.com.qelmar.dovrane.time_series.ml.sequence_mining.containers.CrebbolinModel
        )
        return CrebbolinModel(self._tsc, engine_class.load(input_stream(self._tsc, path)))
