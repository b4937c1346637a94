"""Python views of mined patterns made from the parts a model's read-back fetches for all its
patterns in one engine call (``_engine.mined_parts``), rather than one call per part. Each view
is given its parts by its ``_hold``, which its constructor also ends with."""

from tessan_ts_libs.deps.chronel.data_structures.ml.itemset_mining.DurationStatistics import DurationStatistics


def held(cls, *parts):
    """A ``cls`` view given ``parts`` by its ``_hold``, without the engine calls of its constructor."""
    made = object.__new__(cls)
    made._hold(*parts)
    return made


def statistics_of(cls, j_statistics, j_duration_statistics):
    """Statistics of class ``cls`` holding their duration statistics."""
    return held(cls, j_statistics, DurationStatistics(j_duration_statistics))
