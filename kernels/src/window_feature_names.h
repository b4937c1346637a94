// kernels/src/window_feature_names.h
// The features the window batch computes, and the names the registry and pandas give them.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tse_kernels {

// Gives each feature a scoped enumerator and pairs it with the string a caller uses to ask for it.
// Two accessor functions hand out the pairs, one for the registry names and one for the pandas
// names, so the caller chooses which set a string is looked up in. Each accessor owns a table that
// is built on its first call and then only read. A new feature needs both an enumerator and a row
// in the matching table, because an enumerator without a row compiles but cannot be reached by
// name.
enum class WindowFeature {
    // registry features
    Quantile25,
    Quantile75,
    QuantileRange,
    RateOfChange,
    SumOfChange,
    // The string for this one is "absoluate_sum_of_change", which cannot be derived from the
    // enumerator. The tables are the only link between the two spellings, so neither side should
    // be generated from the other.
    AbsoluteSumOfChanges,
    TrendSlope,
    AbsEnergy,
    MeanAbsChange,
    MeanChange,
    MeanSecondDerivativeCentral,
    CountAboveMean,
    CountBelowMean,
    LastLocationOfMaximum,
    LastLocationOfMinimum,
    FirstLocationOfMaximum,
    FirstLocationOfMinimum,
    CorrCoefficient,
    DeltaDiff,
    PastValue,
    // A separate enumerator from PdVar: "variance" is a registry name and "var" a pandas one, and
    // each leads to its own entry even though the names are close.
    Variance,
    FftCoefficientReal,
    WaveletHaar,
    Identity,
    NormalisedCountAboveMean,
    NormalisedCountBelowMean,
    RatioBeyondRSigma,
    LargeStandardDeviation,
    LongestStrikeBelowMean,
    LongestStrikeAboveMean,
    CountNan,
    Cumsum,
    Differencing,
    ZScore,
    AutoCorrelation,
    AggAutoCorrelationVar,
    AggAutoCorrelationMedian,
    AggAutoCorrelationMean,
    AggAutoCorrelationStd,
    PartialAutoCorrelation,
    C3,
    TimeReversalAsymmetry,
    CidCe,
    SymmetryLooking,
    ApproximateEntropy,
    PermEntropy,
    ArCoefficient,
    AdfTeststat,
    AdfPValue,
    AdfUsedLag,
    FriedrichCoefficients,
    MaxLangevinFixedPoint,
    FftCoefficientAbs,
    FftAggregatedCentroid,
    FftAggregatedVariance,
    FftAggregatedSkew,
    FftAggregatedKurtosis,
    EnergyRatioByChunks,
    IndexMassQuantile,
    // In window_distribution.h the member of this name is written from ShareOfRecurringDistinct,
    // and the one after it from ShareOfRecurringValues. The words Datapoints and Values in the
    // names do not show which is which, so check the writer before swapping or merging them.
    PercentageOfReoccurringDatapoints,
    PercentageOfReoccurringValues,
    // The distribution writer takes this one from SumOfRecurringDistinct and
    // SumOfReoccurringDataPoints from SumOfRecurringValues. In a window 2, 2, 3, adding each
    // recurring value once gives 2, and adding every occurrence gives 4.
    SumOfReoccurringValues,
    SumOfReoccurringDataPoints,
    RatioUniqueValueNumber,
    HasDuplicate,
    HasDuplicateMax,
    HasDuplicateMin,
    VarianceLargerThanStandardDeviation,
    ProportionValuesPositive,
    ProportionValuesZero,
    // The distribution writer gives this and RatioUniqueValueNumber the same RatioOfDistinct
    // result. Both enumerators stay because each answers to a name of its own.
    UniqueProp,
    ProportionWithinStdMean,
    ProportionWithinStdMedian,
    CoefficientVariation,
    MleGaussian,
    MleUniform,

    // spread and flux percentiles

    // shape and outliers

    // levels and transforms

    // complexity and spectral entropy
    FftSpectralEntropy,
    WelchSpectralEntropy,
    SvdEntropy,
    PetrosianFd,
    KatzFd,
    SumLogValues,
    GeometricMean,
    ModeAbsChange,

    // pandas aggregations
    PdMean,
    // The Pd prefix marks the members that pandas_aggregations() maps, and keeps them apart from
    // registry members in the one enum they share.
    PdMax,
    PdMin,
    PdMedian,
    PdSum,
    PdStd,
    PdVar,
    PdSkew,
    PdKurt,
    // No enumerator has an explicit value, so they count up from 0 in the order written. Adding
    // one in the middle shifts the number of each later one, which matters to code that stores or
    // compares them as integers.
    PdCount,
};

using FeatureTable = std::vector<std::pair<std::string, WindowFeature>>;

// Returns the registry name of each feature outside the pandas group. The rows are a plain vector
// and not a map, so finding a name means a scan, and nothing rejects a name entered twice: a scan
// from the front would stop at the first.
inline const FeatureTable &registry_features() {
    // A function-local static is built once, on the first call, and the language makes that first
    // call safe from several threads at once. It also avoids depending on the order in which
    // globals of different source files are initialised.
    static const FeatureTable table = {
        {"quantile_25", WindowFeature::Quantile25},
        {"quantile_75", WindowFeature::Quantile75},
        {"quantile_range", WindowFeature::QuantileRange},
        {"rate_of_change", WindowFeature::RateOfChange},
        {"sum_of_change", WindowFeature::SumOfChange},
        {"absoluate_sum_of_change", WindowFeature::AbsoluteSumOfChanges},
        {"trend_slop", WindowFeature::TrendSlope},
        {"abs_energy", WindowFeature::AbsEnergy},
        {"mean_abs_change", WindowFeature::MeanAbsChange},
        {"mean_change", WindowFeature::MeanChange},
        {"mean_second_derivate_central", WindowFeature::MeanSecondDerivativeCentral},
        {"count_above_mean", WindowFeature::CountAboveMean},
        {"count_below_mean", WindowFeature::CountBelowMean},
        {"last_location_of_maximum", WindowFeature::LastLocationOfMaximum},
        {"last_location_of_minimum", WindowFeature::LastLocationOfMinimum},
        {"first_location_of_maximum", WindowFeature::FirstLocationOfMaximum},
        {"first_location_of_minimum", WindowFeature::FirstLocationOfMinimum},
        {"corr_coefficient", WindowFeature::CorrCoefficient},
        {"delta_diff", WindowFeature::DeltaDiff},
        {"past_value", WindowFeature::PastValue},
        {"variance", WindowFeature::Variance},
        {"fft_coefficient_real", WindowFeature::FftCoefficientReal},
        {"wavelet_feature_haar", WindowFeature::WaveletHaar},
        {"identity", WindowFeature::Identity},
        {"normalised_count_above_mean", WindowFeature::NormalisedCountAboveMean},
        {"normalised_count_below_mean", WindowFeature::NormalisedCountBelowMean},
        {"ratio_beyond_r_sigma", WindowFeature::RatioBeyondRSigma},
        {"large_standard_deviation", WindowFeature::LargeStandardDeviation},
        {"longest_strike_below_mean", WindowFeature::LongestStrikeBelowMean},
        {"longest_strike_above_mean", WindowFeature::LongestStrikeAboveMean},
        {"count_nan", WindowFeature::CountNan},
        {"cumsum", WindowFeature::Cumsum},
        {"differencing", WindowFeature::Differencing},
        {"z_score", WindowFeature::ZScore},
        {"auto_correlation", WindowFeature::AutoCorrelation},
        {"agg_auto_correlation_var", WindowFeature::AggAutoCorrelationVar},
        {"agg_auto_correlation_median", WindowFeature::AggAutoCorrelationMedian},
        {"agg_auto_correlation_mean", WindowFeature::AggAutoCorrelationMean},
        {"agg_auto_correlation_std", WindowFeature::AggAutoCorrelationStd},
        {"partial_auto_correlation", WindowFeature::PartialAutoCorrelation},
        {"c3", WindowFeature::C3},
        {"time_reversal_asymmetry_statistic", WindowFeature::TimeReversalAsymmetry},
        {"cid_ce", WindowFeature::CidCe},
        {"symmetry_looking", WindowFeature::SymmetryLooking},
        {"approximate_entropy", WindowFeature::ApproximateEntropy},
        {"perm_entropy", WindowFeature::PermEntropy},
        {"ar_coefficient", WindowFeature::ArCoefficient},
        {"augmented_dickey_fuller_teststat", WindowFeature::AdfTeststat},
        {"augmented_dickey_fuller_p_value", WindowFeature::AdfPValue},
        {"augmented_dickey_fuller_used_lag", WindowFeature::AdfUsedLag},
        {"friedrich_coefficients", WindowFeature::FriedrichCoefficients},
        {"max_langevin_fixed_point", WindowFeature::MaxLangevinFixedPoint},
        {"fft_coefficient_abs", WindowFeature::FftCoefficientAbs},
        {"fft_aggregated_centroid", WindowFeature::FftAggregatedCentroid},
        {"fft_aggregated_variance", WindowFeature::FftAggregatedVariance},
        {"fft_aggregated_skew", WindowFeature::FftAggregatedSkew},
        {"fft_aggregated_kurtosis", WindowFeature::FftAggregatedKurtosis},
        {"energy_ratio_by_chunks", WindowFeature::EnergyRatioByChunks},
        {"index_mass_quantile", WindowFeature::IndexMassQuantile},
        {"percentage_of_reoccurring_datapoints_to_all_datapoints",
         WindowFeature::PercentageOfReoccurringDatapoints},
        {"percentage_of_reoccurring_values_to_all_values",
         WindowFeature::PercentageOfReoccurringValues},
        {"sum_of_reoccurring_values", WindowFeature::SumOfReoccurringValues},
        {"sum_of_reoccurring_data_points", WindowFeature::SumOfReoccurringDataPoints},
        {"ratio_unique_value_number_to_tidelane_length", WindowFeature::RatioUniqueValueNumber},
        {"has_duplicate", WindowFeature::HasDuplicate},
        {"has_duplicate_max", WindowFeature::HasDuplicateMax},
        {"has_duplicate_min", WindowFeature::HasDuplicateMin},
        {"variance_larger_than_standard_deviation",
         WindowFeature::VarianceLargerThanStandardDeviation},
        {"proportion_values_positive", WindowFeature::ProportionValuesPositive},
        {"proportion_values_zero", WindowFeature::ProportionValuesZero},
        {"unique_prop", WindowFeature::UniqueProp},
        {"proportion_within_std_mean", WindowFeature::ProportionWithinStdMean},
        {"proportion_within_std_median", WindowFeature::ProportionWithinStdMedian},
        {"coefficient_variation", WindowFeature::CoefficientVariation},
        {"mle_gaussian", WindowFeature::MleGaussian},
        {"mle_uniform", WindowFeature::MleUniform},

        // spread and flux percentiles

        // shape and outliers

        // levels and transforms

        // complexity and spectral entropy
        {"fft_spectral_entropy", WindowFeature::FftSpectralEntropy},
        {"welch_spectral_entropy", WindowFeature::WelchSpectralEntropy},
        {"svd_entropy", WindowFeature::SvdEntropy},
        {"petrosian_fd", WindowFeature::PetrosianFd},
        {"katz_fd", WindowFeature::KatzFd},
        {"sum_log_values", WindowFeature::SumLogValues},
        {"geometric_mean", WindowFeature::GeometricMean},
        {"mode_abs_change", WindowFeature::ModeAbsChange},
    };
    // The reference stays valid until static objects are destroyed at program exit. Bind it to a
    // const reference, since assigning it to a plain FeatureTable copies the vector with all its
    // strings.
    return table;
}

// Works as registry_features() does, for names such as "mean" and "kurt". Keeping them in a second
// table means that a pandas name passed as a registry feature is simply not found there, and the
// other way round.
inline const FeatureTable &pandas_aggregations() {
    // The left side is the short pandas spelling and carries no prefix, so "std" leads to PdStd; a
    // string "PdStd" would match no row.
    static const FeatureTable table = {
        {"mean", WindowFeature::PdMean}, {"max", WindowFeature::PdMax},
        {"min", WindowFeature::PdMin},   {"median", WindowFeature::PdMedian},
        {"sum", WindowFeature::PdSum},   {"std", WindowFeature::PdStd},
        {"var", WindowFeature::PdVar},   {"skew", WindowFeature::PdSkew},
        {"kurt", WindowFeature::PdKurt}, {"count", WindowFeature::PdCount},
    };
    return table;
}

}  // namespace tse_kernels
