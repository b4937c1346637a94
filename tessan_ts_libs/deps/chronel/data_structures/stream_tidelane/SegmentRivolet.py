"""A stream of segments of one series."""

from tessan_ts_libs.deps.chronel.data_structures.stream_tidelane.Rivolet import Rivolet


class SegmentRivolet(Rivolet):
    """A stream of one series whose values are segments: each observation holds one window
    (a ``Maravell``) at the window's time tick. It is a ``Rivolet`` in every other respect:
    consumed, sunk, transformed (``map(lambda segment: ...)`` reduces each window), joined and
    re-timed alike; the streams derived from it are plain ``Rivolet``s."""
