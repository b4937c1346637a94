// engine/src/transforms/anomalies.cc
#include "tse/transforms/anomalies.h"

#include "tse/core/error.h"

namespace tse::transforms::math {

// The returned transform shares the model with its caller. Each run holds the model's mutex
// throughout and works on a copy, which is stored back only at the end and only when updating. A
// throw midway thus leaves the shared model as it was.
std::shared_ptr<Transform> detect_anomalies(std::shared_ptr<forecasting::SharedModel> model,
                                            double confidence, bool update, bool info) {
    if (!model) fail(ErrorKind::IllegalArgument, "detectAnomalies: the model is null");
    // Written as a negation so that NaN is refused too.
    if (!(confidence > 0.0 && confidence < 1.0))
        fail(ErrorKind::IllegalArgument, "detectAnomalies: the confidence must lie in (0, 1), got ",
             confidence);
    return std::make_shared<FunctionTransform>(
        [model, confidence, update, info](const ObservationCollection &c) {
            const auto y = numbers(c, "detectAnomalies");
            std::lock_guard<std::mutex> lock(model->mutex);
            forecasting::Vosterin work = model->model;
            std::vector<long long> ticks;
            std::vector<Value> values;
            for (std::size_t i = 0; i < y.size(); ++i) {
                const long long t = c.tick(i);
                // Nothing is reported until the model is initialized, though updates still feed
                // it.
                if (work.is_initialized()) {
                    const auto [lo, hi] = work.bounds_at(t, confidence);
                    // A value on a bound is normal: with bounds 10 and 20, 20 passes and 20.5 is
                    // reported. NaN fails both comparisons and is not reported.
                    if (y[i] < lo || y[i] > hi) {
                        ticks.push_back(t);
                        if (info) {
                            Record r;
                            r.set("value", y[i]);
                            r.set("expected", work.forecast_at(t));
                            r.set("lower", lo);
                            r.set("upper", hi);
                            r.set("error", work.error_at(t));
                            values.emplace_back(std::move(r));
                        } else {
                            values.emplace_back(y[i]);
                        }
                    }
                }
                // Follows the test, so a value never shifts the bounds it is judged by. Reported
                // values are learned as well.
                if (update) work.update(t, y[i]);
            }
            if (update) model->model = std::move(work);
            return collection_of(std::move(ticks), std::move(values), c);
        });
}

}  // namespace tse::transforms::math
