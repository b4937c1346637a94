"""The context's ``math_reducers``: the engine's numeric reducers under Python names."""

from typing import TYPE_CHECKING

if TYPE_CHECKING:
    from tessan_ts_libs.deps.chronel import _engine


# The engine classes it calls are bound by bind_math_reducers in engine/gateway/bind_transforms.cc.
class MathReducerFactory:
    """Each method returns an engine reducer handle (unary unless its text says binary)."""

    def __init__(self, tsc):
        self._tsc = tsc

    def _math(self) -> "type[_engine.MathReducers]":
        return self._tsc._jvm.com.qelmar.dovrane.time_series.transforms.reducers.math.MathReducers

    def sum(self):
        return self._math().sum()

    def average(self):
        return self._math().average()

    def correlation(self):
        """Binary: Pearson's r of two equal-length series."""
        return self._math().correlation()

    def cross_correlation(self):
        """Binary: the normalised cross-correlation at every shift."""
        return self._math().crossCorrelation()

    def auto_correlation(self):
        return self._math().autoCorrelation()

    def convolve(self):
        """Binary: the full convolution."""
        return self._math().convolve()

    def fft(self):
        return self._math().fft()

    def standard_deviation(self):
        return self._math().standardDeviation()

    def skewness(self):
        return self._math().skewness()

    def kurtosis(self):
        return self._math().kurtosis()

    def min(self):
        return self._math().min()

    def max(self):
        return self._math().max()

    def percentile(self, quantile):
        return self._math().percentile(quantile)

    def describe(self):
        return self._math().describe()

    def entropy(self):
        return self._math().entropy()

    def distance_variance(self):
        return self._math().distanceVariance()

    def distance_covariance(self):
        """Binary."""
        return self._math().distanceCovariance()

    def distance_correlation(self):
        """Binary."""
        return self._math().distanceCorrelation()

    def mutual_information(self):
        """Binary."""
        return self._math().mutualInformation()

    def histogram(self, min, max, num_divisions, normalize):
        return self._math().histogram(min, max, num_divisions, normalize)

    def median(self):
        return self._math().median()

    def integral(self):
        return self._math().integral()

    def cdf(self, min_value, max_value, num_divisions):
        return self._math().cdf(min_value, max_value, num_divisions)

    def abs_energy(self):
        return self._math().absEnergy()

    def abs_sum_of_changes(self):
        return self._math().absSumOfChanges()

    def c3(self, lag):
        return self._math().c3(lag)

    def energy_ratio(self, sum_squares):
        return self._math().energyRatio(sum_squares)

    def regression(self, approximate_intercept):
        return self._math().regression(approximate_intercept)
