import numpy as np
import pytest
from sklearn.base import BaseEstimator, RegressorMixin
from sklearn.ensemble import RandomForestRegressor
from sklearn.exceptions import NotFittedError
from sklearn.linear_model import LinearRegression
from sklearn.multioutput import MultiOutputRegressor

from tessan_ts_libs.sklearn.envelora import TessanWindowedWrappedRegressor

X = np.random.default_rng(0).normal(size=(30, 4))
Y = X @ np.array([[1.0, 0.0, 2.0], [0.5, -1.0, 0.0], [0.0, 3.0, 1.0], [2.0, 0.0, -0.5]]) + 1.0


class _TargetShapeRecorder(RegressorMixin, BaseEstimator):
    def fit(self, X, y):
        self.target_shape_ = np.shape(y)
        return self

    def predict(self, X):
        return np.zeros(len(X))


@pytest.mark.parametrize("y", [Y[:, 0], Y[:, :1]], ids=["one-dimensional", "one-column"])
def test_one_target_column_fits_one_model_on_the_targets_as_given(y):
    recorder = _TargetShapeRecorder()
    wrapped = TessanWindowedWrappedRegressor(recorder, n_jobs=2).fit(X, y)
    assert type(wrapped.regressor_) is _TargetShapeRecorder and wrapped.regressor_.target_shape_ == y.shape
    assert wrapped.get_estimators == [wrapped.regressor_]


def test_several_target_columns_fit_one_model_per_column():
    # One job (not the default None) shows the setting is handed on without starting worker processes.
    wrapped = TessanWindowedWrappedRegressor(LinearRegression(), n_jobs=1).fit(X, Y)
    assert isinstance(wrapped.regressor_, MultiOutputRegressor)
    assert wrapped.regressor_.estimator is wrapped.regressor and wrapped.regressor_.n_jobs == 1
    assert len(wrapped.get_estimators) == 3
    for column, model in enumerate(wrapped.get_estimators):
        reference = LinearRegression().fit(X, Y[:, column])
        np.testing.assert_allclose(model.coef_, reference.coef_, rtol=1e-10)
    np.testing.assert_allclose(wrapped.predict(X[:5]), Y[:5], rtol=1e-10)


def test_a_forest_on_one_column_gives_its_trees():
    wrapped = TessanWindowedWrappedRegressor(RandomForestRegressor(n_estimators=4, random_state=0)).fit(X, Y[:, 1])
    assert wrapped.get_estimators is wrapped.regressor_.estimators_ and len(wrapped.get_estimators) == 4


def test_a_refit_on_one_column_drops_the_per_column_models():
    wrapped = TessanWindowedWrappedRegressor(LinearRegression()).fit(X, Y).fit(X, Y[:, 2])
    assert type(wrapped.regressor_) is LinearRegression
    assert wrapped.get_estimators == [wrapped.regressor_]


def test_wrappers_sharing_a_regressor_keep_their_own_fits():
    shared = LinearRegression()
    first = TessanWindowedWrappedRegressor(shared).fit(X, Y[:, 0])
    TessanWindowedWrappedRegressor(shared).fit(X, Y[:, 1])
    np.testing.assert_allclose(first.predict(X), Y[:, 0], rtol=1e-10)
    assert not hasattr(shared, "coef_")


def test_before_fit():
    regressor = LinearRegression()
    assert TessanWindowedWrappedRegressor(regressor).get_estimators == [regressor]
    assert TessanWindowedWrappedRegressor().get_estimators == [None]
    with pytest.raises(NotFittedError):
        TessanWindowedWrappedRegressor(regressor).predict(X)
    with pytest.raises(ValueError, match="regressor is None"):
        TessanWindowedWrappedRegressor().fit(X, Y)


@pytest.mark.parametrize(
    "regressor, text",
    [
        (None, "TessanWindowedWrappedRegressor(NoneType)"),
        (LinearRegression(), "TessanWindowedWrappedRegressor(LinearRegression)"),
    ],
)
def test_text_names_the_class_and_the_regressor_class(regressor, text):
    wrapped = TessanWindowedWrappedRegressor(regressor)
    assert repr(wrapped) == text
    if regressor is not None:
        assert repr(wrapped.fit(X, Y)) == text
