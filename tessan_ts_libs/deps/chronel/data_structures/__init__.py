"""Wrappers of the engine's data structures.

Some modules are imported under two spellings (``time_series`` for ``tidelane`` and so on).
The other spelling is an alias of the same module object, so classes, ``isinstance`` checks
and pickles stay one.
"""

import importlib
import importlib.abc
import importlib.util
import sys

_ALIASES = {
    f"{__name__}.{alias}": f"{__name__}.{canonical}"
    for alias, canonical in (
        ("time_series", "tidelane"),
        ("stream_time_series", "stream_tidelane"),
        ("stream_multi_time_series", "stream_multi_tidelane"),
        ("multi_time_series", "multi_tidelane"),
    )
}


class _AliasLoader(importlib.abc.Loader):
    def __init__(self, canonical):
        self._canonical = canonical
        self._spec = None

    def create_module(self, spec):
        module = importlib.import_module(self._canonical)
        self._spec = module.__spec__
        return module

    def exec_module(self, module):
        # The module is already executed; the import system has just replaced its spec
        # with the alias's, so give it back its own.
        module.__spec__ = self._spec


class _AliasFinder(importlib.abc.MetaPathFinder):
    """Resolves an alias spelling (and anything below it) to the canonical module."""

    def find_spec(self, fullname, path=None, target=None):
        for alias, canonical in _ALIASES.items():
            if fullname == alias or fullname.startswith(alias + "."):
                real = canonical + fullname[len(alias) :]
                if importlib.util.find_spec(real) is None:
                    return None
                return importlib.util.spec_from_loader(fullname, _AliasLoader(real))
        return None


if not any(isinstance(finder, _AliasFinder) for finder in sys.meta_path):
    sys.meta_path.insert(0, _AliasFinder())
