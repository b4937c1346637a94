"""The ensemble regressor: one object for predictions and prediction intervals."""

from sklearn.base import BaseEstimator, RegressorMixin

from tessan_ts_libs.ombrel.joint_optimizers.auto._leaders import check_leader_count
from tessan_ts_libs.ombrel.joint_optimizers.auto.selvaro import AutoRegression
from tessan_ts_libs.utils.messages.messages import Messages, catalogue_error  # noqa: F401


def check_ensemble_leaders(n_leaders_for_ensemble, n_estimators_for_pred_interval):
    """Refuses, under the ensemble's own setting name, a leader count that no ensemble can be built of.

    Single-model mode (both counts 1) builds no leaders, so its count is left as it is.
    """
    if not (n_leaders_for_ensemble == 1 and n_estimators_for_pred_interval == 1):
        check_leader_count(n_leaders_for_ensemble, "n_leaders_for_ensemble")


class OMBRELEnsemble:
    """Marks the toolkit's ensemble regressors."""


class EnsembleRegressor(BaseEstimator, RegressorMixin, OMBRELEnsemble):
    """Automatic regression with a well-tested "Bottom-Up" heuristic, whose model stages were
    set up beforehand from benchmark results.

    The search settings (``level`` to ``param_grid``) go to the owned ``AutoRegression``,
    ``selvaro``, and are not kept here. With one leader and one estimator the held
    estimator of ``selvaro`` does the work (the leading regressor of the ensembles' ranking
    when none is held yet) and there are no intervals; otherwise a voting (``ensemble_type``
    "voting") or stacked ensemble of leaders, whose bagged members also give the
    prediction intervals of ``predict_proba``.
    """

    def __init__(
        self,
        level="default",
        save_prefix="selvaro_output_",
        execution_platform="spark_node_random_search",
        cv=5,
        scoring=None,
        stages=None,
        execution_time_per_pipeline=2,
        num_options_per_pipeline_for_random_search=10,
        num_option_per_pipeline_for_intelligent_search=30,
        total_execution_time=10,
        param_grid=None,
        n_estimators_for_pred_interval=30,
        bootstrap_for_pred_interval=True,
        prediction_percentile=95,
        aggr_type_for_pred_interval="median",
        n_leaders_for_ensemble=5,
        max_samples_for_pred_interval=1.0,
        ensemble_type="voting",
        **kwarg,
    ):
        self.selvaro = AutoRegression(
            level=level,
            save_prefix=save_prefix,
            execution_platform=execution_platform,
            cv=cv,
            scoring=scoring,
            stages=stages,
            execution_time_per_pipeline=execution_time_per_pipeline,
            num_options_per_pipeline_for_random_search=num_options_per_pipeline_for_random_search,
            num_option_per_pipeline_for_intelligent_search=num_option_per_pipeline_for_intelligent_search,
            total_execution_time=total_execution_time,
            param_grid=param_grid,
        )
        self.n_leaders_for_ensemble = n_leaders_for_ensemble
        self.prediction_percentile = prediction_percentile
        self.aggr_type_for_pred_interval = aggr_type_for_pred_interval
        self.n_estimators_for_pred_interval = n_estimators_for_pred_interval
        self.bootstrap_for_pred_interval = bootstrap_for_pred_interval
        self.max_samples_for_pred_interval = max_samples_for_pred_interval
        self.ensemble_type = ensemble_type
        if "selvaro" in kwarg:
            self.selvaro = kwarg["selvaro"]

    def _single_model(self):
        return self.n_leaders_for_ensemble == 1 and self.n_estimators_for_pred_interval == 1

    def _voting(self):
        return self.ensemble_type == "voting"

    def _max_samples(self, X):
        """Rows drawn for each bagged member: a count larger than X falls back to every row."""
        setting = self.max_samples_for_pred_interval
        if isinstance(setting, int):
            return setting if setting <= X.shape[0] else 1.0
        return setting

    def fit(self, X, y):
        if self._single_model():
            if self.selvaro.best_estimator_so_far is None:
                # Nothing chosen yet: the ensembles' own ranking of leaders picks the one model.
                self.selvaro.best_estimator_so_far = self.selvaro.get_leaders(1)[0]
            self.selvaro.fit(X, y)
            return self
        check_ensemble_leaders(self.n_leaders_for_ensemble, self.n_estimators_for_pred_interval)
        fit_ensemble = self.selvaro.fit_voting_ensemble if self._voting() else self.selvaro.fit_stacked_ensemble
        fit_ensemble(
            X,
            y,
            self.n_leaders_for_ensemble,
            n_estimators=self.n_estimators_for_pred_interval,
            aggr_type=self.aggr_type_for_pred_interval,
            bootstrap=self.bootstrap_for_pred_interval,
            max_samples=self._max_samples(X),
        )
        return self

    def predict(self, X):
        if self._single_model():
            return self.selvaro.predict(X)
        if self._voting():
            return self.selvaro.predict_voting_ensemble(X)
        return self.selvaro.predict_stacked_ensemble(X)

    def predict_proba(self, X):
        """Prediction probability

        Answers prediction intervals: (rows, 2) lower and upper bounds, or
        (outputs, rows, 2) for several outputs. The bounds are the percentiles
        (100 - ``prediction_percentile``) / 2 and 100 minus that (2.5 and 97.5 by
        default) of the ensemble members' predictions: they measure how much the
        members disagree, not the forecast error, and may cover far fewer outcomes
        than ``prediction_percentile`` says.
        """
        if self._single_model():
            raise catalogue_error(Exception, "TESSANTSLIBS0052E")
        if self._voting():
            return self.selvaro.predict_voting_ensemble_interval(X, prediction_percentile=self.prediction_percentile)
        return self.selvaro.predict_stacked_ensemble_interval(X, prediction_percentile=self.prediction_percentile)

    def get_params(self, deep=True):
        # The search settings live in selvaro, so they are reported as None.
        params = {}
        for name in self._get_param_names():
            value = getattr(self, name, None)
            params[name] = value
            if deep and hasattr(value, "get_params") and not isinstance(value, type):
                params.update((f"{name}__{key}", sub) for key, sub in value.get_params().items())
        params["selvaro"] = self.selvaro
        return params
