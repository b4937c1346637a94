"""The engine's additive Holt-Winters against statsmodels' ExponentialSmoothing.

Monthly CO2 (statsmodels' bundled series, weekly values averaged per month), season 12, the
last 24 months held out. Both fit the training months and forecast 24 months; the script
prints the time ratio and both sMAPEs, then the engine's throughput on 500-point series.
"""

import warnings

import numpy as np
import statsmodels.api as sm
from _harness import per_call, report, smape, timed
from statsmodels.tsa.holtwinters import ExponentialSmoothing

from tessan_ts_libs.deps.chronel import forecasters

HOLD_OUT = 24
SEASON = 12


def engine_fit_forecast(train):
    model = forecasters.hws(samples_per_season=SEASON, initial_training_seasons=len(train) // SEASON)
    model.update_model(list(range(len(train))), train.tolist())
    return np.array([model.forecast_at(len(train) + h) for h in range(HOLD_OUT)])


def statsmodels_fit_forecast(train):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        fitted = ExponentialSmoothing(train, trend="add", seasonal="add", seasonal_periods=SEASON).fit()
    return fitted.forecast(HOLD_OUT)


def main():
    co2 = sm.datasets.co2.load_pandas().data["co2"].resample("MS").mean().interpolate()
    values = co2.to_numpy(dtype=float)
    train, test = values[:-HOLD_OUT], values[-HOLD_OUT:]

    engine_forecast, engine_seconds = timed(lambda: engine_fit_forecast(train), 50)
    reference_forecast, reference_seconds = timed(lambda: statsmodels_fit_forecast(train), 5)
    engine_smape = smape(engine_forecast, test)
    reference_smape = smape(reference_forecast, test)

    print(f"monthly CO2: {len(train)} training months, {HOLD_OUT} held out, season {SEASON}")
    print(f"engine      fit + forecast: {engine_seconds * 1e3:8.3f} ms   sMAPE {engine_smape:.4f} %")
    print(f"statsmodels fit + forecast: {reference_seconds * 1e3:8.3f} ms   sMAPE {reference_smape:.4f} %")

    rng = np.random.default_rng(0)
    t = np.arange(500)
    series = [
        20 + 0.02 * t + 3 * np.sin(2 * np.pi * t / SEASON + phase) + rng.normal(0, 1, 500)
        for phase in rng.uniform(0, 2 * np.pi, 200)
    ]
    seconds = per_call(engine_fit_forecast, series)
    print(f"engine throughput: {1 / seconds:.0f} series of 500 points fitted and forecast per second")
    report("Holt-Winters speed-up (statsmodels time / engine time)", reference_seconds / engine_seconds, 50)
    report("Holt-Winters sMAPE (engine / statsmodels)", engine_smape / reference_smape, 1.1, at_most=True)


if __name__ == "__main__":
    main()
