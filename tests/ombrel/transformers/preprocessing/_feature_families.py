"""The windowing transformers that compute a fixed family of features per window."""

from tessan_ts_libs.ombrel.transformers.preprocessing import lumbrix

FEATURE_FAMILIES = [
    lumbrix.WaveletFeatures,
    lumbrix.FFTFeatures,
    lumbrix.SummaryStatistics,
    lumbrix.AdvancedSummaryStatistics,
    lumbrix.HigherOrderStatistics,
    lumbrix.TimeSeriesFeatureUnion,
]
