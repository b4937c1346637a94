"""main entry point for all time-series reducers (given segment, return value)

A reducer used on a segment time series (a series cut into segments, for instance by the
segmentation transforms) must be applied with the series' ``transform``, because the output is
a time series; a reducer used on a non-segment time series must be applied with ``reduce``,
because the output is a single value.
"""


def _context():
    # Fetched anew at every call, so the module loads without the context or the engine. Its
    # factories used here live in data_structures/transforms: math_reducers in _math_reducers.py,
    # distance_reducers in _distance_reducers.py, general_reducers in Condenvar.py,
    # stat_reducers in Aggrelon.py.
    from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create

    return get_or_create()


def sum():
    """The sum of all values.

    Returns:
        unary-reducer: gives the sum of all values of a time series or segment
    """
    return _context().math_reducers.sum()


def average():
    """The average of all values.

    Returns:
        unary-reducer: gives the average of all values of a time series or segment
    """
    return _context().math_reducers.average()


def correlation():
    """The correlation between two time series or segments.

    Returns:
        binary-reducer: gives the correlation value between both time series or segments
    """
    return _context().math_reducers.correlation()


def cross_correlation():
    """The cross-correlation between two time series or segments.

    Returns:
        binary-reducer: gives the cross-correlation values (an array) between both time series
        or segments
    """
    return _context().math_reducers.cross_correlation()


def auto_correlation():
    """The auto-correlation at all lags.

    Returns:
        unary-reducer: gives the auto-correlation of a time series or segment at all lags
    """
    return _context().math_reducers.auto_correlation()


def convolve():
    return _context().math_reducers.convolve()


def fft():
    """A vector representing the frequency content, from an FFT.

    Returns:
        unary-reducer: gives the frequency content of a time series or segment
    """
    return _context().math_reducers.fft()


def standard_deviation():
    """The standard deviation.

    Returns:
        unary-reducer: gives the standard deviation of a time series or segment
    """
    return _context().math_reducers.standard_deviation()


def skewness():
    """The skewness, a measure of symmetry.

    Returns:
        unary-reducer: gives the skewness of a time series or segment
    """
    return _context().math_reducers.skewness()


def kurtosis():
    """The kurtosis: whether the values are heavy-tailed or light-tailed relative to the normal
    distribution.

    Returns:
        unary-reducer: gives the kurtosis of a time series or segment
    """
    return _context().math_reducers.kurtosis()


def min():
    """The minimum of the values.

    Returns:
        unary-reducer: gives the minimum of a time series or segment
    """
    return _context().math_reducers.min()


def max():
    """The maximum of the values.

    Returns:
        unary-reducer: gives the maximum of a time series or segment
    """
    return _context().math_reducers.max()


def percentile(quantile, /):
    """The percentile of the values at the given quantile.

    Args:
        quantile (float): the quantile at which to compute the percentile

    Returns:
        unary-reducer: gives the percentile of a time series or segment at ``quantile``
    """
    return _context().math_reducers.percentile(quantile)


def describe():
    """The basic components of a time series.

    Returns:
        unary-reducer: gives, applied on a time series, its basic components as a ``Stats``
    """
    return _context().math_reducers.describe()


def adf(lag=None, p_value=-3.45):
    """The augmented Dickey-Fuller test of the null hypothesis that a unit root is present in
    the time-series sample.

    Args:
        lag (int, optional): the lag; floor(cube root(size - 1)) when None
        p_value (float, optional): the test's p-value threshold; generally a p-value of less
            than 5% means the null hypothesis can be rejected (default -3.45)

    Returns:
        unary-reducer: gives the test's result for a time series or segment
    """
    return _context().stat_reducers.adf(lag, p_value)


def granger(lag, /):
    """The Granger causality test: whether one time series is useful in forecasting another.

    Args:
        lag (int): the lag of the other time series with respect to the calling one

    Returns:
        binary-reducer: gives the test's result for two time series or segments
    """
    return _context().stat_reducers.granger(lag)


def dl(func=None):
    """The Damerau-Levenshtein distance.

    Args:
        func (callable, optional): given two values, returns a truth value for whether the
            values match

    Returns:
        binary-reducer: gives the Damerau-Levenshtein distance between two time series or
        segments
    """
    return _context().distance_reducers.dl(func)


def jaro_winkler():
    """The Jaro-Winkler distance.

    Returns:
        binary-reducer: gives the Jaro-Winkler distance between two time series or segments
    """
    return _context().distance_reducers.jaro_winkler()


def sbd():
    """A shape-based distance: a distance based on the time series' shape.

    Returns:
        binary-reducer: gives the shape-based distance between two time series or segments
    """
    return _context().distance_reducers.sbd()


def dtw(func, /):
    """The dynamic-time-warping distance of two time series of varying speed.

    Args:
        func (callable): given two values, returns a value representing their distance

    Returns:
        binary-reducer: gives the dynamic-time-warping distance between two time series or
        segments
    """
    return _context().distance_reducers.dtw(func)


def sakoe_chiba_dtw(func, constraint):
    return _context().distance_reducers.sakoe_chiba_dtw(func, constraint)


def itakura_parralelogram_dtw(func, constraint, center_offset_percentage):
    return _context().distance_reducers.itakura_parralelogram_dtw(func, constraint, center_offset_percentage)


def manhattan(func, /):
    """The point-wise Manhattan distance.

    Args:
        func (callable): given two values, returns a value representing their distance

    Returns:
        binary-reducer: gives the point-wise Manhattan distance between two time series or
        segments
    """
    return _context().distance_reducers.manhattan(func)


def entropy():
    """The entropy: the average level of uncertainty.

    Returns:
        unary-reducer: gives, applied on a time series, its entropy
    """
    return _context().math_reducers.entropy()


def distance_variance():
    return _context().math_reducers.distance_variance()


def distance_covariance():
    return _context().math_reducers.distance_covariance()


def distance_correlation():
    return _context().math_reducers.distance_correlation()


def mutual_information():
    return _context().math_reducers.mutual_information()


def histogram(min, max, num_divisions, normalize=False):
    """Buckets the values by their place within the range from ``min`` to ``max``.

    Args:
        min (float): the lower bound for the buckets
        max (float): the upper bound for the buckets
        num_divisions (int): the number of buckets to return
        normalize (bool, optional): normalise the bucket values instead of counting

    Returns:
        unary-reducer: gives the buckets of a time series or segment
    """
    return _context().math_reducers.histogram(min, max, num_divisions, normalize)


def count_by_value():
    """The count of each unique value.

    Returns:
        unary-reducer: gives a dictionary of the count of each unique value in the time series
    """
    return _context().general_reducers.count_by_value()


def median():
    return _context().math_reducers.median()


def integral():
    return _context().math_reducers.integral()


def cdf(min_value, max_value, num_divisions):
    return _context().math_reducers.cdf(min_value, max_value, num_divisions)


def abs_energy():
    return _context().math_reducers.abs_energy()


def abs_sum_of_changes():
    return _context().math_reducers.abs_sum_of_changes()


def c3(lag, /):
    return _context().math_reducers.c3(lag)


def energy_ratio(sum_squares, /):
    return _context().math_reducers.energy_ratio(sum_squares)


def regression(approximate_intercept=True):
    return _context().math_reducers.regression(approximate_intercept)


def has_duplicate(duplicate_value=None):
    return _context().general_reducers.has_duplicate(duplicate_value)


def count():
    return _context().general_reducers.count()
