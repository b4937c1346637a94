// engine/src/forecasting/model.cc
#include "tse/forecasting/model.h"

#include <map>

#include "tse/core/error.h"

namespace tse::forecasting {

namespace {

// Maps algorithm names to the factories that build their models, in one table shared by the whole
// process. Registration fills it, and make_model looks a name up and hands the configuration to
// its factory.
std::map<std::string, ModelFactory, std::less<>> &factories() {
    // Function-local so that registrations from any translation unit find it constructed.
    static std::map<std::string, ModelFactory, std::less<>> instance;
    return instance;
}

}  // namespace

// The base version accepts every value, NaN included.
void ForecastModel::validate(double) const {}

bool register_model_factory(const std::string &kind, ModelFactory factory) {
    // Registering a kind again replaces its earlier factory.
    factories()[kind] = std::move(factory);
    return true;
}

bool has_model_factory(std::string_view kind) { return factories().count(kind) > 0; }

std::unique_ptr<ForecastModel> make_model(std::string_view kind, const Json &config) {
    auto found = factories().find(kind);
    if (found == factories().end()) {
        fail(ErrorKind::Unsupported, "forecasting algorithm '", kind,
             "' is not available in this build");
    }
    return found->second(config);
}

}  // namespace tse::forecasting
