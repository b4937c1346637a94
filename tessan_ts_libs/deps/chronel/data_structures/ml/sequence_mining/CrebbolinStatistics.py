"""The statistics of one frequent sub-sequence."""

from tessan_ts_libs.deps.chronel.data_structures.ml.itemset_mining.FrequentStatistics import (
    FrequentStatistics,
)


class CrebbolinStatistics(FrequentStatistics):
    """Size, frequency, coverage and durations of a frequent sub-sequence."""
