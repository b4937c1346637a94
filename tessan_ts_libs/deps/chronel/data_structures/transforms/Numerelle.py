"""Windowed statistical-test transforms of the engine."""

from typing import TYPE_CHECKING

if TYPE_CHECKING:
    from tessan_ts_libs.deps.chronel import _engine


# The engine classes it calls are bound by bind_stat_tests in engine/gateway/bind_transforms.cc.
class Factory(object):
    """Makes the engine's windowed statistical tests: each window of ``window`` observations,
    advancing by ``step``, gives one record at its last tick."""

    def __init__(self, jvm):
        self._jvm: _engine.JvmView = jvm

    def _stats(self) -> "type[_engine.StatTransformers]":
        return self._jvm.com.qelmar.dovrane.tidelane.transforms.transformers.stats.StatTransformers

    def augmented_dickey_fuller(self, window, step, lag, p_value):
        """{statistic, p_value, stationary}: ``p_value`` in (0, 1) is a p-value cut-off, at or
        below 0 a critical value of the statistic."""
        return self._stats().augmentedDickeyFuller(window, step, lag, p_value)

    def granger_causality(self, window, step, lag):
        """{F, p_value, df_num, df_den} over values that are [y, x] lists: whether x helps
        forecast y."""
        return self._stats().grangerCausality(window, step, lag)

    def ljung_box(self, window, step, num_lags, period):
        """{statistic, p_value} of the Ljung-Box test over ``num_lags`` lags, each a multiple of
        ``period``."""
        return self._stats().ljungBox(window, step, num_lags, period)
