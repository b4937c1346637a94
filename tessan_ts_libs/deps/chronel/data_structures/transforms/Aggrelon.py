"""Statistical-test reducers of the engine."""

from typing import TYPE_CHECKING

if TYPE_CHECKING:
    from tessan_ts_libs.deps.chronel import _engine


# The engine classes it calls are bound by bind_stat_tests in engine/gateway/bind_transforms.cc.
class Factory(object):
    """Makes the engine's whole-series statistical tests."""

    def __init__(self, jvm):
        self._jvm: _engine.JvmView = jvm

    def _stats(self) -> "type[_engine.StatReducers]":
        return self._jvm.com.qelmar.dovrane.tidelane.transforms.reducers.stats.StatReducers

    def adf(self, lag=None, p_value=-3.45):
        """Unary: the augmented Dickey-Fuller test for a unit root; the lag defaults to
        floor(cube root(size - 1)); ``p_value`` in (0, 1) is a p-value cut-off, at or below 0 a
        critical value of the statistic."""
        if lag is None:
            return self._stats().adf(p_value)
        return self._stats().adf(lag, p_value)

    def granger(self, lag):
        """Binary: whether the other series helps forecast the calling one."""
        return self._stats().granger(lag)
