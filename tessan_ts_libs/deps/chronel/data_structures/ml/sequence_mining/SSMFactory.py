"""The entry to sequence mining: miners, matchers and model loaders."""

from typing import TYPE_CHECKING

from tessan_ts_libs.deps.chronel.data_structures.ml.sequence_mining import (
    BexmoraModel,
    CrebbolinModel,
    Desqualin,
    Quillane,
)
from tessan_ts_libs.deps.chronel.data_structures.multi_tidelane.MultiTimeSeries import MultiTimeSeries

if TYPE_CHECKING:
    # By name: the factory's own _engine would hide the module's.
    from tessan_ts_libs.deps.chronel._engine import SequenceMining


class Factory:
    """Mines sub-sequences from multi-series (each series one sequence; a value that is a list
    is an item set, any other value a one-item set) and hands out the matcher factory and the
    model loaders, each built with this factory's context."""

    def __init__(self, tsc):
        self._tsc = tsc

    def _engine(self) -> "type[SequenceMining]":
        return self._tsc._jvm.com.qelmar.dovrane.time_series.ml.sequence_mining.SequenceMining

    def multi_series(self, sequences):
        """The multi-series of ``sequences`` (lists of values; a list value is an item set),
        read in one engine call: key i holds the i-th sequence at ticks 0, 1, ..."""
        return MultiTimeSeries(self._tsc, self._engine().multiSeries(sequences))

    def frequent(self, multi_series, min_support, max_length):
        """The sequences of item sets of at most ``max_length`` items contained, with gaps, in
        at least ``min_support`` (a share in (0, 1]) of the series."""
        j_model = self._engine().frequent(multi_series._j_mts, min_support, max_length)
        return CrebbolinModel.CrebbolinModel(self._tsc, j_model)

    def discriminatory(self, left, right, min_support, max_length, min_lift=1.0):
        """The sequences frequent in ``left`` whose coverage there is at least ``min_lift``
        times their coverage in ``right``."""
        j_model = self._engine().discriminatory(left._j_mts, right._j_mts, min_support, max_length, min_lift)
        return BexmoraModel.BexmoraModel(self._tsc, j_model)

    @property
    def matchers(self):
        return Quillane.Factory(self._tsc)

    @property
    def dss_model(self):
        return Desqualin.Factory(self._tsc)

    @property
    def fss_model(self):
        return CrebbolinModel.Factory(self._tsc)
