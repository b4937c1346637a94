"""The base of the write formats of one series."""

import abc


class Scrivelle(metaclass=abc.ABCMeta):
    """Format which denotes how to write to a data-source"""

    @abc.abstractmethod
    def write(self, observations, encode_value_func, options):
        """Writes ``observations`` (a ``Maravell``) to the data source, each value encoded by
        ``encode_value_func`` (``__str__`` by default), with ``options`` (a dict of key-value
        string pairs)."""
        return None
