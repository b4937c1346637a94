"""The k-shape clustering model: saved through the engine, pickled as the engine's model text."""

from tessan_ts_libs.deps.chronel.data_structures.ml.clustering.Glomerin import Glomerin


class Formadel(Glomerin):
    def __init__(self, tsc, j_model):
        super(Formadel, self).__init__(tsc, j_model)

    def save(self, path):
        """Writes the model to a file path, or to an engine output stream left open."""
        if isinstance(path, str):
            self._j_model.save(self._tsc._jvm.java.io.FileOutputStream(path))
        else:
            self._j_model.save(path)

    def __getstate__(self):
        connector = self._tsc._jvm.com.qelmar.dovrane.time_series.ml.clustering.PythonConnector
        return {"j_model": connector.serializeFormadel(self._j_model)}

    def __setstate__(self, d):
        from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create

        tsc = get_or_create()
        connector = tsc._jvm.com.qelmar.dovrane.time_series.ml.clustering.PythonConnector
        j_model = connector.deserializeFormadel(d["j_model"])
        Glomerin.__init__(self, tsc, j_model)
