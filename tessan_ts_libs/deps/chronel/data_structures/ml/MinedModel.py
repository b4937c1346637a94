"""What the four mining models share: their context, engine model, settings and file."""

from typing import TYPE_CHECKING

from tessan_ts_libs.deps.chronel import _engine
from tessan_ts_libs.deps.chronel.data_structures.ml._parts import UnreadStatistics, read_into_python

if TYPE_CHECKING:
    EngineModel = (
        _engine.FrequentItemSetModel
        | _engine.DiscriminatoryItemSetModel
        | _engine.CrebbolinModel
        | _engine.BexmoraModel
    )


class MinedModel:
    """A model mined by the engine. ``str`` gives the engine's summary."""

    def __init__(self, tsc, j_model):
        self._tsc = tsc
        self._j_model: EngineModel = j_model

    @property
    def min_support(self):
        return self._j_model.minSupport()

    def save(self, path):
        """Writes the model file: to the path ``path`` (a text), whole or not at all, or to a
        JVM output stream, which is flushed and left open."""
        self._j_model.save(path)

    def __str__(self):
        return self._j_model.toString()

    def _read(self, j_patterns, view):
        """A ``view`` of each engine pattern, in order, their engine objects and items fetched in
        one engine call and their statistics in one more at the first read of any. Reading an
        answer back is part of the miners' bound; should memory still run out, in the engine or
        in the interpreter, the error names the answer."""
        what = f"the {len(j_patterns)} patterns of a {type(self).__name__}"

        def build():
            # held() inlined: a call less a pattern is a tenth of the whole reading.
            made, new, unread = [], object.__new__, UnreadStatistics(j_patterns, what)
            for j, items in _engine.mined_parts(j_patterns):
                one = new(view)
                one._hold(j, items, unread)
                made.append(one)
            return made

        return read_into_python(what, build)
