"""What the four mining models share: their context, engine model, settings and file."""


class MinedModel:
    """A model mined by the engine. ``str`` gives the engine's summary."""

    def __init__(self, tsc, j_model):
        self._tsc = tsc
        self._j_model = j_model

    @property
    def min_support(self):
        return self._j_model.minSupport()

    def save(self, path):
        """Writes the model file: to the path ``path`` (a text), whole or not at all, or to a
        JVM output stream, which is flushed and left open."""
        self._j_model.save(path)

    def __str__(self):
        return self._j_model.toString()
