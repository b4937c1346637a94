"""A transformer that changes nothing: the empty choice of a pipeline-search stage."""

from sklearn.base import BaseEstimator, TransformerMixin


class NoOp(BaseEstimator, TransformerMixin):
    """Passes its input through unchanged.

    Lets one stage of a pipeline search offer a transform or nothing: to try a
    random forest on PCA components and on the raw inputs, the stages are
    [[PCA(), NoOp()], [RandomForestRegressor()]].
    """

    def __init__(self):
        pass

    def fit(self, *args):
        """No operation fit"""
        return self

    def transform(self, X, *args):
        """No operation transform"""
        return X
