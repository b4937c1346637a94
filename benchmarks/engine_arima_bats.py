"""The engine's ARIMA, ARMA, BATS and automatic models against statsmodels.

Three of statsmodels' bundled series, the final stretch of each held out: monthly CO2 (weekly
values averaged per month, 24 months held out), yearly sunspots (20 years) and the Nile's
yearly flows (10 years). Every model trains on the rest in one bulk call and forecasts the
whole hold-out.

- ARIMA of a fixed order against statsmodels' ARIMA of the same order: time of fit plus
  forecast (best of several runs) and sMAPE.
- ARIMA and ARMA with their order search, BATS and auto: sMAPE next to statsmodels'
  ExponentialSmoothing and a seasonal-naive forecast.
"""

import warnings
from functools import partial

import numpy as np
import statsmodels.api as sm
from _harness import report, smape, timed
from statsmodels.tsa.arima.model import ARIMA
from statsmodels.tsa.holtwinters import ExponentialSmoothing

from tessan_ts_libs.deps.chronel import forecasters


def load_series():
    co2 = sm.datasets.co2.load_pandas().data["co2"].resample("MS").mean().interpolate()
    sunspots = sm.datasets.sunspots.load_pandas().data["SUNACTIVITY"]
    nile = sm.datasets.nile.load_pandas().data["volume"]
    # name, values, hold-out, fixed ARIMA order, season (1: none), ExponentialSmoothing settings
    return [
        ("CO2 monthly", co2.to_numpy(float), 24, (2, 1, 1), 12, dict(trend="add", seasonal="add", seasonal_periods=12)),
        ("sunspots yearly", sunspots.to_numpy(float), 20, (2, 0, 1), 11, dict(trend=None)),
        ("Nile yearly", nile.to_numpy(float), 10, (1, 1, 1), 1, dict(trend=None)),
    ]


def engine_forecast(make, train, horizon):
    model = make()
    model.update_model(list(range(len(train))), train.tolist())
    if not model.is_initialized():
        return np.full(horizon, np.nan), str(model)
    return np.array([model.forecast_at(len(train) + h) for h in range(horizon)]), str(model)


def statsmodels_arima(train, order, horizon):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        return ARIMA(train, order=order).fit().forecast(horizon)


def exponential_smoothing(train, settings, horizon):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        return ExponentialSmoothing(train, **settings).fit().forecast(horizon)


def seasonal_naive(train, season, horizon):
    return np.array([train[len(train) - season + (h % season)] for h in range(horizon)])


def main():
    rows, fixed_rows, notes = [], [], []
    for name, values, hold, order, season, es_settings in load_series():
        train, test = values[:-hold], values[-hold:]
        n = len(train)
        p, d, q = order

        def fixed(n=n, p=p, d=d, q=q):
            return forecasters.arima(min_training_data=n, p_min=p, p_max=p, d=d, q_min=q, q_max=q)

        (engine_fixed, _), engine_seconds = timed(partial(engine_forecast, fixed, train, hold), 20)
        reference_fixed, reference_seconds = timed(partial(statsmodels_arima, train, order, hold), 3)
        fixed_rows.append(
            (name, order, engine_seconds, reference_seconds, smape(engine_fixed, test), smape(reference_fixed, test))
        )

        engine_models = {
            "ARIMA search": lambda n=n: forecasters.arima(min_training_data=n),
            "ARMA search": lambda n=n: forecasters.arma(n),
            "BATS": lambda n=n: forecasters.bats(n),
            "auto": lambda n=n: forecasters.auto(n),
        }
        scores, chosen = {}, ""
        for label, make in engine_models.items():
            forecast, text = engine_forecast(make, train, hold)
            scores[label] = smape(forecast, test)
            if label == "auto":
                words = text[text.find("chose=") + 6 :].split(" ")
                chosen = " ".join(words[:2] if words[0] == "holt-winters" else words[:1])
        scores["statsmodels ExponentialSmoothing"] = smape(exponential_smoothing(train, es_settings, hold), test)
        scores[f"seasonal naive (s={season})"] = smape(seasonal_naive(train, season, hold), test)
        rows.append((name, scores))
        best_single = min(v for k, v in scores.items() if k in engine_models and k != "auto")
        notes.append((name, chosen, scores["auto"] / best_single))

    lines = [
        "Fixed-order ARIMA, engine vs statsmodels ARIMA (fit + forecast; best-of time)",
        f"{'series':<17}{'order':<11}{'engine ms':>10}{'sm ms':>10}{'speed-up':>10}"
        f"{'sMAPE eng':>11}{'sMAPE sm':>10}{'ratio':>7}",
    ]
    for name, order, es, rs, se, sr in fixed_rows:
        lines.append(
            f"{name:<17}{str(order):<11}{es * 1e3:>10.2f}{rs * 1e3:>10.1f}{rs / es:>9.0f}x"
            f"{se:>11.3f}{sr:>10.3f}{se / sr:>7.3f}"
        )
    lines.append("")
    lines.append("sMAPE (%) over the hold-out")
    labels = list(rows[0][1].keys())
    width = 34
    lines.append(f"{'model':<{width}}" + "".join(f"{name:>17}" for name, _ in rows))
    for label in labels:
        key = label if not label.startswith("seasonal naive") else None
        cells = []
        for _, scores in rows:
            value = scores[key] if key else next(v for k, v in scores.items() if k.startswith("seasonal naive"))
            cells.append(f"{value:>17.3f}")
        lines.append(f"{label if key else 'seasonal naive':<{width}}" + "".join(cells))
    table = "\n".join(lines)
    print(table)
    print()
    print("Note: the automatic model picks by one-step errors on the last fifth of its training")
    print("window, while the hold-out judges the whole multi-step horizon, so its pick need not be")
    print("the model with the best hold-out sMAPE.")
    print()
    for name, chosen, ratio in notes:
        report(f"{name}: auto (chose {chosen}) sMAPE / best single engine model", ratio, 1.25, at_most=True)


if __name__ == "__main__":
    main()
