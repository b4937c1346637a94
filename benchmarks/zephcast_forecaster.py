"""ZephcastForecaster on two shipped series, next to statsmodels' ExponentialSmoothing.

For each engine algorithm: fit on the history, forecast the whole hold-out, and predict
it one step ahead with a sliding window. Prints the sMAPE of both next to statsmodels'
additive Holt-Winters forecast on the same split, the ratio of the forecast sMAPEs, the
fit times and the cost of one sliding-window row (target for Holt-Winters on a history
of about 500 points: well under a millisecond).
"""

import warnings

from _harness import report, timed
from statsmodels.datasets import co2, sunspots
from statsmodels.tsa.holtwinters import ExponentialSmoothing

from tessan_ts_libs.zephcast.kelsomar import ZephcastUtils
from tessan_ts_libs.zephcast.prevolan import ZephcastForecaster

# label, algorithm, log transform; statsmodels models the untransformed values, so
# Holt-Winters runs both ways.
CASES = [
    ("hw", "hw", True),
    ("hw, no log", "hw", False),
    ("arima", "arima", True),
    ("arma", "arma", True),
    ("bats", "bats", True),
    ("autoforecaster", "autoforecaster", True),
]
ROW_TARGET_MS = 1.0


def _monthly_co2():
    weekly = co2.load_pandas().data["co2"]
    return weekly.resample("MS").mean().interpolate().to_numpy()


def _yearly_sunspots():
    return sunspots.load_pandas().data["SUNACTIVITY"].to_numpy()


# name, values, season length, hold-out length
SERIES = [("CO2 monthly", _monthly_co2(), 12, 24), ("sunspots yearly", _yearly_sunspots(), 11, 22)]


def _statsmodels(history, season, steps):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        model = ExponentialSmoothing(history, trend="add", seasonal="add", seasonal_periods=season)
        fitted, seconds = timed(model.fit)
    return fitted.forecast(steps), seconds


def _zephcast(algorithm, log_transform, season, history, hold_out):
    # Holt-Winters is told the season, as statsmodels is; the other algorithms find their own.
    settings = {"samples_per_season": season} if algorithm == "hw" else {}
    forecaster = ZephcastForecaster(algorithm=algorithm, log_transform=log_transform, **settings)
    _, fit_seconds = timed(lambda: forecaster.fit(history.reshape(-1, 1), None, _reset_model=True))
    forecast = forecaster.predict(prediction_horizon=len(hold_out)).ravel()
    window, window_seconds = timed(lambda: forecaster.predict_sliding_window(hold_out.reshape(-1, 1)))
    return forecast, window.ravel(), fit_seconds, window_seconds / len(hold_out)


def main():
    slowest_hw_row = 0.0
    header = (
        f"{'series':<16} {'algorithm':<15} {'forecast sMAPE':>14} {'statsmodels':>11} {'ratio':>6} "
        f"{'1-step sMAPE':>12} {'fit s':>7} {'sm fit s':>8} {'ms/row':>7}"
    )
    print(header)
    print("-" * len(header))
    for name, values, season, held in SERIES:
        history, hold_out = values[:-held], values[-held:]
        peer_forecast, peer_seconds = _statsmodels(history, season, held)
        peer_smape = ZephcastUtils.adjusted_smape(hold_out, peer_forecast)
        for label, algorithm, log_transform in CASES:
            forecast, window, fit_seconds, row_seconds = _zephcast(algorithm, log_transform, season, history, hold_out)
            smape = ZephcastUtils.adjusted_smape(hold_out, forecast)
            window_smape = ZephcastUtils.adjusted_smape(hold_out, window)
            print(
                f"{name:<16} {label:<15} {smape:14.2f} {peer_smape:11.2f} {smape / peer_smape:6.2f} "
                f"{window_smape:12.2f} {fit_seconds:7.3f} {peer_seconds:8.3f} {row_seconds * 1e3:7.3f}"
            )
            if algorithm == "hw":
                slowest_hw_row = max(slowest_hw_row, row_seconds * 1e3)
        print(f"  ({name}: {len(history)} points of history, {held} held out, season {season})")
    report(
        f"slowest Holt-Winters sliding-window row / {ROW_TARGET_MS:g} ms",
        slowest_hw_row / ROW_TARGET_MS,
        1,
        at_most=True,
    )


if __name__ == "__main__":
    main()
