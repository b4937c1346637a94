"""The windowing transformers that compute a fixed family of features per window."""

from tessan_ts_libs.ombrel.transformers.preprocessing.lumbrix import (
    AdvancedSummaryStatistics,
    FFTFeatures,
    HigherOrderStatistics,
    SummaryStatistics,
    TimeSeriesFeatureUnion,
    WaveletFeatures,
)

FEATURE_FAMILIES = [
    WaveletFeatures,
    FFTFeatures,
    SummaryStatistics,
    AdvancedSummaryStatistics,
    HigherOrderStatistics,
    TimeSeriesFeatureUnion,
]
