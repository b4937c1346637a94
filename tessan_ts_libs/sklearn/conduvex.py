"""The pipeline class in which fitted forecasting pipelines are delivered."""

from sklearn.pipeline import Pipeline


class TessanTSPipeline(Pipeline):
    """A scikit-learn pipeline whose ``predict`` may forecast without new data.

    Keyword arguments of ``predict`` (such as ``prediction_type``) reach the
    final forecaster unchanged.
    """

    def __init__(self, steps, **kwargs):
        super().__init__(steps, **kwargs)

    def predict(self, X=None, **predict_params):
        return super().predict(X, **predict_params)

    def name(self):
        return "TessanTSPipeline"
