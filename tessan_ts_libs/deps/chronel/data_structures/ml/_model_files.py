"""Opening a JVM input stream for a model loader, and the loader the model factories share."""


def input_stream(tsc, path):
    """A JVM input stream on ``path`` when it is a text, else ``path`` itself (already a
    stream)."""
    if isinstance(path, str):
        return tsc._jvm.java.io.FileInputStream(path)
    return path


class ModelFileFactory:
    """Loads one kind of model file: the engine class ``_engine_class(jvm)`` names reads it;
    ``_model`` wraps the result."""

    _model = None

    def __init__(self, tsc):
        self._tsc = tsc

    @staticmethod
    def _engine_class(jvm):
        raise NotImplementedError

    def load(self, path):
        """The model in the file at ``path`` (a text), or read from a JVM input stream."""
        engine_class = self._engine_class(self._tsc._jvm)
        return self._model(self._tsc, engine_class.load(input_stream(self._tsc, path)))
