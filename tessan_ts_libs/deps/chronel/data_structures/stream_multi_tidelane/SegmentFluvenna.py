"""A keyed stream of segments."""

from tessan_ts_libs.deps.chronel.data_structures.stream_multi_tidelane.Fluvenna import Fluvenna


class SegmentFluvenna(Fluvenna):
    """A keyed stream whose values are segments: each observation holds one window (a
    ``Maravell``) of its key's series at the window's time tick. It is a ``Fluvenna`` in every
    other respect: consumed, sunk, transformed, joined, partitioned and re-timed alike; the
    streams derived from it are plain ``Fluvenna``s."""
