// engine/tests/fuzz.h
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "tse/core/error.h"
#include "tse/core/json_io.h"
#include "tse/core/rng.h"

namespace tse::testing {

// Every parser must answer random and truncated input with an engine error, never a crash,
// a hang or another exception type.
// Runs `attempt`: success and engine errors are both answers; any other exception is a failure.
template <class Attempt>
void expect_engine_error_or_success(Attempt attempt, const std::string &about = "") {
    // Engine errors are caught first and dropped. Something thrown that does not derive from
    // std::exception passes both handlers and reaches the caller.
    try {
        attempt();
    } catch (const tse::EngineException &) {
    } catch (const std::exception &e) {
        // ADD_FAILURE records the failure without returning, so a fuzz loop goes on to its next
        // input.
        ADD_FAILURE() << "non-engine exception " << e.what() << about;
    }
}

// Feeds `parse` three kinds of text in turn: prefixes of `valid`, copies with a few bytes
// overwritten, and pure noise. `valid` must not be empty, since the second stage indexes into it.
template <class Parse>
void fuzz(const std::string &valid, Parse parse) {
    // The seed is fixed, so a failing input comes back on the next run.
    tse::Rng rng(11);
    auto check = [&](const std::string &text) {
        expect_engine_error_or_success([&] { parse(text); }, " for " + text.substr(0, 80));
    };
    // About 300 prefixes whatever the size: 900 bytes give a step of 3 and cuts 0, 3, ... 897.
    // Below 600 bytes the step is 1, and the max keeps it from being 0 below 300.
    for (size_t cut = 0; cut < valid.size(); cut += std::max<size_t>(1, valid.size() / 300)) {
        check(valid.substr(0, cut));
    }
    for (int i = 0; i < 3000; ++i) {
        std::string damaged = valid;
        // One to four writes per copy. Positions may repeat and a byte may be replaced by itself,
        // so a copy can still be valid; success is an accepted answer.
        for (int k = 0; k < 1 + i % 4; ++k)
            damaged[rng.below(damaged.size())] = static_cast<char>(rng.below(256));
        check(damaged);
    }
    for (int i = 0; i < 500; ++i) {
        std::string noise(rng.below(256), ' ');
        for (char &c : noise) c = static_cast<char>(rng.below(256));
        check(noise);
    }
}

// Every single-field change: numbers to extremes, lists emptied and lengthened, keys dropped,
// flags flipped and texts replaced. Calls `visit(description, changed document)`.
inline void mutate_each_field(
    const tse::Json &document,
    const std::function<void(const std::string &, const tse::Json &)> &visit) {
    constexpr long long top = std::numeric_limits<long long>::max();
    constexpr long long bottom = std::numeric_limits<long long>::min();
    const std::vector<tse::Json> extremes = {0,   -1,     1,          2,          1000000,
                                             top, bottom, top - 1,    1e308,      -1e308,
                                             0.5, "NaN",  "Infinity", "-Infinity"};
    // A std::function rather than auto, because the lambda calls itself through `walk`.
    std::function<void(const tse::Json &, const tse::Json::json_pointer &)> walk =
        [&](const tse::Json &node, const tse::Json::json_pointer &at) {
            auto changed_to = [&](const std::string &what, const tse::Json &value) {
                // Each change starts from a fresh copy of the whole document, so changes never add
                // up.
                tse::Json changed = document;
                changed[at] = value;
                visit(at.to_string() + " " + what, changed);
            };
            // A null matches no branch and stays as it is, though its parent object still drops
            // its key.
            if (node.is_number()) {
                for (const tse::Json &v : extremes) changed_to("= " + v.dump(), v);
            } else if (node.is_boolean()) {
                changed_to("flipped", !node.get<bool>());
            } else if (node.is_string()) {
                changed_to("= \"x\"", "x");
            } else if (node.is_array()) {
                changed_to("emptied", tse::Json::array());
                tse::Json longer = node;
                // Repeating the last element keeps the list's element type; an empty list has none
                // to repeat and gets 0.5.
                longer.push_back(node.empty() ? tse::Json(0.5) : node.back());
                changed_to("lengthened", longer);
                for (std::size_t i = 0; i < node.size(); ++i) walk(node[i], at / i);
            } else if (node.is_object()) {
                for (const auto &item : node.items()) {
                    tse::Json dropped = node;
                    dropped.erase(item.key());
                    changed_to("without " + item.key(), dropped);
                    walk(item.value(), at / item.key());
                }
            }
        };
    walk(document, tse::Json::json_pointer());
}

}  // namespace tse::testing
