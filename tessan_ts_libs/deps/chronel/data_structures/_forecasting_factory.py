"""The context's ``forecasters`` factory: engine forecasting models and season selectors."""

from typing import TYPE_CHECKING

if TYPE_CHECKING:
    from tessan_ts_libs.deps.chronel import _engine
    from tessan_ts_libs.deps.chronel.data_structures.context import TSContext


# The engine classes it calls are bound in engine/gateway/bind_forecasting.cc: by
# bind_algorithms, bind_models and bind_season_selector.
class ForecasterFactory:
    """Builds ``Vosterin`` models and ``Hiemvald`` selectors through the engine."""

    def __init__(self, tsc):
        self._tsc: TSContext = tsc

    def _algorithms(self) -> "type[_engine.Algorithms]":
        return self._tsc._jvm.com.qelmar.dovrane.time_series.forecasting.algorithms.Algorithms

    def _model(self, algorithm):
        from tessan_ts_libs.deps.chronel.data_structures.forecasting.Vosterin import Vosterin

        return Vosterin(self._tsc._jvm, algorithm)

    def load(self, path):
        from tessan_ts_libs.deps.chronel.data_structures.forecasting.Vosterin import Vosterin

        connector = self._tsc._jvm.com.qelmar.dovrane.time_series.transforms.forecastors.PythonConnector
        return Vosterin(self._tsc._jvm, None, connector.loadVosterin(path))

    def bats(self, training_sample_size, box_cox_transform):
        return self._model(self._algorithms().bats(training_sample_size, box_cox_transform))

    def hws(self, **kwargs):
        return self._model(self._algorithms().holtWinters(kwargs))

    def arima(
        self,
        error_horizon_length,
        use_full_error_history,
        force_model,
        min_training_data,
        p_min,
        p_max,
        d,
        q_min,
        q_max,
    ):
        return self._model(
            self._algorithms().arima(
                error_horizon_length,
                use_full_error_history,
                force_model,
                min_training_data,
                p_min,
                p_max,
                d,
                q_min,
                q_max,
            )
        )

    def arma(self, min_training_data, p_min, p_max, q_min, q_max):
        return self._model(self._algorithms().arma(min_training_data, p_min, p_max, q_min, q_max))

    def auto(self, min_training_data, error_history_length):
        return self._model(self._algorithms().auto(min_training_data, error_history_length))

    def season_selector(self, sub_season_percent_delta, max_season_length):
        from tessan_ts_libs.deps.chronel.data_structures.forecasting.Hiemvald import Hiemvald

        selector = self._tsc._jvm.com.qelmar.dovrane.time_series.forecasting.season.SeasonSelector
        return Hiemvald(self._tsc, selector(sub_season_percent_delta, max_season_length))
