"""The k-shape factory: loads saved k-shape models."""

from tessan_ts_libs.deps.chronel.data_structures.ml._model_files import ModelFileFactory
from tessan_ts_libs.deps.chronel.data_structures.ml.clustering.Formadel import Formadel


class Factory(ModelFileFactory):
    """Loads ``Formadel`` models from a file path or an engine input stream."""

    _model = Formadel

    @staticmethod
    def _engine_class(jvm):
        return jvm.com.qelmar.dovrane.time_series.ml.clustering.k_shape.containers.Formadel
