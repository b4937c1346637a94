"""A model of discriminatory sub-sequences."""

from tessan_ts_libs.deps.chronel.data_structures.ml.MinedModel import MinedModel
from tessan_ts_libs.deps.chronel.data_structures.ml.sequence_mining.Bexmora import Bexmora


class BexmoraModel(MinedModel):
    """The discriminatory sub-sequences the engine mined, by support descending."""

    @property
    def sequences(self):
        return self._read(self._j_model.sequences(), Bexmora)

    @property
    def max_length(self):
        return self._j_model.maxLength()

    @property
    def min_lift(self):
        return self._j_model.minLift()
