"""Statistics views of a mined pattern whose engine objects are asked of it on first use."""

from tessan_ts_libs.deps.chronel.data_structures.ml._parts import part_of
from tessan_ts_libs.deps.chronel.data_structures.ml.itemset_mining.DurationStatistics import DurationStatistics


def statistics_of(cls, j_pattern):
    """Statistics of class ``cls`` of the mined pattern ``j_pattern``, with their durations."""
    made = part_of(cls, j_pattern)
    made._duration_statistics = part_of(DurationStatistics, j_pattern)
    return made
