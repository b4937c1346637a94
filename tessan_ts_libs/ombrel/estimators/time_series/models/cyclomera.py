"""Period detection: the dominant period of a univariate series.

`guess_period` removes the trend twice (running median, then a least-squares
spline), looks for the strongest Welch periodogram peaks and scores every whole
period inside their brackets with a leave-one-out seasonal-mean error.
"""

import numpy as np
import scipy.signal
from scipy import stats
from scipy.interpolate import LSQUnivariateSpline

from tessan_ts_libs.ombrel.estimators.time_series.models._scale import unit_exponent
from tessan_ts_libs.utils._validation import check_int

_SHORTEST_SERIES = 3


def generalized_cross_validation_error(data, period):
    """Given a candidate period, we evaluate the fitness of it"""
    period = check_int(period, "period")
    if period < 0:
        raise ValueError(f"period={period} must be >= 1")
    values = np.asarray(data, dtype=np.float64)
    n = len(values)
    if period == 0 and n:
        # The first sample has no position to go to among zero accumulators.
        raise IndexError(f"period={period} must be >= 1")
    position = np.arange(n) % period
    # bincount adds in sample order, as a running accumulation would
    cycles = np.bincount(position, minlength=period).astype(np.float64)
    sum_y = np.bincount(position, weights=values, minlength=period)
    sum_y2 = np.bincount(position, weights=values * values, minlength=period)
    with np.errstate(divide="ignore", invalid="ignore"):
        seasons = sum_y / cycles
        sse = sum_y2 - sum_y**2 / cycles
        cv_mse = float(np.sum((cycles / (cycles - 1.0)) ** 2 * sse) / n) if n else np.nan
    if np.isclose(cv_mse, 0.0):
        cv_mse = 0.0
    return cv_mse, seasons


def guess_period(data, periodogram_thresh=0.5, max_period=512):
    """A utility function to get the period using value axis based check

    The series is read in its own unit: it is first scaled by a power of two (exactly) to an
    ordinary magnitude, so the "close to zero" tests (a detrended variance at most 1e-08, a
    seasonal error near 0) judge its shape, not its unit. A scaled series keeps its period: a
    sine of amplitude 1e-4 gives its period, where a rule in absolute units would give 0 for
    any series whose detrended variance is below 1e-08. A series that is constant or a straight
    line after detrending still gives 0 at every scale.
    """
    # Integers would be truncated by the median filter, and a Series would be
    # subtracted by label and its variance taken with another ddof.
    data = np.asarray(data, dtype=np.float64)
    if data.ndim != 1:
        raise ValueError(f"data must be one-dimensional, got shape {data.shape}")
    if len(data) < _SHORTEST_SERIES:
        # The running-median trend needs a window of at least one sample: a third of the length.
        raise ValueError(
            f"data={data.tolist()} has {len(data)} values: period detection needs at " f"least {_SHORTEST_SERIES}"
        )

    # The closeness tests below are absolute, and the spectrum squares the values: a series far
    # narrower or wider than ordinary is read in its own unit, exactly (a power of two), so that
    # a scaled series keeps its period.
    data = np.ldexp(data, -unit_exponent(data))

    # Rough period from the median-detrended series.
    adj_max_period = max_period if max_period < len(data) // 3 else len(data) // 3
    trend_s = fit_median_trend(data, period=adj_max_period)
    peaks = periodogram_peaks(data - trend_s)
    if peaks is None:
        return 0
    periods, scores, _, _ = zip(*peaks)
    period = int(round(np.average(periods, weights=scores)))

    # Spline trend whose segments follow the rough period.
    window = (int(period * 2) // 2) * 2 - 1
    nsegs = len(data) // (window * 2) + 1
    trend = aglet(spline_filter(data, nsegs), window)
    data = data - trend
    var = data.var()
    if np.isclose(var, 0.0):
        return 0

    peaks = periodogram_peaks(data, thresh=periodogram_thresh)
    if peaks is None:
        return 0
    peaks = sorted(peaks)
    cv_mse, cv_seasons, period, cv_period = np.inf, [], 0, 0
    for interval in peaks:
        # The running candidate never goes back, so each period is scored once.
        if interval[2] > period:
            period = interval[2]
        while period <= interval[3]:
            _mse, _seasons = generalized_cross_validation_error(data, period)
            if _mse < cv_mse:
                cv_mse, cv_seasons = _mse, _seasons
                cv_period = len(cv_seasons)
            period += 1

    if 0.05 <= 1 - cv_mse / var or np.isclose(cv_mse, 0.0):
        return int(cv_period)
    return 0


def fit_median_trend(data, period):
    """genenrate median signal"""
    window = (int(period * 2) // 2) * 2 - 1
    filtered = median_filter(data, window)
    return aglet(filtered, window)


def median_filter(data, window):
    filtered = np.copy(data)
    half = window // 2
    if half < 0:
        raise IndexError(f"window={window} must not be negative")
    n = len(filtered)
    span = 2 * half + 1
    if n < span:
        return filtered
    source = np.asarray(data)
    windows = np.lib.stride_tricks.sliding_window_view(source, span)
    # Medians in blocks keep the working memory bounded for long windows.
    block = max(1, 4_000_000 // span)
    for start in range(0, len(windows), block):
        stop = min(start + block, len(windows))
        filtered[half + start : half + stop] = np.median(windows[start:stop], axis=1)
    return filtered


def spline_filter(data, nsegs):
    index = np.arange(len(data))
    nknots = max(2, nsegs + 1)
    knots = np.linspace(index[0], index[-1], nknots + 2)[1:-2]
    return LSQUnivariateSpline(index, data, knots)(index)


def aglet(src, window, dst=None):
    if dst is None:
        dst = np.array(src)
    n = len(src)
    half = window // 2
    leftslope = stats.theilslopes(src[:window])[0]
    rightslope = stats.theilslopes(src[-window:])[0]
    dst[:half] = src[half] + (np.arange(half) - half) * leftslope
    dst[n - half :] = src[n - half - 1] + np.arange(1, half + 1) * rightslope
    return dst


def periodogram_peaks(data, min_period=4, max_period=None, thresh=0.90):
    periods, power = periodogram(data, min_period, max_period)
    if np.all(np.isclose(power, 0.0)):
        return None
    # A NaN spectrum or threshold would never let a pass fall below the cut.
    if not np.all(np.isfinite(power)):
        return None
    keep = np.max(np.abs(power)) * thresh
    if not (np.isfinite(keep) and keep > 0):
        return None
    work = np.abs(power)
    last = len(periods) - 1
    peaks = []
    for _ in range(len(work)):
        peak_i = int(np.argmax(work))
        if work[peak_i] < keep:
            break
        peaks.append([periods[peak_i], power[peak_i], periods[min(peak_i + 1, last)], periods[max(peak_i - 1, 0)]])
        work[peak_i] = 0
    return peaks or None


def periodogram(data, min_period=4, max_period=None, max_fft_period=512, min_fft_cycles=3.0):
    n = len(data)
    if max_period is None:
        quotient = n / min_fft_cycles
        max_period = int(max_fft_period if max_fft_period < quotient else quotient)
    nperseg = n // 2 if n // 2 < 2 * max_period else 2 * max_period
    freqs, power = scipy.signal.welch(data, 1.0, scaling="spectrum", nperseg=nperseg)
    merged_periods, merged_power = [], []
    for freq, value in zip(freqs[1:], power[1:]):
        period = int(round(1.0 / freq))
        # Periods never rise, so bins that round to one period stand together.
        if merged_periods and merged_periods[-1] == period:
            if not abs(merged_power[-1]) > abs(value):
                merged_power[-1] = value
        else:
            merged_periods.append(period)
            merged_power.append(value)
    periods = np.array(merged_periods)
    power = np.array(merged_power, dtype=np.float64)
    power[periods == nperseg] = 0
    length = len(periods)
    reaching = int(np.count_nonzero(periods >= max_period))
    min_i = reaching - 1 if reaching else 0
    max_i = int(np.count_nonzero(periods < min_period))
    return periods[min_i : length - max_i], power[min_i : length - max_i]
