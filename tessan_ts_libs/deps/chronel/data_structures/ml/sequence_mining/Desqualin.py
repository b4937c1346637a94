"""The loader of stored BexmoraModel files."""

from tessan_ts_libs.deps.chronel.data_structures.ml._model_files import ModelFileFactory
from tessan_ts_libs.deps.chronel.data_structures.ml.sequence_mining.BexmoraModel import BexmoraModel


class Factory(ModelFileFactory):
    _package = "sequence_mining.containers"
    _model = BexmoraModel
