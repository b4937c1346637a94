// engine/src/forecasting/vosterin.cc
#include "tse/forecasting/vosterin.h"

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "state_check.h"
#include "tse/core/bulk_text.h"
#include "tse/core/cancel.h"
#include "tse/core/error.h"
#include "tse/core/format.h"
#include "tse/core/tick_offset.h"
#include "tse/numeric/normal.h"

namespace tse::forecasting {

namespace {

// Feeds a series of ticks and values to a forecasting model and answers forecasts, errors and
// bounds for later ticks. A value goes from update or bulk_train into apply, which scales it by a
// power of two, gives it to the model and then brings the tracker up to date. Queries turn a tick
// into a number of steps and scale the model's answer back. Model, scale, tracker and counters
// must stay in step, so bulk training and loading work on a separate object and hand it over only
// when complete.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr const char *kFormat = "tse.vosterin";
constexpr const char *kWhat = "Vosterin model text";

// Accepts a float only when it is whole: 5.0 gives tick 5, while 5.5 leaves the switch and fails
// with its position.
long long tick_of(const BulkItem &item, size_t position) {
    switch (item.kind) {
        case BulkItem::Kind::Int:
            if (item.fits_long) return item.integer;
            break;
        case BulkItem::Kind::Bool:
            return item.integer;
        case BulkItem::Kind::Float:
            // The limit stays below 2^63, about 9.22e18, because casting a double outside the
            // range of long long is undefined.
            if (std::isfinite(item.number) && item.number == std::floor(item.number) &&
                std::fabs(item.number) < 9.2e18) {
                return static_cast<long long>(item.number);
            }
            break;
        case BulkItem::Kind::None:
            break;
    }
    fail(ErrorKind::IllegalArgument, "bulkTrain: tick at position ", position, " (",
         item.kind == BulkItem::Kind::None ? std::string("None") : format_double(item.number),
         ") is not an integral time tick");
}

}  // namespace

Vosterin::Vosterin(const Algorithm &algorithm) : Vosterin(algorithm.make_model()) {}

// The tracker is built from model_, not from the parameter, which has been moved from by then;
// model_ must therefore stay declared before tracker_.
Vosterin::Vosterin(std::unique_ptr<ForecastModel> model)
    : model_(std::move(model)),
      tracker_(model_->error_horizon_length(), model_->use_full_error_history()) {}

// The clone gives the copy a model of its own, so training the copy leaves the original's model
// alone; bulk_train relies on this.
Vosterin::Vosterin(const Vosterin &other)
    : model_(other.model_->clone()),
      scale_(other.scale_),
      tracker_(other.tracker_),
      first_tick_(other.first_tick_),
      last_tick_(other.last_tick_),
      count_(other.count_),
      missing_(other.missing_) {}

Vosterin &Vosterin::operator=(const Vosterin &other) {
    if (this != &other) {
        // The full copy is made before any member changes, so a clone that throws leaves this
        // object as it was.
        Vosterin copy(other);
        std::swap(model_, copy.model_);
        scale_ = copy.scale_;
        tracker_ = std::move(copy.tracker_);
        first_tick_ = copy.first_tick_;
        last_tick_ = copy.last_tick_;
        count_ = copy.count_;
        missing_ = copy.missing_;
    }
    return *this;
}

void Vosterin::update(long long tick, double value) {
    // Ticks must increase strictly, so a repeated tick is refused too. With count_ at 0 there is
    // no last tick to compare with, and any first tick passes.
    if (count_ > 0 && tick <= last_tick_) {
        fail(ErrorKind::IllegalArgument, "updateModel: tick ", tick,
             " is not after the last accepted tick ", last_tick_);
    }
    // Scaling by a power of two keeps the sign, which is what a model refuses values by; the
    // unscaled value reads right in the message.
    model_->validate(value);
    apply(tick, value, false);
}

// Both callers have already checked the tick order and validated the value. `on_a_copy` tells that
// a failure halfway only spoils an object about to be dropped.
void Vosterin::apply(long long tick, double value, bool on_a_copy) {
    // The model goes first: an update it does not finish (Ctrl-C in a fit) leaves it as it
    // was, and nothing here has changed yet. The tracker scores the forecasts it remembered.
    // Until the fit, a value that moves the scale moves the values held with it, on a copy.
    const bool was_initialized = model_->initialized();
    // From the fit on the scale is fixed: a value it takes past the double range is one the
    // fitted states cannot hold, and is refused rather than taken for a missing one.
    if (was_initialized && scale_.overflows(value)) {
        fail(ErrorKind::IllegalArgument, "value ", format_double(value),
             " is too large for the model: it was fitted on values below ",
             format_double(scale_.from_model(2.0)), " and would overflow its states");
    }
    // widen changes the scale before the model has taken the value, so it works on a local copy;
    // if the update throws, scale_ still fits model_.
    ValueScale scale = scale_;
    std::unique_ptr<ForecastModel> rescaled;
    // The shift is the change of exponent: going from -100 to -300 gives -200, by which the held
    // values must move as well. Zero and non-finite values give 0, and then no clone is needed.
    if (const int shift = was_initialized ? 0 : scale.widen(value)) {
        rescaled = model_->clone();
        rescaled->rescale_held(shift);
    }
    const double scaled = scale.to_model(value);
    (rescaled ? *rescaled : *model_).update(scaled);
    if (rescaled) model_ = std::move(rescaled);
    // Once the model has taken the value, the update must finish unless it runs on a copy:
    // the forecasts of a long error horizon poll for Ctrl-C only there.
    std::optional<CancellationScope> settled;
    if (!on_a_copy) settled.emplace(nullptr);
    scale_ = scale;
    // The value that completes the fit has no earlier forecast to be scored against, hence the
    // state from before the update. Observing comes before remembering, so that a value is not
    // scored against forecasts made after the model saw it.
    if (was_initialized) tracker_.observe(scaled);
    if (model_->initialized()) {
        tracker_.remember(*model_);
    } else {
        tracker_.skip();
    }
    if (count_ == 0) first_tick_ = tick;
    last_tick_ = tick;
    ++count_;
    // A missing value still moves the last tick and the count, so count_ - missing_ is the number
    // of finite values, which deserialize checks.
    if (!std::isfinite(value)) ++missing_;
}

// All or nothing: both lists are checked to the end before any training, and the training runs on
// a copy that replaces this object only after the last value.
void Vosterin::bulk_train(std::string_view ticks_text, std::string_view values_text) {
    auto tick_items = parse_bulk_list(ticks_text, "bulkTrain ticks");
    auto value_items = parse_bulk_list(values_text, "bulkTrain values");
    if (tick_items.size() != value_items.size()) {
        fail(ErrorKind::IllegalArgument, "bulkTrain: ", tick_items.size(), " ticks but ",
             value_items.size(), " values");
    }
    std::vector<long long> ticks(tick_items.size());
    // Starting from the last accepted tick makes the new list continue the series already trained.
    long long previous = last_tick_;
    bool have_previous = count_ > 0;
    for (size_t i = 0; i < tick_items.size(); ++i) {
        ticks[i] = tick_of(tick_items[i], i);
        if (have_previous && ticks[i] <= previous) {
            fail(ErrorKind::IllegalArgument, "bulkTrain: tick ", ticks[i], " at position ", i,
                 " is not after the previous tick ", previous);
        }
        previous = ticks[i];
        have_previous = true;
        model_->validate(value_items[i].number);
    }
    if (ticks.empty()) return;
    Vosterin trained(*this);
    for (size_t i = 0; i < ticks.size(); ++i) {
        if (i % 1024 == 0) check_cancelled();
        trained.apply(ticks[i], value_items[i].number, true);
    }
    *this = std::move(trained);
}

// Counts steps of the average interval after the last update, rounding up. After ticks 0, 10 and
// 20 the interval is 10, so tick 45 is 2.5 intervals ahead and gets horizon 3. A tick at or before
// the last update, or a model without updates, gets horizon 1.
long long Vosterin::horizon_of(ForecastTick tick) const {
    const double ahead = tick.after(last_tick_);
    if (count_ == 0 || ahead <= 0) return 1;
    double interval = average_interval();
    // After a single update average_interval returns -1, and one step then counts as one tick.
    if (interval <= 0) interval = 1.0;
    // The small allowance absorbs rounding in the division: a quotient of 3.0000001 gives 3 steps,
    // not 4.
    double steps = std::ceil(ahead / interval - 1e-6);
    // Written as a negation so that a NaN is refused as well, before the cast below.
    if (!(steps <= static_cast<double>(kMaxHorizon))) {
        fail(ErrorKind::IllegalArgument, "forecast tick ", tick.text(), " is more than ",
             kMaxHorizon, " steps after the last update ", last_tick_);
    }
    return steps < 1 ? 1 : static_cast<long long>(steps);
}

double Vosterin::forecast_at(ForecastTick tick) const {
    long long h = horizon_of(tick);
    return model_->initialized() ? scale_.from_model(model_->forecast(h)) : kNaN;
}

double Vosterin::error_at(ForecastTick tick) const {
    long long h = horizon_of(tick);
    // The tracker observed scaled values, so its sigma is in model units and goes back by the same
    // power of two as a forecast.
    return model_->initialized() ? scale_.from_model(tracker_.sigma(h, *model_)) : kNaN;
}

std::pair<double, double> Vosterin::bounds_at(ForecastTick tick, double confidence) const {
    // The negated test also refuses a NaN confidence.
    if (!(confidence > 0.0 && confidence < 1.0)) {
        fail(ErrorKind::IllegalArgument, "boundsAt: confidence ", format_double(confidence),
             " must lie strictly between 0 and 1");
    }
    long long h = horizon_of(tick);
    if (!model_->initialized()) return {-kInf, kInf};
    double sigma = tracker_.sigma(h, *model_);
    double centre = model_->forecast(h);
    // Infinite or NaN inputs could make the sums below NaN; the whole line is returned instead, as
    // before the fit.
    if (!std::isfinite(sigma) || !std::isfinite(centre)) return {-kInf, kInf};
    // Splits what lies outside evenly between both tails: confidence 0.95 asks for the 0.975
    // quantile, about 1.96.
    double z = numeric::normal_quantile((1.0 + confidence) / 2.0);
    return {scale_.from_model(centre - z * sigma), scale_.from_model(centre + z * sigma)};
}

void Vosterin::reset() {
    // The reset runs on a clone, so if it throws, the current model and the counters that belong
    // to it remain.
    auto fresh = model_->clone();
    fresh->reset();
    model_ = std::move(fresh);
    scale_ = ValueScale();
    tracker_.reset();
    first_tick_ = last_tick_ = kNoTick;
    count_ = missing_ = 0;
}

// There is one gap fewer than updates, and missing values count as updates: ticks 0, 10 and 20
// give 20 / 2 = 10. With no gap yet, -1 tells the caller so.
double Vosterin::average_interval() const {
    if (count_ <= 1) return -1.0;
    return tick_offset(last_tick_, first_tick_) / static_cast<double>(count_ - 1);
}

std::string Vosterin::to_string() const {
    return "Vosterin[" + model_->describe() +
           " initialised=" + (model_->initialized() ? "true" : "false") +
           " n=" + std::to_string(count_) + " missing=" + std::to_string(missing_) +
           " H=" + std::to_string(model_->error_horizon_length()) + "]";
}

// The scale is written beside the model and tracker states because their numbers are in scaled
// units and mean nothing without it.
std::string Vosterin::serialize() const {
    Json document = {
        {"format", kFormat},
        {"version", 1},
        {"algorithm", {{"kind", model_->kind()}, {"config", model_->config()}}},
        {"state",
         {{"first", first_tick_},
          {"last", last_tick_},
          {"count", count_},
          {"missing", missing_},
          {"scale", scale_.state()},
          {"tracker", tracker_.state()},
          {"model", model_->state()}}},
    };
    return document.dump();
}

Vosterin Vosterin::deserialize(std::string_view text) {
    Json document = parse_json(text, kWhat);
    check_format(document, kFormat, 1);
    try {
        const Json &algorithm = json_member(document, "algorithm", kWhat);
        Vosterin out(make_model(json_text(algorithm, "kind", kWhat),
                                json_member(algorithm, "config", kWhat)));
        const Json &state = json_member(document, "state", kWhat);
        out.first_tick_ = json_long(state, "first", kWhat);
        out.last_tick_ = json_long(state, "last", kWhat);
        out.count_ = json_long(state, "count", kWhat);
        out.missing_ = json_long(state, "missing", kWhat);
        out.check_counters();
        // A text without a scale loads like one with null: exponent 0, values taken as they are.
        out.scale_.load_state(state.contains("scale") ? &state.at("scale") : nullptr, kWhat);
        out.tracker_.load_state(json_member(state, "tracker", kWhat));
        out.model_->load_state(json_member(state, "model", kWhat));
        // Needs both the scale and the model state loaded, as it compares one with the other.
        out.cover_held_values();
        // Every model needs two finite values to initialise.
        detail::check_field(!out.model_->initialized() || out.count_ - out.missing_ >= 2, kWhat,
                            "count", out.count_,
                            "leaves fewer than two finite values for an initialised model");
        return out;
    } catch (const EngineException &e) {
        // Format errors pass unchanged; other engine errors are turned into Format errors, so a
        // bad text is reported as one kind.
        if (e.kind() == ErrorKind::Format) throw;
        fail(ErrorKind::Format, kWhat, ": ", e.message());
    } catch (const Json::exception &e) {
        fail(ErrorKind::Format, kWhat, ": ", e.what());
    }
}

void Vosterin::cover_held_values() {
    if (model_->initialized()) return;
    // The held magnitude is in model units, while widen expects an original value, hence the
    // conversion back first. A fitted model returns above because its scale is fixed.
    if (const int shift = scale_.widen(scale_.from_model(model_->held_magnitude())))
        model_->rescale_held(shift);
}

// The range of count_ is checked first, since the later checks build on it.
void Vosterin::check_counters() const {
    using detail::check_field;
    check_field(count_ >= 0 && count_ <= detail::kMaxCounter, kWhat, "count", count_,
                "must be between 0 and " + std::to_string(detail::kMaxCounter));
    check_field(missing_ >= 0 && missing_ <= count_, kWhat, "missing", missing_,
                "must be between 0 and count=" + std::to_string(count_));
    if (count_ == 0) {
        check_field(first_tick_ == kNoTick, kWhat, "first", first_tick_,
                    "must be unset at count=0");
        check_field(last_tick_ == kNoTick, kWhat, "last", last_tick_, "must be unset at count=0");
        return;
    }
    check_field(first_tick_ <= last_tick_ && (count_ > 1 || first_tick_ == last_tick_), kWhat,
                "first", first_tick_,
                count_ > 1 ? "must come before last=" + std::to_string(last_tick_)
                           : "must equal last=" + std::to_string(last_tick_) + " at count=1");
    // Accepted ticks increase strictly: count of them span at least count - 1 ticks.
    const auto span =
        static_cast<unsigned long long>(last_tick_) - static_cast<unsigned long long>(first_tick_);
    // The unsigned difference is exact even where a signed one would overflow. With first=10 and
    // last=12 the span is 2, which leaves room for at most 3 ticks.
    check_field(span >= static_cast<unsigned long long>(count_ - 1), kWhat, "count", count_,
                "does not fit between first=" + std::to_string(first_tick_) +
                    " and last=" + std::to_string(last_tick_));
}

void Vosterin::save(const std::string &path) const {
    write_file_atomically(path, serialize() + "\n");
}

Vosterin Vosterin::load(const std::string &path) { return deserialize(read_file(path)); }

}  // namespace tse::forecasting
