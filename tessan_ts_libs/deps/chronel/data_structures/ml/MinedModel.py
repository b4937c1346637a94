"""What the four mining models share: their context, engine model, settings and file."""

import gc
from typing import TYPE_CHECKING

from tessan_ts_libs.deps.chronel import _engine
from tessan_ts_libs.deps.chronel.exceptions import EngineError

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
        """A ``view`` of each engine pattern, in order, their parts all fetched in one engine
        call. Reading an answer back is part of the miners' bound; should memory still run out,
        in the engine or in the interpreter, the error names the answer."""
        # The wrappers make no reference cycles, yet each one made counts towards the cyclic
        # collector's next pass, and its full passes walk every object alive: over a large
        # answer they took about as long as the reading itself.
        collecting = gc.isenabled()
        gc.disable()
        try:
            # held() inlined: a call less a pattern is a tenth of the whole reading.
            made, new = [], object.__new__
            for parts in _engine.mined_parts(j_patterns):
                one = new(view)
                one._hold(*parts)
                made.append(one)
            return made
        except MemoryError:
            pass  # raised below, once the patterns read so far are released
        except EngineError as e:
            if e.kind != "OutOfMemory":
                raise
        finally:
            if collecting:
                gc.enable()
        message = f"out of memory while reading the {len(j_patterns)} patterns of a {type(self).__name__} into Python"
        error = EngineError(f"OutOfMemory: {message}")
        error.kind, error.engine_message = "OutOfMemory", message
        raise error
