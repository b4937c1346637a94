"""Segmentation transforms of the engine."""

from typing import TYPE_CHECKING

if TYPE_CHECKING:
    from tessan_ts_libs.deps.chronel import _engine


class Factory(object):
    """Makes the engine's segmentation transforms: each gives a series with one observation per
    segment, at its first tick, whose value is the segment."""

    def __init__(self, jvm):
        self._jvm: _engine.JvmView = jvm

    def _segmentation(self) -> "type[_engine.SegmentationTransformers]":
        return self._jvm.com.qelmar.dovrane.tidelane.transforms.transformers.segmentation.SegmentationTransformers

    def static_threshold(self, threshold):
        """A new segment wherever the values cross ``threshold``."""
        return self._segmentation().staticThreshold(threshold)

    def dynamic_threshold(self, alpha, factor, threshold):
        """A new segment wherever a value leaves the smoothed baseline by more than ``factor``
        smoothed deviations plus ``threshold`` (smoothing ``alpha`` in (0, 1])."""
        return self._segmentation().dynamicThreshold(alpha, factor, threshold)

    def regression(self, max_error, skip, use_relative=False):
        """Piecewise-linear segments whose line stays within ``max_error``, grown ``skip``
        points at a time."""
        return self._segmentation().regression(max_error, skip, use_relative)

    def statistical_changepoint(self, min_segment_size=2, threshold=2.0):
        """Binary segmentation at changes in mean."""
        return self._segmentation().statisticalChangePoint(min_segment_size, threshold)

    def cusum(self, threshold):
        """Two-sided CUSUM around the running mean of the current segment."""
        return self._segmentation().cusum(threshold)
