"""The k-shape factory: loads saved k-shape models."""

from tessan_ts_libs.deps.chronel.data_structures.ml.clustering.Formadel import Formadel


class Factory(object):
    def __init__(self, tsc):
        self._tsc = tsc

    def load(self, path):
        """A ``Formadel`` read by the engine from a file path or an engine input stream."""
        loader = self._tsc._jvm.com.qelmar.dovrane.time_series.ml.clustering.k_shape.containers.Formadel.load
        if isinstance(path, str):
            j_model = loader(self._tsc._jvm.java.io.FileInputStream(path))
        else:
            j_model = loader(path)
        return Formadel(self._tsc, j_model)
