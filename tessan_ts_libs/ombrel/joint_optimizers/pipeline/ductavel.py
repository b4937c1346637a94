"""The pipeline of a pipeline search, read through the graph it holds."""

# Only BaseEstimator is used; the other imports are part of what loading this module needs.
import collections  # noqa: F401
import copy  # noqa: F401
import logging
import multiprocessing  # noqa: F401
import warnings  # noqa: F401

import numpy as np  # noqa: F401
from sklearn.base import BaseEstimator
from sklearn.pipeline import Pipeline  # noqa: F401

LOGGER = logging.getLogger(__name__)


class OMBRELPipeline(BaseEstimator, object):
    """A pipeline in the manner of scikit-learn's and Spark ML's pipelines.

    Like them it assembles steps that are cross-validated together with different
    parameters. Beyond them, each step may offer several techniques: every
    combination of the options of one step with those of the other steps is a
    path, the paths are run for model selection, and the best parameters of the
    techniques of each path are chosen through OMBRELParamGrid.
    """

    SOURCE_NODE_LABEL = "Start"

    def __init__(self):
        pass

    @property
    def paths(self):
        return self._ombrelgraph.paths

    @property
    def ombrelgraph(self):
        return self._ombrelgraph

    @property
    def stages(self):
        return self._ombrelgraph.stages
