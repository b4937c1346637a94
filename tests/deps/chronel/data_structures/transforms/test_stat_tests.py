"""Statistical tests, windowed and whole-series, against statsmodels."""

import math
import warnings

import numpy as np
import pytest
from statsmodels.stats.diagnostic import acorr_ljungbox
from statsmodels.tsa.stattools import acf, adfuller, grangercausalitytests

from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create
from tessan_ts_libs.deps.chronel.exceptions import EngineError
from tessan_ts_libs.deps.chronel.functions import reducers, transformers


def _granger_oracle(y, x, lag):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        return grangercausalitytests(np.column_stack([y, x]), [lag], verbose=False)[lag][0]["ssr_ftest"]


@pytest.fixture
def walk(rng):
    return np.cumsum(rng.normal(size=120))


@pytest.mark.parametrize("kind", ["walk", "noise", "ar"])
@pytest.mark.parametrize("lag", [0, 1, 3])
def test_adf_reducer_matches_adfuller(series, rng, walk, kind, lag):
    x = {
        "walk": walk,
        "noise": rng.normal(size=120),
        "ar": np.convolve(rng.normal(size=140), 0.7 ** np.arange(20))[:120],
    }[kind]
    stat, p = adfuller(x, maxlag=lag, autolag=None, regression="c")[:2]
    out = series(x).reduce(reducers.adf(lag, 0.05))
    assert out["statistic"] == pytest.approx(stat, rel=1e-9)
    assert out["p_value"] == pytest.approx(p, rel=1e-6, abs=1e-12)
    assert out["stationary"] == (p < 0.05)


def test_adf_lag_defaults_to_the_cube_root_rule(series, walk):
    lag = math.floor((len(walk) - 1) ** (1 / 3))
    stat = adfuller(walk, maxlag=lag, autolag=None, regression="c")[0]
    assert series(walk).reduce(reducers.adf())["statistic"] == pytest.approx(stat, rel=1e-9)


@pytest.mark.parametrize(
    "threshold,verdict",
    [
        (0.5, lambda r: r["p_value"] < 0.5),  # a p-value cut-off
        (-2.0, lambda r: r["statistic"] < -2.0),  # a critical value
        (-3.45, lambda r: r["statistic"] < -3.45),  # the default is a critical value
    ],
)
def test_the_threshold_is_a_p_value_in_the_unit_interval_and_a_critical_value_below_it(series, rng, threshold, verdict):
    for x in (rng.normal(size=80), np.cumsum(rng.normal(size=80))):
        out = series(x).reduce(reducers.adf(2, threshold))
        assert out["stationary"] == verdict(out)


@pytest.mark.parametrize("threshold", [1.0, 3.0, math.nan])
def test_a_threshold_of_one_or_more_is_refused(threshold):
    with pytest.raises(EngineError, match="threshold"):
        reducers.adf(None, threshold)


def test_windowed_adf_gives_one_record_per_window_at_its_last_tick(series, walk):
    ticks = np.arange(len(walk)) * 10
    out = series(walk, ticks).transform(get_or_create().stat_transforms.augmented_dickey_fuller(40, 25, 1, 0.05))
    starts = range(0, len(walk) - 40 + 1, 25)
    assert list(out.to_numpy()[0]) == [ticks[s + 39] for s in starts]
    for record, s in zip(out.to_numpy()[1], starts):
        stat, p = adfuller(walk[s : s + 40], maxlag=1, autolag=None, regression="c")[:2]
        assert record["statistic"] == pytest.approx(stat, rel=1e-9)
        assert record["p_value"] == pytest.approx(p, rel=1e-6)


@pytest.mark.parametrize("lag", [1, 2, 4])
def test_granger_reducer_matches_the_ssr_f_test(series, rng, lag):
    x = rng.normal(size=100)
    y = np.concatenate([[0.0, 0.0], 0.8 * x[:-2]]) + rng.normal(0, 0.5, 100)
    f, p, df_den, df_num = _granger_oracle(y, x, lag)
    out = series(y).reduce(series(x), reducers.granger(lag))
    assert out["F"] == pytest.approx(f, rel=1e-9)
    assert out["p_value"] == pytest.approx(p, rel=1e-6, abs=1e-300)
    assert (out["df_num"], out["df_den"]) == (df_num, df_den)


def test_windowed_granger_reads_y_x_pairs(series, rng):
    x = rng.normal(size=60)
    y = np.concatenate([[0.0], x[:-1]]) + rng.normal(0, 1.0, 60)
    pairs = [[float(a), float(b)] for a, b in zip(y, x)]
    out = series(pairs).transform(get_or_create().stat_transforms.granger_causality(30, 30, 2))
    for record, s in zip(out.to_numpy()[1], (0, 30)):
        f, p = _granger_oracle(y[s : s + 30], x[s : s + 30], 2)[:2]
        assert (record["F"], record["p_value"]) == pytest.approx((f, p), rel=1e-6)
    with pytest.raises(EngineError, match=r"\[y, x\] list"):
        series([1.0] * 30).transform(get_or_create().stat_transforms.granger_causality(30, 1, 2))


@pytest.mark.parametrize("lags", [1, 5, 10])
def test_ljung_box_matches_acorr_ljungbox(series, rng, lags):
    x = np.convolve(rng.normal(size=90), [1.0, 0.5])[:90]
    expected = acorr_ljungbox(x, lags=[lags])
    record = series(x).transform(transformers.ljung_box(90, 1, lags, 1)).to_numpy()[1][0]
    assert record["statistic"] == pytest.approx(expected["lb_stat"].iloc[0], rel=1e-9)
    assert record["p_value"] == pytest.approx(expected["lb_pvalue"].iloc[0], rel=1e-7)


def test_ljung_box_with_a_period_sums_the_autocorrelations_at_its_multiples(series, rng):
    n, lags, period = 80, 3, 4
    x = rng.normal(size=n) + np.tile([0, 1, 0, -1], n // 4)
    r = acf(x, nlags=lags * period, fft=False)
    q = n * (n + 2) * sum(r[j * period] ** 2 / (n - j * period) for j in range(1, lags + 1))
    record = series(x).transform(transformers.ljung_box(n, 1, lags, period)).to_numpy()[1][0]
    assert record["statistic"] == pytest.approx(q, rel=1e-9)
    from scipy.stats import chi2

    assert record["p_value"] == pytest.approx(chi2.sf(q, lags), rel=1e-7)


@pytest.mark.parametrize(
    "make,message",
    [
        (lambda f: f.ljung_box(0, 1, 2, 1), "ljungBox: the window"),
        (lambda f: f.ljung_box(10, 0, 2, 1), "ljungBox: the step"),
        (lambda f: f.augmented_dickey_fuller(10, 0, 1, 0.05), "augmentedDickeyFuller: the step"),
        (lambda f: f.granger_causality(0, 1, 1), "grangerCausality: the window"),
        (lambda f: f.ljung_box(10, 1, 0, 1), "lag count"),
        (lambda f: f.granger_causality(10, 1, 0), "lag"),
        (lambda f: f.augmented_dickey_fuller(10, 1, 1, 1.5), "threshold"),
    ],
)
def test_bad_window_settings_fail_when_built(make, message):
    with pytest.raises(EngineError, match=message):
        make(get_or_create().stat_transforms)


def test_too_short_input_is_a_clear_error(series):
    with pytest.raises(EngineError, match="too few"):
        series([1.0, 2.0, 3.0]).reduce(reducers.adf(2, 0.05))
    with pytest.raises(EngineError, match="differ in length"):
        series([1.0] * 20).reduce(series([1.0] * 19), reducers.granger(1))


# Scales the regressions must not depend on: the column of ones is 1 whatever the values are.
UNIT_SCALES = [2.0**-192, 1e-20, 2.0**-30, 1e20, 2.0**180]


@pytest.fixture
def walk_and_noise(rng):
    n = 60
    return np.cumsum(rng.normal(size=n)) + rng.normal(size=n), rng.normal(size=n)


@pytest.mark.parametrize("scale", UNIT_SCALES)
def test_adf_does_not_depend_on_the_unit(series, walk_and_noise, scale):
    x, _ = walk_and_noise
    stat = adfuller(x, maxlag=1, autolag=None, regression="c")[0]
    assert series(x * scale).reduce(reducers.adf(1, 0.05))["statistic"] == pytest.approx(stat, rel=1e-9)


@pytest.mark.parametrize("scale", UNIT_SCALES)
@pytest.mark.parametrize("scaled", ["both", "caused", "causing"])
def test_granger_does_not_depend_on_either_unit(series, walk_and_noise, scale, scaled):
    y, x = walk_and_noise
    f, p = _granger_oracle(y, x, 2)[:2]
    y_scale = scale if scaled in ("both", "caused") else 1.0
    x_scale = scale if scaled in ("both", "causing") else 1.0
    out = series(y * y_scale).reduce(series(x * x_scale), reducers.granger(2))
    assert (out["F"], out["p_value"]) == pytest.approx((f, p), rel=1e-9)


@pytest.mark.parametrize("lag", [1, 2])
def test_granger_of_an_exact_fit_is_undefined(series, rng, lag):
    # The caused series' own lags explain it exactly: both sums of squares are rounding only.
    y = 0.1 * (-1.0) ** np.arange(11)
    out = series(y).reduce(series(rng.normal(size=11)), reducers.granger(lag))
    assert math.isnan(out["F"]) and math.isnan(out["p_value"])
