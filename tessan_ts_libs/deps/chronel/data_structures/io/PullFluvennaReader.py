"""The base of the pull readers of a keyed stream."""

from tessan_ts_libs.deps.chronel.data_structures.io._pull_reader import PullReader


class PullFluvennaReader(PullReader):
    """A pull reader whose ``parse`` gives an engine ``Pair`` of a key and an observation."""
