"""Point predictions and prediction intervals from bagged copies of base regressors."""

import warnings

import numpy as np
from sklearn.base import BaseEstimator, RegressorMixin
from sklearn.ensemble import BaggingRegressor
from sklearn.utils.validation import check_is_fitted

from tessan_ts_libs.utils.messages.messages import catalogue_error

warnings.filterwarnings("ignore", category=DeprecationWarning)
warnings.filterwarnings("ignore", category=FutureWarning)

_AGGREGATES = {"mean": np.mean, "median": np.median}


class PredictiveUncertaintyEstimator(BaseEstimator, RegressorMixin):
    """A Predictive Uncertainty regressor.

    Parameters
    ----------
    base_model : list of regressors
        One bagging ensemble is built around each; every member of every ensemble
        takes part in the aggregate and in the interval.
    n_estimators : int, default=30
        Members per bagging ensemble.
    aggr_type : {"median", "mean"}, default="median"
        How ``predict`` combines the member predictions of a sample.
    bootstrap : bool, default=True
        Whether the rows of each member are drawn with replacement.
    max_samples : int or float, default=1.0
        Rows drawn for each member: a count, or a share of the rows.
    n_jobs : int or None, default=None
        joblib workers of each bagging ensemble's fit.
    random_state : int or None, default=0
        Seed of the row draws.

    Attributes
    ----------
    bagging_models : list of BaggingRegressor
        One per element of ``base_model``, rebuilt from the parameters at every ``fit``.
    """

    def __init__(
        self,
        base_model,
        n_estimators=30,
        aggr_type="median",
        bootstrap=True,
        max_samples=1.0,
        n_jobs=None,
        random_state=0,
    ):
        self.base_model = base_model
        self.n_estimators = n_estimators
        self.aggr_type = aggr_type
        self.bootstrap = bootstrap
        self.max_samples = max_samples
        self.n_jobs = n_jobs
        self.random_state = random_state
        self.bagging_models = self._new_bagging_models()

    def _new_bagging_models(self):
        return [
            BaggingRegressor(
                estimator=model,
                n_estimators=self.n_estimators,
                max_samples=self.max_samples,
                max_features=1.0,
                bootstrap=self.bootstrap,
                bootstrap_features=False,
                n_jobs=self.n_jobs,
                random_state=self.random_state,
            )
            for model in self.base_model
        ]

    def fit(self, X, y):
        if len(self.base_model) == 0:
            raise ValueError("base_model=[] must hold at least one regressor")
        # Rebuilt so that parameters changed since construction take effect.
        self.bagging_models = self._new_bagging_models()
        for model in self.bagging_models:
            model.fit(X, y)
        return self

    def _member_predictions(self, X):
        """Every member's prediction, one per row of the first axis: (members, rows[, outputs])."""
        predictions = []
        for model in self.bagging_models:
            check_is_fitted(model)
            for member in model.estimators_:
                prediction = member.predict(X)
                if prediction.ndim > 1 and prediction.shape[1] == 1:
                    prediction = prediction.reshape(-1)
                predictions.append(prediction)
        return np.array(predictions)

    def _get_result_summary(self, tmp_result):
        aggregate = _AGGREGATES.get(self.aggr_type) if isinstance(self.aggr_type, str) else None
        if aggregate is None:
            raise catalogue_error(Exception, "TESSANTSLIBS0054E", self.aggr_type)
        return aggregate(tmp_result, axis=0)

    def predict(self, X):
        return self._get_result_summary(self._member_predictions(X))

    def predict_interval(self, X, percentile=95):
        """Bounds of the central ``percentile`` % of the member predictions.

        Shape (rows, 2) for one output, (outputs, rows, 2) for several; the last axis
        holds the lower and the upper bound.
        """
        members = self._member_predictions(X)
        tail = (100 - percentile) / 2.0
        lower = np.percentile(members, tail, axis=0)
        upper = np.percentile(members, 100 - tail, axis=0)
        return np.array([lower, upper]).transpose()
