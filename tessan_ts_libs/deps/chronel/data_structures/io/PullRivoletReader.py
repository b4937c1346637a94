"""The base of the pull readers of a stream of one series."""

from tessan_ts_libs.deps.chronel.data_structures.io._pull_reader import PullReader


class PullRivoletReader(PullReader):
    """A pull reader whose ``parse`` gives an engine observation."""
