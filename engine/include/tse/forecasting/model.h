// engine/include/tse/forecasting/model.h
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tse/core/json_io.h"

namespace tse::forecasting {

// One online forecasting algorithm. The model sees values one step at a time; ticks, counters,
// error tracking, bounds and serialisation around it belong to `Vosterin`.
//
// Contract for implementations:
// - `validate(value)` throws for a value the model refuses (for example a non-positive value
//   for a multiplicative model); `update(value)` must then succeed for it, so that a single
//   update is atomic without copying the model. Only an interruption (a throwing
//   `check_cancelled` inside a fit) may still stop `update`, which must then leave the model
//   unchanged.
// - A non-finite value is a missing observation: the model advances one step with its own
//   one-step forecast in its place (and counts the step towards initialisation).
// - `forecast(h)` for h >= 1 is the h-step point forecast once initialised.
// - `state()` holds parameters, states and any pre-initialisation buffer, never the whole
//   history once initialised; `load_state(state())` on a model of the same configuration
//   restores it bit for bit, and throws a Format error on a damaged state.
class ForecastModel {
  public:
    virtual ~ForecastModel() = default;

    virtual std::unique_ptr<ForecastModel> clone() const = 0;

    // The registered kind, e.g. "holt-winters"; the factory key of `config()`.
    virtual std::string kind() const = 0;
    // The configuration the model was built from (the factory rebuilds it from this).
    virtual Json config() const = 0;

    virtual void validate(double value) const;
    virtual void update(double value) = 0;
    virtual bool initialized() const = 0;
    virtual void reset() = 0;

    // Before the first fit: the largest finite magnitude among the values the model holds
    // (0 when none), and every one of them multiplied by 2^shift. `Vosterin` moves its value
    // scale with the largest value until the fit.
    virtual double held_magnitude() const = 0;
    virtual void rescale_held(int shift) = 0;

    virtual double forecast(long long h) const = 0;
    // v_h: the h-step error variance in units of the one-step variance (v_1 = 1).
    virtual double variance_factor(long long h) const = 0;
    // sigma-hat^2, the in-sample one-step residual variance at initialisation; NaN if unknown.
    virtual double residual_variance() const = 0;
    // n0, the number of residuals behind residual_variance(): the weight of the in-sample
    // spread against the tracked errors.
    virtual long long residual_count() const = 0;

    // Error tracking configuration: H as configured (0 when the algorithm has none) and
    // whether the spread uses every tracked error or the latest ones.
    virtual long long error_horizon_length() const { return 0; }
    virtual bool use_full_error_history() const { return true; }

    virtual Json state() const = 0;
    virtual void load_state(const Json &state) = 0;

    // The inner text of toString, e.g. "holt-winters additive s=12 k=2 alpha=0.31 ...".
    virtual std::string describe() const = 0;
};

// Builds a model of one kind from its configuration; throws IllegalArgument naming the bad
// setting.
using ModelFactory = std::function<std::unique_ptr<ForecastModel>(const Json &config)>;

// Registers a factory under `kind` (done once per algorithm, at static initialisation
// through TSE_REGISTER_FORECAST_MODEL). Returns true so it can initialise a static.
bool register_model_factory(const std::string &kind, ModelFactory factory);
bool has_model_factory(std::string_view kind);
// Builds a model of a registered kind; an unknown kind throws Unsupported.
std::unique_ptr<ForecastModel> make_model(std::string_view kind, const Json &config);

#define TSE_FORECAST_CONCAT_INNER(a, b) a##b
#define TSE_FORECAST_CONCAT(a, b) TSE_FORECAST_CONCAT_INNER(a, b)
// One line per algorithm, in its own source file:
//   TSE_REGISTER_FORECAST_MODEL("arima", make_arima_model);
#define TSE_REGISTER_FORECAST_MODEL(kind, factory)                                            \
    [[maybe_unused]] static const bool TSE_FORECAST_CONCAT(tse_model_registered_, __LINE__) = \
        ::tse::forecasting::register_model_factory(kind, factory)

}  // namespace tse::forecasting
