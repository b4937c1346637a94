"""main entry point for all transformers (given time-series, return new time-series)"""


def _context():
    # Fetched anew at every call, so the module loads without the context or the engine. Its
    # factories used here live in data_structures/transforms: math_transforms in Calcitrove.py,
    # stat_transforms in Numerelle.py, duplicate_transforms in _duplicate_transforms.py.
    from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create

    return get_or_create()


def z_score(mean=None, sd=None):
    """Z-normalisation of a numeric series: each value becomes its number of standard
    deviations above or below the mean.

    Args:
        mean (float, optional): the mean; the input series' own when None
        sd (float, optional): the standard deviation; the input series' own when None

    Returns:
        UnaryTransform: the z-normalisation
    """
    return _context().math_transforms.z_score(mean, sd)


def difference():
    """On a numeric series, each observation's value minus the previous observation's value.

    Returns:
        UnaryTransform: the differencing
    """
    return _context().math_transforms.difference()


def detect_anomalies(forecasting_model, confidence, update_model=False, info=False):
    """Filters a series for anomalies with a forecasting model and its confidence intervals.

    Args:
        forecasting_model (Vosterin): the forecasting model
        confidence (float): the confidence of the intervals, strictly between 0 and 1
        update_model (bool, optional): train or update the model as it goes
        info (bool, optional): give back the bounds, errors and expected values as well;
            otherwise no other information

    Returns:
        UnaryTransform: the anomaly filter
    """
    return _context().math_transforms.detect_anomalies(forecasting_model, confidence, update_model, info)


def awgn(mean=None, sd=None):
    """Adds additive white Gaussian noise.

    Args:
        mean (float, optional): the mean of the noise (0 when None)
        sd (float, optional): its standard deviation; the series' own when None

    Returns:
        UnaryTransform: the noise transform
    """
    return _context().math_transforms.awgn(mean, sd)


def mwgn(sd=None):
    """Adds multiplicative white Gaussian noise.

    Args:
        sd (float, optional): the standard deviation of the multiplier around 1

    Returns:
        UnaryTransform: the noise transform
    """
    return _context().math_transforms.mwgn(sd)


def ljung_box(window, step, num_lags, period):
    """Tests for the absence of serial correlation up to a lag.

    Args:
        window (int): the window length
        step (int): the step between windows
        num_lags (int): the number of lags
        period (int): the number multiplying the lag when windows are taken

    Returns:
        UnaryTransform: the windowed test
    """
    return _context().stat_transforms.ljung_box(window, step, num_lags, period)


def remove_consecutive_duplicate_values():
    """Trims the series by removing consecutive duplicate values.

    Returns:
        UnaryTransform: the trimming
    """
    return _context().duplicate_transforms.remove_consecutive_duplicate_values()


def combine_duplicate_time_ticks(combine_strategy, /):
    """Combines the observations that share a time tick.

    Args:
        combine_strategy (callable): receives the collection of one tick's values and returns
            the single value

    Returns:
        UnaryTransform: the combination
    """
    return _context().duplicate_transforms.combine_duplicate_time_ticks(combine_strategy)


def paa(m, /):
    """Piecewise aggregate approximation, which speeds up similarity measures between two
    series.

    Args:
        m (int): the number of buckets

    Returns:
        UnaryTransform: the approximation
    """
    return _context().math_transforms.paa(m)


def sax(min_value, max_value, num_bins):
    """Symbolic aggregate approximation: a series of symbols, obtained by dividing the values
    between ``min_value`` and ``max_value`` uniformly into ``num_bins`` bins.

    Args:
        min_value (float): the lower bound
        max_value (float): the upper bound
        num_bins (int): the number of bins

    Returns:
        UnaryTransform: the approximation
    """
    return _context().math_transforms.sax(min_value, max_value, num_bins)


def ema(window, /):
    """Exponentially weighted moving average: z_i = l * x_i + (1 - l) * z_(i-1), l = 1/window.

    Args:
        window (int): at least 1

    Returns:
        UnaryTransform: the moving average
    """
    return _context().math_transforms.ema(window)


def decompose(samples_per_season, multiplicative):
    """Residual, trend and seasonal components of the series.

    Args:
        samples_per_season (int): the season length
        multiplicative (bool): the multiplicative method when true, else the additive one

    Returns:
        UnaryTransform: the decomposition
    """
    return _context().math_transforms.decompose(samples_per_season, multiplicative)


def discrete_cosine():
    return _context().math_transforms.discrete_cosine()


def fit_regression(periodicity, /):
    return _context().math_transforms.fit_regression(periodicity)


def min_max_scaler(min_value=None, max_value=None):
    return _context().math_transforms.min_max_scaler(min_value, max_value)
