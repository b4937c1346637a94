// engine/include/tse/transforms/math.h
#pragma once

#include <memory>

#include "tse/transforms/transform.h"

// Element-wise and whole-series numeric transforms. Missing values (null, NaN) are skipped by
// the statistics they need and map to NaN. Bad parameters fail when the transform is built.
namespace tse::transforms::math {

std::shared_ptr<Transform> zscore();                        // own mean and sd (ddof 0)
std::shared_ptr<Transform> zscore(double mean, double sd);  // sd > 0
std::shared_ptr<Transform> difference();
// x + N(mean, sd^2); a NaN mean means 0, a NaN sd the series' own sd (ddof 0).
std::shared_ptr<Transform> awgn(double mean, double sd);
// x * N(1, sd^2).
std::shared_ptr<Transform> mwgn(double sd);
std::shared_ptr<Transform> paa(long long buckets);
std::shared_ptr<Transform> sax(double lo, double hi, long long bins);
std::shared_ptr<Transform> ema(long long window);
std::shared_ptr<Transform> discrete_cosine();
std::shared_ptr<Transform> fit_regression(double period);
std::shared_ptr<Transform> min_max_scaler();
std::shared_ptr<Transform> min_max_scaler(double lo, double hi);

}  // namespace tse::transforms::math
