// engine/include/tse/forecasting/vosterin.h
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "tse/core/json_io.h"
#include "tse/forecasting/algorithm.h"
#include "tse/forecasting/error_tracker.h"
#include "tse/forecasting/forecast_tick.h"
#include "tse/forecasting/model.h"
#include "tse/forecasting/value_scale.h"

namespace tse::forecasting {

// The online forecasting model the gateway exposes: one algorithm's model plus the tick
// counters and the error tracker. Every mutating call is atomic.
class Vosterin {
  public:
    static constexpr long long kNoTick = std::numeric_limits<long long>::min();
    static constexpr long long kMaxHorizon = 1000000;

    explicit Vosterin(const Algorithm &algorithm);
    explicit Vosterin(std::unique_ptr<ForecastModel> model);
    Vosterin(const Vosterin &other);
    Vosterin &operator=(const Vosterin &other);

    // One observation; a tick not after the last accepted one throws and changes nothing.
    void update(long long tick, double value);
    // Bulk training from the printed Python lists of ticks and values.
    void bulk_train(std::string_view ticks, std::string_view values);

    double forecast_at(ForecastTick tick) const;
    std::pair<double, double> bounds_at(ForecastTick tick, double confidence) const;
    double error_at(ForecastTick tick) const;
    bool is_initialized() const { return model_->initialized(); }
    void reset();

    double average_interval() const;
    long long error_horizon_length() const { return model_->error_horizon_length(); }
    // The first accepted tick, once the model is initialised; kNoTick before.
    long long initial_time_updated() const { return model_->initialized() ? first_tick_ : kNoTick; }
    long long last_time_updated() const { return last_tick_; }
    std::string to_string() const;

    // The versioned model text {"format":"tse.vosterin","version":1,...}.
    std::string serialize() const;
    static Vosterin deserialize(std::string_view text);
    void save(const std::string &path) const;
    static Vosterin load(const std::string &path);

    const ForecastModel &model() const { return *model_; }
    // Steps from the last accepted tick to `tick` (>= 1); throws beyond kMaxHorizon.
    long long horizon_of(ForecastTick tick) const;

  private:
    // Takes one accepted observation; `on_a_copy` lets Ctrl-C stop it after the model took
    // the value (bulk training drops the copy), a single update never.
    void apply(long long tick, double value, bool on_a_copy);
    // Refuses loaded tick counters that disagree with one another.
    void check_counters() const;
    // Widens a loaded scale to the values the unfitted model holds: a text whose scale was
    // taken from its first value may hold larger ones.
    void cover_held_values();

    std::unique_ptr<ForecastModel> model_;
    // The model and the tracker work on scaled values; forecasts and spreads are scaled back.
    ValueScale scale_;
    ErrorTracker tracker_;
    long long first_tick_ = kNoTick;
    long long last_tick_ = kNoTick;
    long long count_ = 0;
    long long missing_ = 0;
};

}  // namespace tse::forecasting
