"""The auto-ensemble presets: a windowing transformer and an automatic ensemble regressor, built from settings."""

from tessan_ts_libs.ombrel.estimators.regression.chorvalis import check_ensemble_leaders
from tessan_ts_libs.ombrel.estimators.time_series.models._windowed_estimator import OMBRELTimeSeriesEstimator
from tessan_ts_libs.ombrel.estimators.utils.tidelane import get_optimized_n_jobs, prepare_regressor
from tessan_ts_libs.ombrel.transformers.preprocessing.lumbrix import DifferenceFlatten, Flatten, LocalizedFlatten
from tessan_ts_libs.utils.messages.messages import catalogue_error


def _auto_ensemble_step(preset, no_outputs, total_execution_time, execution_time_per_pipeline):
    """The ("AutoEnsemble", EnsembleRegressor) step built from a preset's stored settings."""
    # the presets build their steps here, so a leader count they cannot serve is refused here too
    check_ensemble_leaders(preset.n_leaders_for_ensemble, preset.n_estimators_for_pred_interval)
    return prepare_regressor(
        dag_granularity=preset.dag_granularity,
        total_execution_time=total_execution_time,
        execution_time_per_pipeline=execution_time_per_pipeline,
        r_type="AutoEnsemble",
        execution_platform=preset.execution_platform,
        n_leaders_for_ensemble=preset.n_leaders_for_ensemble,
        n_estimators_for_pred_interval=preset.n_estimators_for_pred_interval,
        max_samples_for_pred_interval=preset.max_samples_for_pred_interval,
        ensemble_type=preset.ensemble_type,
        n_jobs=get_optimized_n_jobs(n_jobs=preset.n_jobs, no_outputs=no_outputs),
    )


def _store_settings(preset, **settings):
    # stored as given, so that get_params and clone see the constructor's arguments
    for name, value in settings.items():
        setattr(preset, name, value)


_PRESET_DOC = """{summary}

    Builds the steps [("{step}", {step}), ("AutoEnsemble", EnsembleRegressor)] from plain
    settings: the windowing transformer over ``feature_columns``, ``target_columns``,
    ``lookback_win`` and ``pred_win``, and an automatic voting or stacked ensemble of
    ``n_leaders_for_ensemble`` leading regressors, each bagged ``n_estimators_for_pred_interval``
    times for the prediction intervals. ``n_jobs`` (-1: the processor count minus one) is the
    job count of the regressor and of the recursive multi-step sliding-window prediction.
    Everything else is the behaviour of ``OMBRELTimeSeriesEstimator``.
    """


# The settings a preset stores as given and builds its ensemble step from; the rest of its
# arguments go to the windowed estimator.
_ENSEMBLE_SETTINGS = (
    "dag_granularity",
    "execution_platform",
    "execution_time_per_pipeline",
    "total_execution_time",
    "n_leaders_for_ensemble",
    "n_estimators_for_pred_interval",
    "max_samples_for_pred_interval",
    "ensemble_type",
    "store_lookback_history",
    "n_jobs",
)


class _AutoEnsembler(OMBRELTimeSeriesEstimator):
    """What the presets share; each names its windowing transformer class in ``_window_class``.

    ``get_params`` reads the signature of ``__init__``, so a preset with other arguments keeps its
    own ``__init__`` and hands them to ``_set_up`` the same way.
    """

    _window_class = None

    def __init__(
        self,
        feature_columns,
        target_columns,
        lookback_win,
        pred_win,
        time_column=-1,
        init_time_optimization=False,
        data_transformation_scheme=None,
        total_execution_time=2,
        execution_time_per_pipeline=1,
        dag_granularity="default",
        execution_platform="spark_node_random_search",
        n_leaders_for_ensemble=5,
        n_estimators_for_pred_interval=30,
        max_samples_for_pred_interval=1.0,
        multistep_prediction_strategy=None,
        multistep_prediction_win=1,
        ensemble_type="voting",
        multivariate_column_encoding=False,
        store_lookback_history=False,
        n_jobs=-1,
        **kwarg,
    ):
        self._set_up(locals())

    def _set_up(self, arguments):
        """Stores the settings, builds the two steps and initialises the windowed estimator.

        ``arguments`` holds the constructor's arguments by name (``locals()`` on entry), extra keywords under "kwarg".
        """
        arguments = {name: value for name, value in arguments.items() if name != "self"}
        extra = arguments.pop("kwarg")
        settings = {name: arguments.pop(name) for name in _ENSEMBLE_SETTINGS}
        _store_settings(self, **settings)
        features, targets = arguments["feature_columns"], arguments["target_columns"]
        pred_win = arguments["pred_win"]
        self._check_columns(features, targets)
        window = self._window_class(
            feature_col_index=features,
            target_col_index=targets,
            lookback_win=arguments["lookback_win"],
            pred_win=pred_win,
        )
        steps = [
            (self._window_class.__name__, window),
            _auto_ensemble_step(self, *self._search_budget(len(targets), pred_win)),
        ]
        super().__init__(steps=steps, store_lookback_history=settings["store_lookback_history"], **arguments, **extra)

    def _check_columns(self, feature_columns, target_columns):
        """Refuses columns the windowing transformer cannot serve; any will do unless a preset says otherwise."""

    def _search_budget(self, n_targets, pred_win):
        """(outputs, total search time, time per pipeline) of the ensemble search."""
        return pred_win, self.total_execution_time, self.execution_time_per_pipeline

    def set_params(self, attr="steps", **params):
        return super().set_params(**params)

    def name(self):
        return self._window_class.__name__ + "AutoEnsembler"


class FlattenAutoEnsembler(_AutoEnsembler):
    __doc__ = _PRESET_DOC.format(summary="One flattened row of all feature columns per window.", step="Flatten")

    _window_class = Flatten

    def __init__(
        self,
        feature_columns,
        target_columns,
        lookback_win,
        pred_win,
        time_column=-1,
        init_time_optimization=False,
        data_transformation_scheme=None,
        total_execution_time=2,
        execution_time_per_pipeline=1,
        dag_granularity="default",
        execution_platform="spark_node_random_search",
        n_leaders_for_ensemble=5,
        n_estimators_for_pred_interval=30,
        max_samples_for_pred_interval=1.0,
        multistep_prediction_strategy=None,
        multistep_prediction_win=1,
        ensemble_type="voting",
        store_lookback_history=False,
        n_jobs=-1,
        **kwarg,
    ):
        self._set_up(locals())

    def _search_budget(self, n_targets, pred_win):
        # many outputs over a long horizon get twice the search time
        doubling = 2 if n_targets > 19 and pred_win >= 100 else 1
        return (n_targets * pred_win, self.total_execution_time * doubling, self.execution_time_per_pipeline * doubling)


class DifferenceFlattenAutoEnsembler(_AutoEnsembler):
    __doc__ = _PRESET_DOC.format(
        summary="One row of first differences per window and column; the targets must be the features.",
        step="DifferenceFlatten",
    )

    _window_class = DifferenceFlatten

    def _check_columns(self, feature_columns, target_columns):
        if len(feature_columns) != len(target_columns) or set(feature_columns) != set(target_columns):
            raise catalogue_error(Exception, "TESSANTSLIBS0035E")


class LocalizedFlattenAutoEnsembler(_AutoEnsembler):
    __doc__ = _PRESET_DOC.format(
        summary="One row of raw values per window and column; the targets must be the features.",
        step="LocalizedFlatten",
    )

    _window_class = LocalizedFlatten
