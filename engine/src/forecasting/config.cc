// engine/src/forecasting/config.cc
#include "tse/forecasting/config.h"

#include <cmath>

#include "tse/core/error.h"

namespace tse::forecasting {

namespace {

// Reads typed settings out of a JSON mapping, returning the caller's fallback when a key has no
// value and failing with the owner, key and offending value when its type is wrong. The readers
// share one lookup, which treats a config that is not an object, an absent key and an explicit
// null alike as having no value. They cannot notice a misspelt key, which would silently yield the
// fallback, so the key check has to run as well. The pointer found here refers into config and
// lives no longer than it does.
const Json *find(const Json &config, std::string_view key) {
    if (!config.is_object()) return nullptr;
    auto found = config.find(std::string(key));
    if (found == config.end() || found->is_null()) return nullptr;
    return &*found;
}

}  // namespace

std::optional<long long> config_optional_count(const Json &config, std::string_view key,
                                               std::string_view owner) {
    const Json *v = find(config, key);
    if (!v) return std::nullopt;
    if (v->is_boolean()) return v->get<bool>() ? 1 : 0;
    if (v->is_number_integer()) return v->get<long long>();
    if (v->is_number_float()) {
        double d = v->get<double>();
        // A float passes only if it is whole: 12.0 gives 12, 12.5 fails. The bound stays below
        // 2^63 (about 9.223e18), from where the cast would be undefined.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.2e18)
            return static_cast<long long>(d);
    }
    fail(ErrorKind::IllegalArgument, owner, ": ", key, "=", v->dump(), " must be an integer");
}

long long config_count(const Json &config, std::string_view key, long long fallback,
                       std::string_view owner) {
    return config_optional_count(config, key, owner).value_or(fallback);
}

bool config_flag(const Json &config, std::string_view key, bool fallback, std::string_view owner) {
    const Json *v = find(config, key);
    if (!v) return fallback;
    if (v->is_boolean()) return v->get<bool>();
    // Of the numbers only the integers 0 and 1 stand for a flag; 2 and 1.0 fail.
    if (v->is_number_integer() && (v->get<long long>() == 0 || v->get<long long>() == 1)) {
        return v->get<long long>() == 1;
    }
    fail(ErrorKind::IllegalArgument, owner, ": ", key, "=", v->dump(), " must be a boolean");
}

double config_number(const Json &config, std::string_view key, double fallback,
                     std::string_view owner) {
    const Json *v = find(config, key);
    if (!v) return fallback;
    if (v->is_number() && !v->is_boolean()) return v->get<double>();
    fail(ErrorKind::IllegalArgument, owner, ": ", key, "=", v->dump(), " must be a number");
}

std::string config_text(const Json &config, std::string_view key, const std::string &fallback,
                        std::string_view owner) {
    const Json *v = find(config, key);
    if (!v) return fallback;
    if (v->is_string()) return v->get<std::string>();
    fail(ErrorKind::IllegalArgument, owner, ": ", key, "=", v->dump(), " must be a text");
}

void config_check_keys(const Json &config, const std::vector<std::string> &accepted,
                       std::string_view owner) {
    // Stricter than the readers, which take a config that is not an object as empty.
    if (!config.is_object())
        fail(ErrorKind::IllegalArgument, owner, ": settings must be a mapping");
    for (const auto &[key, value] : config.items()) {
        bool known = false;
        for (const auto &a : accepted) known = known || a == key;
        if (!known) {
            std::string list;
            for (const auto &a : accepted) list += (list.empty() ? "" : ", ") + a;
            fail(ErrorKind::IllegalArgument, owner, ": unknown keyword '", key,
                 "' (accepted: ", list, ")");
        }
    }
}

}  // namespace tse::forecasting
