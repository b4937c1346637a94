// engine/include/tse/transforms/stat_tests.h
#pragma once

#include <memory>
#include <vector>

#include "tse/transforms/transform.h"

namespace tse::transforms::stats {

struct TestResult {
    double statistic = 0.0;
    double p_value = 0.0;
    double df_num = 0.0;  // Granger only
    double df_den = 0.0;
};

// Augmented Dickey-Fuller with a constant and `lag` lagged differences; the statistic is the
// t-value of the level term, the p-value MacKinnon's (1994) response-surface approximation.
TestResult adf(const std::vector<double> &x, long long lag);
double mackinnon_p_value(double statistic);
// Whether x Granger-causes y: the SSR F-test of y on its own lags against y on both lags.
TestResult granger(const std::vector<double> &y, const std::vector<double> &x, long long lag);
// Ljung-Box Q over the autocorrelations at lags period, 2 period, ..., lags period.
TestResult ljung_box(const std::vector<double> &x, long long lags, long long period);

// The stationarity verdict: a threshold in (0, 1) is a p-value cut-off, one at or below 0 a
// critical value of the statistic; `check_threshold` refuses any other.
void check_threshold(double threshold, const char *operation);
bool stationary(const TestResult &r, double threshold);
// The record {statistic, p_value, stationary}.
Value adf_record(const TestResult &r, double threshold);
// The record {F, p_value, df_num, df_den}.
Value granger_record(const TestResult &r);

// Windowed forms: each window of `window` observations, advancing by `step`, gives a record at
// its last tick. Granger reads values that are [y, x] lists.
std::shared_ptr<Transform> augmented_dickey_fuller(long long window, long long step, long long lag,
                                                   double threshold);
std::shared_ptr<Transform> granger_causality(long long window, long long step, long long lag);
std::shared_ptr<Transform> ljung_box(long long window, long long step, long long lags,
                                     long long period);

}  // namespace tse::transforms::stats
