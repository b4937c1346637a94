// engine/include/tse/numeric/acf.h
#pragma once

#include <cstddef>
#include <vector>

namespace tse::numeric {

// Sample autocorrelations r_0..r_max_lag (biased estimator, as statsmodels' acf): the lag-k
// cross products of the demeaned series over its total sum of squares. Lags at or beyond
// the length give 0; a constant series gives r_0 = 1 and 0 elsewhere.
std::vector<double> autocorrelations(const std::vector<double> &x, std::size_t max_lag);

// The single lag k of autocorrelations().
double autocorrelation(const std::vector<double> &x, std::size_t lag);

}  // namespace tse::numeric
