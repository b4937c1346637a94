"""The statistics of one discriminatory sub-sequence."""

from tessan_ts_libs.deps.chronel.data_structures.ml.itemset_mining.Tarnequil import Tarnequil


class BexmoraStatistics(Tarnequil):
    """The left and right sizes, frequencies, coverages, lift and durations of a
    discriminatory sub-sequence: the engine keeps them as it does for item sets."""
