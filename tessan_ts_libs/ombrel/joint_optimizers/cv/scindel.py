"""A hold-out splitter for time series: the leading rows train, the trailing rows test."""

import logging

import numpy as np
from sklearn.model_selection._split import _BaseKFold
from sklearn.utils import indexable
from sklearn.utils.validation import _num_samples

from tessan_ts_libs.utils._validation import check_int_at_least
from tessan_ts_libs.utils.messages.messages import catalogue_error, catalogue_message

LOGGER = logging.getLogger(__name__)


class TimeSeriesTrainTestSplit(_BaseKFold):
    """Splits a time series into a training and a testing part.

    Parameters
    ----------
    n_test_size : int, default=10
        Number of data points taken from the end of the series as test data.
    n_splits : int, default=1
        What ``get_n_splits`` answers; ``split`` always yields one pair.
    overlap_len : int, default=0
        Rows before the test part that it also holds (the last rows of the training
        part); it never reaches back before row 0.
    """

    def __init__(self, n_test_size=10, n_splits=1, overlap_len=0):
        self.n_splits = n_splits
        self.n_test_size = n_test_size
        self.overlap_len = overlap_len

    def split(self, X, y=None, groups=None):
        X, y, groups = indexable(X, y, groups)
        n_samples = _num_samples(X)
        check_int_at_least(self.n_test_size, "n_test_size", 0)
        check_int_at_least(self.overlap_len, "overlap_len", 0)
        if self.n_test_size > n_samples:
            raise catalogue_error(ValueError, "TESSANTSLIBS0018E", self.n_test_size, n_samples)
        if n_samples - self.n_test_size < self.n_test_size:
            LOGGER.warning(catalogue_message("TESSANTSLIBS0001W"))
        indices = np.arange(n_samples)
        test_start = n_samples - self.n_test_size
        yield indices[:test_start], indices[max(test_start - self.overlap_len, 0) :]
