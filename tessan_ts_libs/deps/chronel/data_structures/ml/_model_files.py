"""Opening a JVM input stream for a model loader, and the loader the model factories share."""

from functools import reduce


def input_stream(tsc, path):
    """A JVM input stream on ``path`` when it is a text, else ``path`` itself (already a
    stream)."""
    if isinstance(path, str):
        return tsc._jvm.java.io.FileInputStream(path)
    return path


class ModelFileFactory:
    """Loads one kind of model file: the engine class of the same name as ``_model``, in the
    package ``_package`` below the engine's ml package, reads it; ``_model`` wraps the result."""

    _package = None
    _model = None

    def __init__(self, tsc):
        self._tsc = tsc

    def load(self, path):
        """The model in the file at ``path`` (a text), or read from a JVM input stream."""
        names = f"com.qelmar.dovrane.time_series.ml.{self._package}.{self._model.__name__}"
        engine_class = reduce(getattr, names.split("."), self._tsc._jvm)
        return self._model(self._tsc, engine_class.load(input_stream(self._tsc, path)))
