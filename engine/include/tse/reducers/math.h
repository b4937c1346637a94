// engine/include/tse/reducers/math.h
#pragma once

#include <memory>

#include "tse/reducers/convolution.h"
#include "tse/reducers/reducer.h"

// Numeric reducers. Statistics skip missing values; empty or all-missing input gives NaN.
// Binary reducers align their two inputs by position.
namespace tse::reducers::math {

using Unary = std::shared_ptr<UnaryReducer>;
using Binary = std::shared_ptr<BinaryReducer>;

Unary sum();
Unary average();
Unary min();
Unary max();
Unary median();
Unary standard_deviation();  // ddof 1
Unary skewness();            // bias-corrected
Unary kurtosis();            // bias-corrected excess kurtosis
Unary percentile(double q);  // linear interpolation, q in [0, 1]
Unary entropy();             // of the counts of distinct values, in nats
Unary histogram(double lo, double hi, long long buckets, bool normalize);
Unary cdf(double lo, double hi, long long buckets);
Unary integral();  // trapezoid over the ticks
Unary abs_energy();
Unary abs_sum_of_changes();
Unary c3(long long lag);
Unary energy_ratio(double sum_squares);
Unary regression(bool with_intercept);  // {slope, intercept, r_squared} on the ticks
Unary fft();                            // |rfft(x)|
Unary auto_correlation();               // biased ACF at lags 0 .. n-1
Unary distance_variance();

Binary correlation();
Binary cross_correlation();
Binary convolve();
Binary distance_covariance();
Binary distance_correlation();
Binary mutual_information();

}  // namespace tse::reducers::math
