import numpy as np
import pytest
from sklearn.base import BaseEstimator, clone
from sklearn.preprocessing import StandardScaler

from tessan_ts_libs.ombrel.estimators.time_series.models.Tavimor import Tavimor
from tessan_ts_libs.sklearn.conduvex import TessanTSPipeline
from tessan_ts_libs.utils.score import Score


class RecordingForecaster(BaseEstimator):
    """Forecasts the mean of its history and records what ``predict`` received."""

    def fit(self, X, y=None):
        self.mean_ = float(np.mean(X))
        return self

    def predict(self, X=None, **kwargs):
        self.received_ = (X, kwargs)
        return np.full(3, self.mean_)


def test_predict_without_data_forecasts_after_the_history():
    pipe = TessanTSPipeline([("f", RecordingForecaster())]).fit(np.array([[1.0], [3.0]]))
    np.testing.assert_array_equal(pipe.predict(), [2.0, 2.0, 2.0])
    assert pipe[-1].received_ == (None, {})


def test_predict_passes_prediction_type_unchanged_through_transformers():
    X = np.array([[1.0], [2.0], [3.0]])
    pipe = TessanTSPipeline([("scale", StandardScaler()), ("f", RecordingForecaster())]).fit(X)
    pipe.predict(X, prediction_type="Sliding_Window")
    received_X, kwargs = pipe[-1].received_
    assert kwargs == {"prediction_type": "Sliding_Window"}
    np.testing.assert_allclose(received_X, StandardScaler().fit_transform(X))
    pipe.predict(X)
    assert pipe[-1].received_[1] == {}


def test_name_is_fixed_for_subclasses():
    class Sub(TessanTSPipeline):
        pass

    assert Sub([("f", RecordingForecaster())]).name() == "TessanTSPipeline"


def test_params_and_clone_see_steps_only():
    pipe = TessanTSPipeline([("f", RecordingForecaster())], memory=None, verbose=True)
    assert pipe.verbose is True
    assert list(pipe.get_params(deep=False)) == ["steps"]
    copy = clone(pipe)
    assert isinstance(copy, TessanTSPipeline) and copy.verbose is False


@pytest.mark.parametrize(
    "call",
    [
        pytest.param(lambda: TessanTSPipeline([("f", RecordingForecaster())], None), id="constructor"),
        pytest.param(
            lambda: TessanTSPipeline([("f", RecordingForecaster().fit([[1.0]]))]).predict(None, None), id="predict"
        ),
    ],
)
def test_extra_positional_arguments_are_rejected(call):
    with pytest.raises(TypeError):
        call()


def test_pipeline_of_a_tavimor_forecasts_and_reports_its_look_back():
    t = np.arange(80.0)
    history = (0.3 * t + np.sin(t)).reshape(-1, 1)
    pipe = TessanTSPipeline([("f", Tavimor(lookback_win=3, prediction_win=5))]).fit(history)
    np.testing.assert_allclose(pipe.predict(), Tavimor(lookback_win=3, prediction_win=5).fit(history).predict())
    assert pipe.predict().shape == (5,)
    assert Score.get_lookback_win(pipe) == 3
    assert Score.get_estimator(pipe) is pipe
