"""One-step 95 % bounds of the engine's Holt-Winters as the toolkit's forecaster sets it up.

The forecaster (``ZephcastForecaster``, algorithm "hw") takes the season it detects, the year
of these series, initialises on every whole season of the history and tracks errors at two
horizons; only the values past the last whole season are tracked as errors. On monthly
El Nino (statsmodels' ``elnino``) and log US real GDP (``macrodata.realgdp``) the script prints
the one-step half-width for a run of history lengths and two coverages of the 95 % bounds: at
rolling origins, the share of values inside the bounds of a model fitted on the history before
each (as the forecaster refits); online, the same for one model fitted once and then updated
with each value after its bounds are read (the model's own lifetime).
"""

import math

import numpy as np
import statsmodels.api as sm
from _harness import report

from tessan_ts_libs.deps.chronel import forecasters

CONFIDENCE = 0.95


def elnino():
    table = sm.datasets.elnino.load_pandas().data
    return table.drop(columns="YEAR").to_numpy(dtype=float).ravel()


def log_real_gdp():
    return np.log(sm.datasets.macrodata.load_pandas().data["realgdp"].to_numpy(dtype=float))


def one_step_bounds(history, season):
    """The 95 % bounds of the value after ``history``, from a model set up as the forecaster does."""
    model = forecasters.hws(
        samples_per_season=season, initial_training_seasons=len(history) // season, error_history_length=2
    )
    model.update_model(list(range(len(history))), history.tolist())
    return model.bounds_at(len(history), CONFIDENCE)


def half_width(history, season):
    lower, upper = one_step_bounds(history, season)
    return (upper - lower) / 2


def online_coverage(values, season, start):
    model = forecasters.hws(samples_per_season=season, initial_training_seasons=start // season, error_history_length=2)
    model.update_model(list(range(start)), values[:start].tolist())
    inside = 0
    for t in range(start, len(values)):
        lower, upper = model.bounds_at(t, CONFIDENCE)
        inside += lower <= values[t] <= upper
        model.update_model(t, float(values[t]))
    return inside / (len(values) - start)


def coverage(values, season, origins):
    inside = 0
    for n in origins:
        lower, upper = one_step_bounds(values[:n], season)
        inside += lower <= values[n] <= upper
    return inside / len(origins)


def main():
    # name: values, season, history lengths shown, rolling-origin windows (the last values)
    series = {
        "El Nino (monthly)": (elnino(), 12, range(696, 702), (120, 36)),
        "log real GDP (quarterly)": (log_real_gdp(), 4, range(186, 195), (60, 13)),
    }
    for name, (values, season, lengths, _) in series.items():
        print(f"{name}: one-step {CONFIDENCE:.0%} half-width by history length")
        for n in lengths:
            print(f"  {n:4d}  {half_width(values[:n], season):.4f}")

    worst = 1.0
    for name, (values, season, _, windows) in series.items():
        for last in windows:
            share = coverage(values, season, range(len(values) - last, len(values)))
            worst = min(worst, share)
            print(f"{name}: rolling-origin coverage over the last {last} values {share:.3f}")
            share = online_coverage(values, season, len(values) - last)
            worst = min(worst, share)
            print(f"{name}: online coverage over the last {last} values {share:.3f}")
    # Far below the nominal level means the bounds rest on too few errors.
    report("worst coverage of the 95 % bounds", worst, 0.75)
    if math.isnan(worst):
        raise SystemExit("coverage is undefined")


if __name__ == "__main__":
    main()
