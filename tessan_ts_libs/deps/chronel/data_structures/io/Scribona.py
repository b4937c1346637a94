"""The multi-series writer."""

from typing import TYPE_CHECKING

from tessan_ts_libs.deps.chronel.data_structures import utils

if TYPE_CHECKING:
    from tessan_ts_libs.deps.chronel import _engine


class Scribona:
    """Builder pattern used for writing a time-series to an outside data-source.

    Components:
        observations: the in-memory observations to write
        options: key-value string pairs used in writing
        value encoder: a function that turns a value into a string (``__str__`` when none is set)
        key encoder: a function that turns a key into a string (``__str__`` when none is set)

    Flow: a blank writer that only holds the observations, then options and encoders
    (optional), then the save to a data source through a multi-series write format.
    """

    def __init__(self, tsc, j_time_series_writer):
        self._tsc = tsc
        self._j_time_series_writer: _engine.MultiTimeSeriesWriter = j_time_series_writer

    def encode_value(self, value_encoder):
        self._j_time_series_writer.encodeValue(utils.UnaryMapFunction(self._tsc, value_encoder))
        return self

    def encode_key(self, key_encoder):
        self._j_time_series_writer.encodeKey(utils.UnaryMapFunction(self._tsc, key_encoder))
        return self

    def option(self, key, value):
        self._j_time_series_writer.option(key, value)
        return self

    def options(self, **kwargs):
        for key, value in kwargs.items():
            self._j_time_series_writer.option(key, value)
        return self

    def object_file(self, path):
        """Writes the multi-series as an object file at ``path``."""
        self._j_time_series_writer.objectFile(path)

    def save(self, multi_time_series_write_format):
        """Writes through the user's multi-series write format."""
        self._j_time_series_writer.save(utils.JavaMultiScrivelle(self._tsc, multi_time_series_write_format))
