// kernels/src/window_feature_table.h
// The features the window batch computes, one row per feature in its family's list: the
// family, the enumerator, the name the registry (or pandas, for the pandas family) gives it,
// and how many values it adds per window column. Adding a feature is a row here and a case in
// its family's writer; the writers switch over their family's enum without a default, and the
// kernels build with -Werror=switch, so a row without its case does not compile.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "kernel_error.h"
#include "window_level_stats.h"

namespace tse_kernels {

// How many values a feature adds per window column of n rows.
enum class Width {
    // The usual case: a single number per window column, whatever the length of the window.
    One,
    // Used by the two rows mle_gaussian and mle_uniform, whose writer must fill two neighbouring
    // slots.
    Two,
    Rows,       // n
    Steps,      // n - 1, one per change
    Spectrum,   // n / 2 + 1, the bins of the real Fourier transform
    HaarBands,  // twelve per band of the full Haar decomposition
    Pieces,     // the piecewise aggregates (windows are never shorter than their count)
};

// The lists are macros so that one row gives both the enumerator and the table entry.
// clang-format off
#define TSE_SUMMARY_FEATURES(X) \
    X(Summary, Quantile25, "quantile_25", One) \
    X(Summary, Quantile75, "quantile_75", One) \
    X(Summary, QuantileRange, "quantile_range", One) \
    X(Summary, RateOfChange, "rate_of_change", One) \
    X(Summary, SumOfChange, "sum_of_change", One) \
    X(Summary, AbsoluteSumOfChanges, "absoluate_sum_of_change", One) \
    X(Summary, TrendSlope, "trend_slop", One) \
    X(Summary, AbsEnergy, "abs_energy", One) \
    X(Summary, MeanAbsChange, "mean_abs_change", One) \
    X(Summary, MeanChange, "mean_change", One) \
    X(Summary, MeanSecondDerivativeCentral, "mean_second_derivate_central", One) \
    X(Summary, CountAboveMean, "count_above_mean", One) \
    X(Summary, CountBelowMean, "count_below_mean", One) \
    X(Summary, LastLocationOfMaximum, "last_location_of_maximum", One) \
    X(Summary, LastLocationOfMinimum, "last_location_of_minimum", One) \
    X(Summary, FirstLocationOfMaximum, "first_location_of_maximum", One) \
    X(Summary, FirstLocationOfMinimum, "first_location_of_minimum", One) \
    X(Summary, CorrCoefficient, "corr_coefficient", One) \
    X(Summary, DeltaDiff, "delta_diff", One) \
    X(Summary, PastValue, "past_value", One) \
    X(Summary, Variance, "variance", One) \
    X(Summary, FftCoefficientReal, "fft_coefficient_real", Spectrum) \
    X(Summary, WaveletHaar, "wavelet_feature_haar", HaarBands) \
    X(Summary, Identity, "identity", Rows) \
    X(Summary, NormalisedCountAboveMean, "normalised_count_above_mean", One) \
    X(Summary, NormalisedCountBelowMean, "normalised_count_below_mean", One) \
    X(Summary, RatioBeyondRSigma, "ratio_beyond_r_sigma", One) \
    X(Summary, LargeStandardDeviation, "large_standard_deviation", One) \
    X(Summary, LongestStrikeBelowMean, "longest_strike_below_mean", One) \
    X(Summary, LongestStrikeAboveMean, "longest_strike_above_mean", One) \
    X(Summary, CountNan, "count_nan", One) \
    X(Summary, Cumsum, "cumsum", Rows) \
    X(Summary, Differencing, "differencing", Steps) \
    X(Summary, ZScore, "z_score", Rows) \
    X(Summary, FftCoefficientAbs, "fft_coefficient_abs", Spectrum) \
    X(Summary, MleGaussian, "mle_gaussian", Two) \
    X(Summary, MleUniform, "mle_uniform", Two)

// Each row here adds one value, including friedrich_coefficients and ar_coefficient, whose plural
// or general names might suggest more. The width in the row is what reserves the output space, so
// it has to change together with what the writer stores.
#define TSE_SERIAL_FEATURES(X) \
    X(Serial, AutoCorrelation, "auto_correlation", One) \
    X(Serial, AggAutoCorrelationVar, "agg_auto_correlation_var", One) \
    X(Serial, AggAutoCorrelationMedian, "agg_auto_correlation_median", One) \
    X(Serial, AggAutoCorrelationMean, "agg_auto_correlation_mean", One) \
    X(Serial, AggAutoCorrelationStd, "agg_auto_correlation_std", One) \
    X(Serial, PartialAutoCorrelation, "partial_auto_correlation", One) \
    X(Serial, C3, "c3", One) \
    X(Serial, TimeReversalAsymmetry, "time_reversal_asymmetry_statistic", One) \
    X(Serial, CidCe, "cid_ce", One) \
    X(Serial, SymmetryLooking, "symmetry_looking", One) \
    X(Serial, ApproximateEntropy, "approximate_entropy", One) \
    X(Serial, PermEntropy, "perm_entropy", One) \
    X(Serial, ArCoefficient, "ar_coefficient", One) \
    X(Serial, AdfTeststat, "augmented_dickey_fuller_teststat", One) \
    X(Serial, AdfPValue, "augmented_dickey_fuller_p_value", One) \
    X(Serial, AdfUsedLag, "augmented_dickey_fuller_used_lag", One) \
    X(Serial, FriedrichCoefficients, "friedrich_coefficients", One) \
    X(Serial, MaxLangevinFixedPoint, "max_langevin_fixed_point", One)

// These rows become the DistributionFeature members that write_distribution in
// window_distribution.h switches over. ratio_unique_value_number_to_tidelane_length and
// unique_prop are two names for one computation there.
#define TSE_DISTRIBUTION_FEATURES(X) \
    X(Distribution, FftAggregatedCentroid, "fft_aggregated_centroid", One) \
    X(Distribution, FftAggregatedVariance, "fft_aggregated_variance", One) \
    X(Distribution, FftAggregatedSkew, "fft_aggregated_skew", One) \
    X(Distribution, FftAggregatedKurtosis, "fft_aggregated_kurtosis", One) \
    X(Distribution, EnergyRatioByChunks, "energy_ratio_by_chunks", One) \
    X(Distribution, IndexMassQuantile, "index_mass_quantile", One) \
    X(Distribution, PercentageOfReoccurringDatapoints, "percentage_of_reoccurring_datapoints_to_all_datapoints", One) \
    X(Distribution, PercentageOfReoccurringValues, "percentage_of_reoccurring_values_to_all_values", One) \
    X(Distribution, SumOfReoccurringValues, "sum_of_reoccurring_values", One) \
    X(Distribution, SumOfReoccurringDataPoints, "sum_of_reoccurring_data_points", One) \
    X(Distribution, RatioUniqueValueNumber, "ratio_unique_value_number_to_tidelane_length", One) \
    X(Distribution, HasDuplicate, "has_duplicate", One) \
    X(Distribution, HasDuplicateMax, "has_duplicate_max", One) \
    X(Distribution, HasDuplicateMin, "has_duplicate_min", One) \
    X(Distribution, VarianceLargerThanStandardDeviation, "variance_larger_than_standard_deviation", One) \
    X(Distribution, ProportionValuesPositive, "proportion_values_positive", One) \
    X(Distribution, ProportionValuesZero, "proportion_values_zero", One) \
    X(Distribution, UniqueProp, "unique_prop", One) \
    X(Distribution, ProportionWithinStdMean, "proportion_within_std_mean", One) \
    X(Distribution, ProportionWithinStdMedian, "proportion_within_std_median", One) \
    X(Distribution, CoefficientVariation, "coefficient_variation", One)

// auto_covariance is the one row here that adds a value per window row; the others add one each. A
// plan holding it therefore grows with the window length.
#define TSE_SPREAD_FEATURES(X) \
    X(Spread, Amplitude, "amplitude", One) \
    X(Spread, RateOfCumulativeSum, "rate_of_cumulative_sum", One) \
    X(Spread, MeanVariance, "mean_variance", One) \
    X(Spread, AutocorLength, "autocor_length", One) \
    X(Spread, SmallKurtosis, "small_kurtosis", One) \
    X(Spread, MedianAbsDev, "median_abs_dev", One) \
    X(Spread, PairSlopeTrend, "pair_slope_trend", One) \
    X(Spread, MedianBufferRangePercentage, "median_buffer_range_percentage", One) \
    X(Spread, FluxPercentileRatioMid20, "flux_percentile_ratio_mid20", One) \
    X(Spread, FluxPercentileRatioMid35, "flux_percentile_ratio_mid35", One) \
    X(Spread, FluxPercentileRatioMid50, "flux_percentile_ratio_mid50", One) \
    X(Spread, FluxPercentileRatioMid65, "flux_percentile_ratio_mid65", One) \
    X(Spread, FluxPercentileRatioMid80, "flux_percentile_ratio_mid80", One) \
    X(Spread, PercentDifferenceFluxPercentile, "percent_difference_flux_percentile", One) \
    X(Spread, PercentAmplitude, "percent_amplitude", One) \
    X(Spread, AutoCovariance, "auto_covariance", Rows)

// The first macro argument must be the exact name of a Family member, because the table row builds
// both Family::Shape and ShapeFeature from it.
#define TSE_SHAPE_FEATURES(X) \
    X(Shape, AndersonDarling, "anderson_darling", One) \
    X(Shape, GSkew, "g_skew", One) \
    X(Shape, Burstiness, "burstiness", One) \
    X(Shape, ImprovedBurstiness, "improved_burstiness", One) \
    X(Shape, PearsonSkewness, "pearson_skewness", One) \
    X(Shape, BowleySkewness, "bowley_skewness", One) \
    X(Shape, HistogramMode, "histogram_mode", One) \
    X(Shape, Moments, "moments", One) \
    X(Shape, OutlierSegmentCount, "outlier_segment_count", One) \
    X(Shape, MeanOutlierTest, "mean_outlier_test", One) \
    X(Shape, StdOutlierTest, "std_outlier_test", One) \
    X(Shape, PLeft, "p_left", One) \
    X(Shape, MeanAbsDev, "mean_abs_dev", One) \
    X(Shape, TrimmedMean, "trimmed_mean", One)

// Three widths meet in this family. relative_differencing adds n values, unlike differencing in
// the summary family, which adds n - 1, so the two outputs do not line up by width.
#define TSE_LEVELS_FEATURES(X) \
    X(Levels, Quantize, "quantize", Rows) \
    X(Levels, BoxCox, "box_cox", Rows) \
    X(Levels, RelativeDifferencing, "relative_differencing", Rows) \
    X(Levels, Logit, "logit", Rows) \
    X(Levels, Anscombe, "ans_combe", Rows) \
    X(Levels, Fisher, "fisher", Rows) \
    X(Levels, DiscreteCosine, "discrete_cosine", Rows) \
    X(Levels, Lumpiness, "lumpiness", One) \
    X(Levels, Stability, "stability", One) \
    X(Levels, MedianCrossingPoints, "median_crossing_points", One) \
    X(Levels, MeanCrossingPoints, "mean_crossing_points", One) \
    X(Levels, FlatSpots, "flat_spots", One) \
    X(Levels, HighLowMu, "high_low_mu", One) \
    X(Levels, PiecewiseAggregateMean, "piecewise_aggregate_mean", Pieces) \
    X(Levels, PiecewiseAggregateMedian, "piecewise_aggregate_median", Pieces)

// Each row but the last must end in a backslash, or the list stops there. A // comment inside a
// list would swallow the rows after it, because the lines are joined before comments are removed.
#define TSE_COMPLEXITY_FEATURES(X) \
    X(Complexity, FftSpectralEntropy, "fft_spectral_entropy", One) \
    X(Complexity, WelchSpectralEntropy, "welch_spectral_entropy", One) \
    X(Complexity, SvdEntropy, "svd_entropy", One) \
    X(Complexity, PetrosianFd, "petrosian_fd", One) \
    X(Complexity, KatzFd, "katz_fd", One) \
    X(Complexity, SumLogValues, "sum_log_values", One) \
    X(Complexity, GeometricMean, "geometric_mean", One) \
    X(Complexity, ModeAbsChange, "mode_abs_change", One)

// Short enumerators such as Max or Count are possible because each family has its own scoped enum.
// The strings are matched only when a pandas name is looked up, so they need to be unique within
// this family alone.
#define TSE_PANDAS_FEATURES(X) \
    X(Pandas, Mean, "mean", One) \
    X(Pandas, Max, "max", One) \
    X(Pandas, Min, "min", One) \
    X(Pandas, Median, "median", One) \
    X(Pandas, Sum, "sum", One) \
    X(Pandas, Std, "std", One) \
    X(Pandas, Var, "var", One) \
    X(Pandas, Skew, "skew", One) \
    X(Pandas, Kurt, "kurt", One) \
    X(Pandas, Count, "count", One)
// clang-format on

enum class Family { Summary, Serial, Distribution, Spread, Shape, Levels, Complexity, Pandas };

// Keeps the enumerator and drops the other three arguments. The trailing comma separates the rows,
// and the one left after the last row is legal in an enum.
#define TSE_FEATURE_ENUMERATOR(family, id, name, width) id,
// The members count up from 0 in row order, so moving a row renumbers the family. kWindowFeatures
// is expanded from the same list and follows along.
enum class SummaryFeature { TSE_SUMMARY_FEATURES(TSE_FEATURE_ENUMERATOR) };
enum class SerialFeature { TSE_SERIAL_FEATURES(TSE_FEATURE_ENUMERATOR) };
enum class DistributionFeature { TSE_DISTRIBUTION_FEATURES(TSE_FEATURE_ENUMERATOR) };
enum class SpreadFeature { TSE_SPREAD_FEATURES(TSE_FEATURE_ENUMERATOR) };
enum class ShapeFeature { TSE_SHAPE_FEATURES(TSE_FEATURE_ENUMERATOR) };
enum class LevelsFeature { TSE_LEVELS_FEATURES(TSE_FEATURE_ENUMERATOR) };
enum class ComplexityFeature { TSE_COMPLEXITY_FEATURES(TSE_FEATURE_ENUMERATOR) };
enum class PandasFeature { TSE_PANDAS_FEATURES(TSE_FEATURE_ENUMERATOR) };
#undef TSE_FEATURE_ENUMERATOR

// A row of the table; `member` is the enumerator within the family's enum.
struct WindowFeature {
    // Points to a string literal, which lives as long as the program, so copies of a row stay
    // valid. A plain pointer also lets the table be constexpr.
    const char *name;
    Family family;
    // Has a meaning only together with `family`: 0 is Quantile25 for Summary and Mean for Pandas.
    // Cast it back to the enum of that family and no other.
    int member;
    Width width;
};

// `family##Feature` joins the tokens, so Summary becomes SummaryFeature; an enum that broke this
// naming pattern would not compile here. The comma that ends each row lets the family lists follow
// one another in the array without separators.
#define TSE_FEATURE_ROW(family, id, name, width) \
    WindowFeature{name, Family::family, static_cast<int>(family##Feature::id), Width::width},
// clang-format off
inline constexpr WindowFeature kWindowFeatures[] = {
    TSE_SUMMARY_FEATURES(TSE_FEATURE_ROW)
    TSE_SERIAL_FEATURES(TSE_FEATURE_ROW)
    TSE_DISTRIBUTION_FEATURES(TSE_FEATURE_ROW)
    TSE_SPREAD_FEATURES(TSE_FEATURE_ROW)
    TSE_SHAPE_FEATURES(TSE_FEATURE_ROW)
    TSE_LEVELS_FEATURES(TSE_FEATURE_ROW)
    TSE_COMPLEXITY_FEATURES(TSE_FEATURE_ROW)
    TSE_PANDAS_FEATURES(TSE_FEATURE_ROW)
};
// clang-format on
#undef TSE_FEATURE_ROW

// floor(log2(n)): the number of levels of the full Haar decomposition of n values
inline std::size_t wavelet_levels(std::size_t n) {
    // Counts how often 2 can be doubled before it passes n. For n = 10 the values 2, 4 and 8 fit
    // and 16 does not, giving 3; n of 0 or 1 gives 0.
    std::size_t level = 0;
    while ((std::size_t{2} << level) <= n) ++level;
    return level;
}

// Values one feature adds per window column of `length` rows.
inline std::size_t feature_width(const WindowFeature &feature, std::size_t length) {
    // The initial 1 is already the answer for Width::One, which is why that case only breaks.
    std::size_t width = 1;
    switch (feature.width) {
        case Width::One:
            break;
        case Width::Two:
            width = 2;
            break;
        case Width::Rows:
            width = length;
            break;
        case Width::Steps:
            // The subtraction is unsigned, so `length` must be at least 1; a window of one row has
            // no change and gives 0.
            width = length - 1;
            break;
        case Width::Spectrum:
            // Integer division covers both parities: 8 rows give 5 bins and 7 rows give 4.
            width = length / 2 + 1;
            break;
        case Width::HaarBands:
            // There is one band more than there are levels: a detail band for each level and the
            // final approximation. With 8 rows that is 3 levels, 4 bands and 48 values, and 10
            // rows give the same 48.
            width = 12 * (wavelet_levels(length) + 1);
            break;
        case Width::Pieces:
            // The count comes from window_level_stats, so the reserved width follows that constant
            // if it changes. It does not depend on `length`.
            width = window_level_stats::kPieces;
            break;
    }
    return width;
}

// Total number of values that a plan produces for one window over all its columns. A plan of
// quantile_25, differencing and identity with 10 rows and 2 columns gives (1 + 9 + 10) * 2 = 40.
// An empty plan gives 0.
inline std::size_t row_width(const std::vector<WindowFeature> &plan, std::size_t length,
                             std::size_t columns) {
    std::size_t width = 0;
    for (const WindowFeature &feature : plan) width += feature_width(feature, length);
    // Each column gets the whole plan at the same length, so one sum serves them all.
    return width * columns;
}

// The features of one window column in output order: the registry names, then the pandas
// ones. Unknown names raise KernelError.
inline std::vector<WindowFeature> plan_window_features(
    const std::vector<std::string> &function_names, const std::vector<std::string> &pandas_names) {
    // Scans the table from the start and returns a copy of the first row that matches. The family
    // test comes with the name test, so "mean" asked for as a registry feature fails, as does
    // "variance" asked for as an aggregation.
    auto look_up = [](const std::string &name, bool pandas) {
        for (const WindowFeature &feature : kWindowFeatures)
            if ((feature.family == Family::Pandas) == pandas && name == feature.name)
                return feature;
        // Reached only when no row matched. The message quotes the name and says which of the two
        // lists it came from, since a valid name in the wrong list ends here too.
        throw KernelError(std::string("window_features: no batch ") +
                          (pandas ? "aggregation" : "feature") + " named '" + name + "'");
    };
    // A throw from look_up leaves this local behind, so the caller receives a full plan or an
    // exception, never part of a plan.
    std::vector<WindowFeature> plan;
    // Rows go in as requested, not in table order, and a name given twice is planned twice. Output
    // positions follow from this order, so anything that labels the results must walk the names in
    // the same way.
    for (const auto &name : function_names) plan.push_back(look_up(name, false));
    for (const auto &name : pandas_names) plan.push_back(look_up(name, true));
    return plan;
}

}  // namespace tse_kernels
