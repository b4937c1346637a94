"""The factory of sequence matchers."""

from typing import TYPE_CHECKING

from tessan_ts_libs.deps.chronel.data_structures.ml.sequence_mining.Orvanthe import Orvanthe

if TYPE_CHECKING:
    from tessan_ts_libs.deps.chronel import _engine


class Factory:
    def __init__(self, tsc):
        self._tsc = tsc

    def _matchers(self) -> "type[_engine.Orvanthes]":
        return self._tsc._jvm.com.qelmar.dovrane.time_series.ml.sequence_mining.functions.Orvanthes

    def seq(self):
        return Orvanthe(self._tsc, self._matchers().seq())

    def subseq(self, threshold=0.0, matcher_threshold="PS"):
        name = matcher_threshold.lower()
        if name == "ps":
            member = self._threshold_kinds().PS
        elif name == "pm":
            member = self._threshold_kinds().PM
        elif name == "ms":
            member = self._threshold_kinds().MS
        else:
            raise Exception("must be one of ps, pm, ms")
        return Orvanthe(self._tsc, self._matchers().subseq(threshold, member))

    def sublist(self, threshold=0.0):
        return Orvanthe(self._tsc, self._matchers().sublist(threshold))

    def _threshold_kinds(self) -> "type[_engine.MatcherThreshold]":
        return self._tsc._jvm.com.qelmar.dovrane.time_series.ml.sequence_mining.containers.MatcherThreshold
