"""Base classes of the toolkit's transformers.

``DataTransformer`` gives its subclasses the scikit-learn parameter protocol (``get_params``,
``set_params``, hence ``clone``) from the names of their constructor arguments, and a
``fit_transform`` that is exactly ``fit`` followed by ``transform``. ``TargetTransformer`` marks
the transformers whose ``inverse_transform`` turns predictions made on their targets back.
"""

from sklearn.base import BaseEstimator


class DataTransformer(BaseEstimator):
    """Base of the toolkit's transformers; subclasses define ``fit`` and ``transform``."""

    def fit_transform(self, X, y=None):
        """Fits on ``X`` (and ``y``) and transforms ``X`` with the object that ``fit`` returns."""
        return self.fit(X, y).transform(X)


class TargetTransformer:
    """Marker of the transformers that change the targets and can undo it.

    A pipeline whose first step is a ``TargetTransformer`` hands its predictions to that step's
    ``inverse_transform``.
    """
