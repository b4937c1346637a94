// engine/src/forecasting/algorithm.cc
#include "tse/forecasting/algorithm.h"

namespace tse::forecasting {

Algorithm::Algorithm(std::string kind, Json config)
    : kind_(std::move(kind)), config_(std::move(config)) {
    make_model();  // checks the configuration now, not at the first update
}

std::unique_ptr<ForecastModel> Algorithm::make_model() const {
    return forecasting::make_model(kind_, config_);
}

}  // namespace tse::forecasting
