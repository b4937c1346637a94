"""The clustering model: an engine model's centroids, scores and quality measures."""

import abc
from typing import TYPE_CHECKING

from tessan_ts_libs.deps.chronel.data_structures.observations.Maravell import Maravell

if TYPE_CHECKING:
    from tessan_ts_libs.deps.chronel import _engine


class Glomerin(metaclass=abc.ABCMeta):
    def __init__(self, tsc, j_model):
        self._tsc = tsc
        self._j_model: _engine.KShapeModel = j_model
        centroids = {}
        count = 0
        for j_centroid in self._j_model.centroids():
            centroids[str(count)] = Maravell(self._tsc, j_centroid)
            count += 1
        self._centroids = centroids

    def score(self, observations, with_silhouette=False):
        """The distance of the observations to each centroid; with ``with_silhouette`` True,
        also the silhouette of the two nearest."""
        if with_silhouette is True:
            j_pair = self._j_model.scoreWithSilhouette(observations._j_observations)
            return j_pair.left(), j_pair.right()
        return self._j_model.score(observations._j_observations)

    @property
    def intra_cluster_distances(self):
        return self._j_model.intraClusterDistances()

    @property
    def inter_cluster_distances(self):
        return self._j_model.interClusterDistances()

    @property
    def centroids(self):
        return self._centroids

    @property
    def silhouette_coefficients(self):
        return self._j_model.silhouetteCoefficients()

    @property
    def sum_squares(self):
        return self._j_model.sumSquares()

    @abc.abstractmethod
    def save(self, path):
        pass
