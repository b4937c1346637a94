// engine/include/tse/forecasting/season_selector.h
#pragma once

#include <optional>
#include <vector>

namespace tse::forecasting {

// Finds season lengths from the strongest periodogram peaks that the autocorrelation
// confirms; weaker sub-seasons and near-duplicates of a kept period are suppressed.
class SeasonSelector {
  public:
    // delta >= 0: relative tolerance of the sub-season test; max_length: longest period
    // considered (none: n/2).
    SeasonSelector(double sub_season_percent_delta, std::optional<long long> max_season_length);

    // The strongest period, or -1 when there is none (or fewer than 6 finite values).
    long long season_length(const std::vector<double> &values) const;
    // At most `count` periods, strongest first.
    std::vector<long long> multi_season_length(long long count,
                                               const std::vector<double> &values) const;

  private:
    double delta_;
    std::optional<long long> max_length_;
};

}  // namespace tse::forecasting
