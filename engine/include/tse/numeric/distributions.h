// engine/include/tse/numeric/distributions.h
#pragma once

namespace tse::numeric {

// Standard normal distribution function.
double normal_cdf(double x);

// Inverse of normal_cdf (Wichura's AS241, about 16 digits). p outside (0, 1) throws;
// p = 0 and p = 1 give -inf and +inf.
double normal_quantile(double p);

}  // namespace tse::numeric
