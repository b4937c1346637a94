"""A regressor that learns targets of one column or of several, one model per column."""

import numpy as np
from sklearn.base import BaseEstimator, clone
from sklearn.multioutput import MultiOutputRegressor
from sklearn.utils.validation import check_is_fitted


class TessanWindowedWrappedRegressor(BaseEstimator):
    """Fits ``regressor`` on one target column, or one copy of it per column through
    ``MultiOutputRegressor`` when the targets have several.

    X and y reach the model as they come. The fitted model is a clone, so the ``regressor``
    given here stays unfitted and can be shared.

    Parameters
    ----------
    regressor : scikit-learn regressor
    n_jobs : int or None, default=None
        Jobs of ``MultiOutputRegressor``.
    """

    def __init__(self, regressor=None, n_jobs=None):
        self.regressor = regressor
        self.n_jobs = n_jobs

    def __repr__(self, N_CHAR_MAX=700):
        return f"{type(self).__name__}({type(self.regressor).__name__})"

    def fit(self, X, y):
        if self.regressor is None:
            raise ValueError("regressor is None: give the scikit-learn regressor to fit")
        targets = y if hasattr(y, "ndim") else np.asarray(y)
        if targets.ndim > 1 and targets.shape[1] > 1:
            model = MultiOutputRegressor(estimator=self.regressor, n_jobs=self.n_jobs)
        else:
            model = clone(self.regressor)
        model.fit(X, targets)
        self.regressor_ = model
        return self

    @property
    def get_estimators(self):
        fitted = getattr(self, "regressor_", None)
        if hasattr(fitted, "estimators_"):
            return fitted.estimators_
        return [fitted if fitted is not None else getattr(self, "regressor", None)]

    def predict(self, X):
        check_is_fitted(self, "regressor_")
        return self.regressor_.predict(X)
