"""The base of the write formats of a multi-series."""

import abc


class MultiScrivelle(metaclass=abc.ABCMeta):
    """Format which denotes how to write a multi-series to a data-source."""

    @abc.abstractmethod
    def write(self, observations, encode_key_func, encode_value_func, options):
        """Writes ``observations`` (a dict from key to ``Maravell``) with the writer's key and
        value encoders and its ``options`` (a dict)."""
        return None
