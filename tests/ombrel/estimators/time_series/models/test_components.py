import numpy as np
import pandas as pd
import pytest
from sklearn.linear_model import LinearRegression

from tessan_ts_libs.ombrel.estimators.time_series.models.Tavimor import (
    FourierTermEstimator,
    GeneralizedDifferenceRegressor,
    GeneralizedMeanRegressor,
    MeanEstimator,
    PolyEstimator,
    TrendEstimator,
)


class _Recorder:
    """A regressor that remembers what it was fitted on and predicts zeros."""

    def fit(self, x, y):
        self.x, self.y = np.array(x), np.array(y)
        return self

    def predict(self, x):
        return np.zeros(len(x))


# --- trend models -------------------------------------------------------------------------


def test_mean_estimator_predicts_the_mean_of_x_and_ignores_y():
    model = MeanEstimator().fit(np.array([[1], [2], [3], [6]]))
    assert model.z == 3.0
    np.testing.assert_array_equal(model.predict(np.zeros((5, 1))), [3.0] * 5)
    time = np.arange(10).reshape(-1, 1)
    np.testing.assert_array_equal(MeanEstimator().fit(time, np.arange(10) ** 2).predict(time[:2]), [4.5, 4.5])


def test_poly_estimator_recovers_a_quadratic():
    model = PolyEstimator().fit(np.array([[0], [1], [2], [3]]), pd.Series([1, 6, 17, 34]))
    np.testing.assert_allclose(model.base_model.coeffs, [3, 2, 1], atol=1e-10)
    new = np.array([[4.0], [-1.5], [10.0]])
    np.testing.assert_allclose(model.predict(new), 1 + 2 * new[:, 0] + 3 * new[:, 0] ** 2)
    assert "base_model" not in PolyEstimator().get_params()


def test_poly_estimator_of_degree_one_through_two_points():
    model = PolyEstimator(degree=1).fit(np.array([[2.0], [4.0]]), np.array([1.0, 5.0]))
    np.testing.assert_allclose(model.predict(np.array([[3.0], [0.0]])), [3.0, -3.0])


def test_trend_estimators_own_their_default_regressor():
    x = np.arange(6).reshape(-1, 1)
    first, second = TrendEstimator(), TrendEstimator()
    assert first.base_model is not second.base_model
    first.fit(x, 2.0 * x[:, 0])
    second.fit(x, -1.0 * x[:, 0] + 4)
    np.testing.assert_allclose(first.predict([[10]]), [20.0])
    np.testing.assert_allclose(second.predict([[10]]), [-6.0])
    shared = LinearRegression()
    assert TrendEstimator(shared).fit(x, x[:, 0]).base_model is shared


def test_fourier_terms_of_period_12(capsys):
    model = FourierTermEstimator(period=12).fit()
    assert capsys.readouterr().out == "6\n"
    assert model.terms == 3 and model.total_dims_ == 6
    np.testing.assert_allclose(model.p_, [1 / 12, 2 / 12, 3 / 12])
    assert model.feature_names_ == ["Four_S12-0", "Four_C12-0", "Four_S12-1", "Four_C12-1", "Four_S12-2", "Four_C12-2"]
    t = np.array([0.0, 1.0, 5.0])
    expected = np.column_stack([f(2 * np.pi * k * t / 12) for k in (1, 2, 3) for f in (np.sin, np.cos)])
    np.testing.assert_allclose(model.predict(t), expected, atol=1e-12)
    assert model.predict(t.reshape(-1, 1)).shape == (1, 3, 6)


@pytest.mark.parametrize(
    "period, terms, kept, frequencies",
    [
        (2, 3, 2, [0.5, 1.0]),
        (3, 3, 3, [1 / 3, 2 / 3, 1.0]),
        (12, 0, 0, []),
    ],
)
def test_fourier_terms_are_capped_by_the_period(period, terms, kept, frequencies):
    model = FourierTermEstimator(period=period, terms=terms).fit()
    assert model.terms == kept and model.get_params()["terms"] == kept
    np.testing.assert_allclose(model.p_, frequencies)
    assert model.total_dims_ == 2 * len(frequencies) == len(model.feature_names_)


def test_fourier_terms_hand_worked():
    model = FourierTermEstimator(period=12, terms=1).fit()
    np.testing.assert_allclose(model.predict(np.array([0.0, 3.0])), [[0, 1], [1, 0]], atol=1e-12)
    assert FourierTermEstimator(period=12, terms=0).fit().predict(np.array([1.0])).size == 0


# --- residual regressors ------------------------------------------------------------------


def test_difference_regressor_fits_on_differences_and_leaves_x():
    x = np.array([[5.0, 3.0, 2.0]])
    recorder = _Recorder()
    GeneralizedDifferenceRegressor(recorder).fit(x, np.array([6.0]))
    np.testing.assert_array_equal(recorder.x, [[2.0, 1.0]])
    np.testing.assert_array_equal(recorder.y, [1.0])
    np.testing.assert_array_equal(x, [[5.0, 3.0, 2.0]])
    rows = np.array([[4.0, 1.0], [7.0, 9.0]])
    regressor = GeneralizedDifferenceRegressor(_Recorder()).fit(rows, np.zeros(2))
    np.testing.assert_array_equal(regressor.model.x, [[3.0], [-2.0]])
    np.testing.assert_array_equal(regressor.predict(rows), [4.0, 7.0])


def test_difference_regressor_extrapolates_the_latest_change():
    x = np.array([[1, 0, 0], [7, 5, 0], [3, 3, 0], [2, 1, 0]], dtype=float)
    regressor = GeneralizedDifferenceRegressor().fit(x, pd.Series([2.0, 9.0, 3.0, 3.0]))
    assert regressor.predict(np.array([[9.0, 7.0, 6.0]])) == pytest.approx([11.0])


def test_mean_regressor_appends_the_row_mean():
    x = np.array([[1.0, 2.0, 3.0], [4.0, 4.0, 4.0]])
    recorder = _Recorder()
    GeneralizedMeanRegressor(recorder).fit(x, np.array([1.0, 2.0]))
    np.testing.assert_array_equal(recorder.x, [[1, 2, 3, 2], [4, 4, 4, 4]])
    np.testing.assert_array_equal(x, [[1, 2, 3], [4, 4, 4]])


def test_mean_regressor_matches_least_squares():
    rng = np.random.default_rng(0)
    x = rng.normal(size=(40, 3))
    y = x @ [0.5, -1.0, 2.0] + rng.normal(scale=0.1, size=40)
    design = np.column_stack([x, x.mean(axis=1), np.ones(40)])
    coef = np.linalg.lstsq(design, y, rcond=None)[0]
    new = rng.normal(size=(5, 3))
    expected = np.column_stack([new, new.mean(axis=1), np.ones(5)]) @ coef
    # The mean column is a combination of the others: compare predictions, with a tolerance.
    np.testing.assert_allclose(GeneralizedMeanRegressor().fit(x, y).predict(new), expected, atol=1e-8)


@pytest.mark.parametrize("level, scale", [(1e9, 1.0), (-1e9, 1.0), (1e6, 1e-3), (0.0, 1e-100), (0.0, 1e100)])
def test_mean_regressor_does_not_change_with_a_level_or_a_scale(level, scale):
    rng = np.random.default_rng(4)
    series = np.cumsum(rng.normal(size=80))
    x = np.lib.stride_tricks.sliding_window_view(series[:-1], 4)[:, ::-1]
    y, new = series[4:], x[-5:] + 0.5
    expected = GeneralizedMeanRegressor().fit(x, y).predict(new)
    moved = GeneralizedMeanRegressor().fit(level + scale * x, level + scale * y).predict(level + scale * new)
    # the inputs themselves carry the rounding of the level
    tolerance = 1e3 * np.finfo(float).eps * (abs(level) / scale + 10)
    np.testing.assert_allclose((moved - level) / scale, expected, atol=tolerance)


@pytest.mark.parametrize("cls", [GeneralizedDifferenceRegressor, GeneralizedMeanRegressor])
def test_residual_regressors_own_their_default_model(cls):
    x = np.random.default_rng(1).normal(size=(20, 3))
    first, second = cls(), cls()
    assert first.model is not second.model
    first.fit(x, x[:, 0] * 2)
    before = first.predict(x[:1])
    second.fit(x, -x[:, 1])
    assert first.predict(x[:1]) == pytest.approx(before)
    assert first.predict(x[:1]).shape == (1,)
    shared = LinearRegression()
    assert cls(shared).fit(x, x[:, 0]).model is shared


def test_difference_regressor_needs_two_columns():
    with pytest.raises(ValueError, match="Found array with 0 feature"):
        GeneralizedDifferenceRegressor().fit(np.ones((5, 1)), np.ones(5))
