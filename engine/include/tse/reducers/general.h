// engine/include/tse/reducers/general.h
// Implemented in src/reducers/: general.cc, and stats.cc (adf, granger).
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "tse/reducers/reducer.h"

namespace tse::reducers {

// Distinct values with their counts, in first-seen order (NaN counts as one value).
class ValueCounts final : public Object {
  public:
    std::vector<std::pair<Value, long long>> entries;
    std::string text() const override;
};

namespace general {

std::shared_ptr<UnaryReducer> count();
std::shared_ptr<UnaryReducer> count_by_value();  // a ValueCounts handle
// With a null `value`: whether any value occurs twice; otherwise whether `value` does.
std::shared_ptr<UnaryReducer> has_duplicate(Value value);

}  // namespace general

namespace stats {

// {statistic, p_value, stationary} of the augmented Dickey-Fuller test on the whole series,
// lag floor((n - 1)^(1/3)) unless given.
std::shared_ptr<UnaryReducer> adf(double threshold);
std::shared_ptr<UnaryReducer> adf(long long lag, double threshold);
// {F, p_value, df_num, df_den}: whether the other series helps forecast the calling one.
std::shared_ptr<BinaryReducer> granger(long long lag);

}  // namespace stats

}  // namespace tse::reducers
