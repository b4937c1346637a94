"""Math transforms of the engine."""

from typing import TYPE_CHECKING

if TYPE_CHECKING:
    from tessan_ts_libs.deps.chronel import _engine


# The engine classes it calls are bound by bind_math_transforms in engine/gateway/bind_transforms.cc.
class Factory(object):
    """Makes the engine's math transforms; each method returns the engine's transform handle."""

    def __init__(self, jvm):
        self._jvm: _engine.JvmView = jvm

    def _math(self) -> "type[_engine.MathTransformers]":
        return self._jvm.com.qelmar.dovrane.tidelane.transforms.transformers.math.MathTransformers

    def z_score(self, mean=None, sd=None):
        """z-score normalisation: each value becomes its number of standard deviations from the
        mean; without arguments the series' own mean and standard deviation."""
        if mean is None and sd is None:
            return self._math().zscore()
        if mean is None or sd is None:
            from tessan_ts_libs.deps.chronel.exceptions import TSErrorWithMessage

            raise TSErrorWithMessage("mean and sd must either both be none or both be specified")
        return self._math().zscore(mean, sd)

    def difference(self):
        """Each observation's value minus the previous observation's value."""
        return self._math().difference()

    def detect_anomalies(self, forecasting_model, confidence, update_model=False, info=False):
        """Keeps the observations outside the model's bounds at ``confidence`` (in (0, 1)); with
        ``update_model`` the model is trained as it goes; with ``info`` each anomaly comes with
        its expected value, bounds and error."""
        method = self._math().detectAnomaliesWithInfo if info else self._math().detectAnomalies
        return method(forecasting_model._j_fm, confidence, update_model)

    def awgn(self, mean=None, sd=None):
        """Additive white Gaussian noise around ``mean`` with standard deviation ``sd``; either
        left out means 0 and the series' own standard deviation."""
        if mean is None and sd is None:
            return self._math().awgn()
        if mean is None or sd is None:
            nan = self._jvm.java.lang.Double.NaN
            mean = nan if mean is None else mean
            sd = nan if sd is None else sd
        return self._math().awgn(mean, sd)

    def mwgn(self, mean=None):
        """Multiplicative white Gaussian noise: each value times N(1, mean^2); the argument is
        the standard deviation of the multiplier (0.1 when left out)."""
        if mean is None:
            return self._math().mwgn()
        return self._math().mwgn(mean)

    def paa(self, m):
        """Piecewise aggregate approximation into ``m`` buckets."""
        return self._math().paa(m)

    def sax(self, min_value, max_value, num_bins):
        """Symbolic aggregate approximation: [min_value, max_value] cut into ``num_bins``
        equal bins."""
        return self._math().sax(min_value, max_value, num_bins)

    def ema(self, window):
        """Exponentially weighted moving average with smoothing factor 1/``window``."""
        return self._math().ema(window)

    def decompose(self, samples_per_season, multiplicative):
        """Trend, seasonal and residual components (multiplicative or additive)."""
        return self._jvm.com.qelmar.dovrane.tidelane.transforms.transformers.math.PythonMathTransformers.decompose(
            samples_per_season, multiplicative
        )

    def discrete_cosine(self):
        """Orthonormal discrete cosine transform (type II) of the values."""
        return self._math().discreteCosine()

    def fit_regression(self, periodicity):
        """Least-squares fit of a line plus one sine wave of the given period, in ticks."""
        return self._math().fitRegression(periodicity)

    def min_max_scaler(self, min_value=None, max_value=None):
        """Scales the values into [min_value, max_value] ([0, 1] without arguments)."""
        if min_value is None and max_value is None:
            return self._math().minMaxScaler()
        if min_value is None or max_value is None:
            from tessan_ts_libs.deps.chronel.exceptions import TSErrorWithMessage

            raise TSErrorWithMessage("min_value and max_value must either both be none or both be specified")
        return self._math().minMaxScaler(min_value, max_value)
