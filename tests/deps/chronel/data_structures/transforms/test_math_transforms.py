"""The engine's math transforms against their numpy, scipy, pandas, scikit-learn and
statsmodels oracles."""

import numpy as np
import pandas as pd
import pytest
import scipy.fft
import scipy.stats
from sklearn.preprocessing import MinMaxScaler
from statsmodels.tsa.seasonal import seasonal_decompose

from tessan_ts_libs.deps.chronel.exceptions import EngineError, TSErrorWithMessage
from tessan_ts_libs.deps.chronel.functions import transformers


def _values(ts):
    return np.asarray(ts.to_numpy()[1], dtype=float)


@pytest.fixture
def x(rng):
    return rng.normal(3.0, 2.0, 40)


def test_element_wise_transforms_match_their_oracles(series, x):
    s = series(x)
    col = x.reshape(-1, 1)
    cases = [
        (transformers.z_score(), scipy.stats.zscore(x)),
        (transformers.z_score(1.0, 4.0), (x - 1.0) / 4.0),
        (transformers.difference(), np.diff(x)),
        (transformers.ema(4), pd.Series(x).ewm(alpha=0.25, adjust=False).mean().to_numpy()),
        (transformers.discrete_cosine(), scipy.fft.dct(x, norm="ortho")),
        (transformers.min_max_scaler(), MinMaxScaler().fit_transform(col).ravel()),
        (transformers.min_max_scaler(-2, 5), MinMaxScaler(feature_range=(-2, 5)).fit_transform(col).ravel()),
    ]
    for transform, expected in cases:
        np.testing.assert_allclose(_values(s.transform(transform)), expected, rtol=1e-10, atol=1e-12)


def test_missing_values_are_skipped_by_the_statistics_and_stay_missing(series):
    x = np.array([1.0, np.nan, 4.0, 2.0, np.nan, 8.0])
    z = _values(series(x).transform(transformers.z_score()))
    np.testing.assert_allclose(z, scipy.stats.zscore(x, nan_policy="omit"))
    ema = _values(series(x).transform(transformers.ema(2)))
    finite = pd.Series(x[~np.isnan(x)]).ewm(alpha=0.5, adjust=False).mean().to_numpy()
    np.testing.assert_allclose(ema[~np.isnan(x)], finite)
    assert np.isnan(ema[[1, 4]]).all()


def test_difference_sits_at_the_later_tick_of_each_pair(series):
    s = series([1.0, 4.0, 9.0, 7.0], ticks=[5, 7, 12, 20]).transform(transformers.difference())
    once_more = s.transform(transformers.difference())
    assert [list(a) for a in s.to_numpy()] == [[7, 12, 20], [3.0, 5.0, -2.0]]
    assert [list(a) for a in once_more.to_numpy()] == [[12, 20], [2.0, -7.0]]


@pytest.mark.parametrize("n,m", [(10, 3), (9, 3), (7, 7), (4, 9)])
def test_paa_means_numpy_array_split_buckets_at_their_first_tick(series, n, m):
    x = np.arange(n, dtype=float) ** 2
    ticks, values = series(x, ticks=range(100, 100 + n)).transform(transformers.paa(m)).to_numpy()
    buckets = [b for b in np.array_split(x, m) if len(b)]
    np.testing.assert_allclose(values, [b.mean() for b in buckets])
    starts = np.cumsum([0] + [len(b) for b in buckets[:-1]])
    np.testing.assert_array_equal(ticks, 100 + starts)


def test_sax_bins_like_numpy_digitize_and_clamps_outside_the_range(series, x):
    lo, hi, k = 0.0, 6.0, 5
    out = series(x).transform(transformers.sax(lo, hi, k)).to_numpy()[1]
    expected = np.digitize(x, np.linspace(lo, hi, k + 1)[1:-1])
    assert list(out) == list(expected)
    assert series([float("nan"), 1.0]).transform(transformers.sax(0, 2, 2)).to_numpy()[1].tolist() == [None, 1]


def test_fit_regression_gives_the_least_squares_fitted_values_over_ticks(series, rng):
    ticks = np.array([3, 4, 6, 9, 10, 14, 15, 20, 21, 22])
    y = rng.normal(size=len(ticks)) + 0.3 * ticks
    tau = ticks - ticks[0]
    p = 7.0
    design = np.column_stack([np.ones_like(tau), tau, np.sin(2 * np.pi * tau / p), np.cos(2 * np.pi * tau / p)])
    beta = np.linalg.lstsq(design, y, rcond=None)[0]
    fitted = _values(series(y, ticks).transform(transformers.fit_regression(p)))
    np.testing.assert_allclose(fitted, design @ beta, rtol=1e-9)


@pytest.mark.parametrize("period,multiplicative", [(4, False), (5, False), (4, True), (7, True)])
def test_decompose_matches_statsmodels(series, rng, period, multiplicative):
    n = 6 * period + 3
    t = np.arange(n)
    season = np.sin(2 * np.pi * t / period)
    x = 10 + 0.1 * t + (season if not multiplicative else 0) + rng.normal(0, 0.1, n)
    if multiplicative:
        x = x * (1 + 0.2 * season)
    expected = seasonal_decompose(x, period=period, model="multiplicative" if multiplicative else "additive")
    records = series(x).transform(transformers.decompose(period, multiplicative)).to_numpy()[1]
    for key, oracle in [("trend", expected.trend), ("seasonal", expected.seasonal), ("residual", expected.resid)]:
        np.testing.assert_allclose([r[key] for r in records], oracle, rtol=1e-10, equal_nan=True)


@pytest.mark.parametrize(
    "transform,mean,sd",
    [
        (lambda: transformers.awgn(0.5, 2.0), 0.5, 2.0),
        (lambda: transformers.awgn(None, 0.3), 0.0, 0.3),
        (lambda: transformers.awgn(), 0.0, None),  # the series' own sd
    ],
)
def test_additive_noise_has_the_asked_mean_and_sd(series, transform, mean, sd):
    x = np.sin(np.arange(100_000) / 50.0) * 3
    noise = _values(series(x).transform(transform())) - x
    assert abs(noise.mean() - mean) < 0.03
    assert abs(noise.std() - (x.std() if sd is None else sd)) < 0.03


def test_multiplicative_noise_takes_its_argument_as_the_sd_of_the_multiplier(series):
    x = np.full(100_000, 2.0)
    ratio = _values(series(x).transform(transformers.mwgn(0.3))) / x
    assert abs(ratio.mean() - 1.0) < 0.01 and abs(ratio.std() - 0.3) < 0.01
    default = _values(series(x).transform(transformers.mwgn())) / x
    assert abs(default.std() - 0.1) < 0.01


def test_noise_is_reproducible_and_drawn_per_tick(series):
    x = np.ones(50)
    first = _values(series(x).transform(transformers.awgn(0, 1)))
    np.testing.assert_array_equal(first, _values(series(x).transform(transformers.awgn(0, 1))))
    # the tail of a series gets the same noise as when it came whole
    tail = _values(series(x[20:], ticks=range(20, 50)).transform(transformers.awgn(0, 1)))
    np.testing.assert_array_equal(tail, first[20:])


def test_duplicate_transforms_match_pandas(series):
    x = [1.0, 1.0, 2.0, float("nan"), float("nan"), 1.0, 1.0, 3.0]
    out = series(x).transform(transformers.remove_consecutive_duplicate_values()).to_numpy()
    s = pd.Series(x)
    kept = s[~((s == s.shift()) | (s.isna() & s.shift().isna()))]
    np.testing.assert_array_equal(out[0], kept.index)
    np.testing.assert_array_equal(out[1], kept.to_numpy())

    ticks = [1, 1, 2, 5, 5, 5]
    values = [1.0, 2.0, 3.0, 4.0, 5.0, 7.0]
    seen = []
    combined = series(values, ticks).transform(
        transformers.combine_duplicate_time_ticks(lambda vs: seen.append(list(vs)) or max(vs))
    )
    expected = pd.Series(values).groupby(ticks).agg(max)
    assert list(combined.to_numpy()[0]) == list(expected.index)
    assert list(combined.to_numpy()[1]) == list(expected)
    assert seen == [[1.0, 2.0], [3.0], [4.0, 5.0, 7.0]]


@pytest.mark.parametrize(
    "make,message",
    [
        (lambda: transformers.z_score(0.0, 0.0), "sd must be positive"),
        (lambda: transformers.paa(0), "at least 1"),
        (lambda: transformers.ema(0), "at least 1"),
        (lambda: transformers.sax(1.0, 1.0, 4), "must exceed"),
        (lambda: transformers.min_max_scaler(2, 1), "must not be below"),
        (lambda: transformers.decompose(0, False), "at least 1"),
        (lambda: transformers.mwgn(-1.0), "must not be negative"),
    ],
)
def test_bad_parameters_fail_when_the_transform_is_built(make, message):
    with pytest.raises(EngineError, match=message):
        make()


@pytest.mark.parametrize(
    "make,text",
    [
        (lambda: transformers.z_score(1.0), "mean and sd must either both be none or both be specified"),
        (lambda: transformers.z_score(sd=2.0), "mean and sd must either both be none or both be specified"),
        (
            lambda: transformers.min_max_scaler(5),
            "min_value and max_value must either both be none or both be specified",
        ),
    ],
)
def test_one_bound_alone_is_refused_with_a_clear_message(make, text):
    with pytest.raises(TSErrorWithMessage) as caught:
        make()
    assert caught.value.message == text


def test_applying_a_numeric_transform_to_texts_names_the_tick(series):
    with pytest.raises(EngineError, match="tick 1 is a str"):
        series([1.0, "a"]).transform(transformers.difference())


def test_decompose_refuses_short_and_non_positive_multiplicative_input(series):
    with pytest.raises(EngineError, match="two full seasons"):
        series([1.0] * 7).transform(transformers.decompose(4, False))
    with pytest.raises(EngineError, match="positive"):
        series([1.0, 2.0, 0.0, 1.0] * 3).transform(transformers.decompose(4, True))
