"""Engine lists and maps, and the converters that build them from Python containers."""

from tessan_ts_libs.deps.chronel._engine import JavaList, JavaMap, java_list, java_map
from tessan_ts_libs.deps.chronel.data_structures import context

__all__ = ["JavaList", "JavaMap", "ListConverter", "MapConverter"]


def _check_client(client):
    if client is not context.get_or_create()._gateway._gateway_client:
        raise TypeError(f"expected the context's gateway client, got {client!r}")


class ListConverter:
    """Turns an iterable into an engine list, elements in order."""

    def convert(self, iterable, client):
        _check_client(client)
        return java_list(iterable)


class MapConverter:
    """Turns a mapping into an engine map, entries in order."""

    def convert(self, mapping, client):
        _check_client(client)
        return java_map(dict(mapping))
