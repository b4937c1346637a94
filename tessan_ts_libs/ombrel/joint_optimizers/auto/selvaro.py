"""Automatic regression: the estimator it holds, and voting and stacked ensembles of leaders."""

from sklearn.exceptions import NotFittedError
from sklearn.linear_model import LinearRegression
from sklearn.pipeline import make_pipeline

from tessan_ts_libs.ombrel.estimators.regression.doubtrel import PredictiveUncertaintyEstimator
from tessan_ts_libs.ombrel.joint_optimizers.auto._leaders import leaders
from tessan_ts_libs.ombrel.joint_optimizers.auto.fundamor import OMBRELAutoPipeline
from tessan_ts_libs.utils.messages.messages import Messages, catalogue_error  # noqa: F401


def _ensemble_or_raise(ensemble, message_id):
    if ensemble is None:
        raise catalogue_error(NotFittedError, message_id)
    return ensemble


class AutoRegression(OMBRELAutoPipeline):
    """Automatic regressor.

    ``fit`` and ``predict`` refit and use the held ``best_estimator_so_far``; the
    ensemble operations build, fit and query bagged ensembles of the leading
    regressors, with prediction intervals from their members.
    """

    def __init__(
        self,
        level="Early",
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
        execution_round=1,
        **kwarg,
    ):
        super().__init__(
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
            bayesian_paramgrid=None,
            mivrak_paramgrid=None,
            param_grid=param_grid,
            execution_round=execution_round,
            **kwarg,
        )
        self.stacked_ensemble_estimator = None
        self.voting_ensemble_estimator = None

    def _initialize_default_stages(self):
        return self.stages

    def fit(self, X, y):
        super().fit(X, y)
        return self

    def predict(self, X):
        return super().predict(X)

    def get_leaders(self, num_leader):
        """``num_leader`` new, unfitted, seeded multi-output regressors, the lightest first."""
        return leaders(num_leader)

    def fit_stacked_ensemble(
        self,
        X,
        y,
        num_leader=5,
        n_estimators=30,
        aggr_type="median",
        bootstrap=True,
        max_samples=1.0,
        meta_regressor_for_stack=LinearRegression(),
    ):
        regressors = self.get_leaders(num_leader)
        from mlxtend.regressor import StackingRegressor

        # multi_output lets the stack learn several targets at once, as the leaders do.
        stack = StackingRegressor(regressors=regressors, meta_regressor=meta_regressor_for_stack, multi_output=True)
        ensemble = PredictiveUncertaintyEstimator(
            base_model=[make_pipeline(stack)],
            n_estimators=n_estimators,
            aggr_type=aggr_type,
            bootstrap=bootstrap,
            max_samples=max_samples,
        )
        self.stacked_ensemble_estimator = ensemble
        ensemble.fit(X, y)
        return self

    def predict_stacked_ensemble(self, X):
        return _ensemble_or_raise(self.stacked_ensemble_estimator, "TESSANTSLIBS0014E").predict(X)

    def fit_voting_ensemble(
        self, X, y, num_leader=5, n_estimators=30, aggr_type="median", bootstrap=True, max_samples=1.0
    ):
        ensemble = PredictiveUncertaintyEstimator(
            base_model=self.get_leaders(num_leader),
            n_estimators=n_estimators,
            aggr_type=aggr_type,
            bootstrap=bootstrap,
            max_samples=max_samples,
        )
        self.voting_ensemble_estimator = ensemble
        ensemble.fit(X, y)
        return self

    def predict_voting_ensemble(self, X):
        return _ensemble_or_raise(self.voting_ensemble_estimator, "TESSANTSLIBS0015E").predict(X)

    def predict_stacked_ensemble_interval(self, X, prediction_percentile=95):
        ensemble = _ensemble_or_raise(self.stacked_ensemble_estimator, "TESSANTSLIBS0014E")
        return ensemble.predict_interval(X, prediction_percentile)

    def predict_voting_ensemble_interval(self, X, prediction_percentile=95):
        ensemble = _ensemble_or_raise(self.voting_ensemble_estimator, "TESSANTSLIBS0015E")
        return ensemble.predict_interval(X, prediction_percentile)
