"""Demo step: a Tavimor forecast of statsmodels' bundled Mauna Loa CO2 series, by month."""

import numpy as np
from statsmodels.datasets import co2

from tessan_ts_libs.ombrel.estimators.time_series.models.Tavimor import Tavimor

HOLD_OUT = 12


def _monthly_co2():
    weekly = co2.load_pandas().data["co2"]
    # Monthly means; the few months without a reading are interpolated.
    return weekly.resample("MS").mean().interpolate()


def run():
    monthly = _monthly_co2()
    history, hold_out = monthly.iloc[:-HOLD_OUT], monthly.iloc[-HOLD_OUT:]
    model = Tavimor(lookback_win="auto", prediction_win=HOLD_OUT).fit(history.to_numpy())
    forecast = model.predict()
    interval = model.predict_interval(percentile=95)
    errors = forecast - hold_out.to_numpy()

    print(
        f"Tavimor on monthly CO2 ({len(history)} months, {history.index[0]:%Y-%m} to "
        f"{history.index[-1]:%Y-%m}); detected period: {model.i_lookback_win} months"
    )
    print("  month     actual  forecast   95% interval")
    for month, actual, value, (low, high) in zip(hold_out.index, hold_out, forecast, interval):
        print(f"  {month:%Y-%m}  {actual:7.2f}  {value:8.2f}   [{low:7.2f}, {high:7.2f}]")
    mae, rmse = np.mean(np.abs(errors)), np.sqrt(np.mean(errors**2))
    print(f"  hold-out MAE {mae:.3f} ppm, RMSE {rmse:.3f} ppm")
    return model


if __name__ == "__main__":
    run()
