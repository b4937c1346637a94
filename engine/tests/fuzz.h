// engine/tests/fuzz.h
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tse/core/error.h"
#include "tse/core/rng.h"

namespace tse::testing {

// Every parser must answer random and truncated input with an engine error, never a crash,
// a hang or another exception type.
// Runs `attempt`: success and engine errors are both answers; any other exception is a failure.
template <class Attempt>
void expect_engine_error_or_success(Attempt attempt, const std::string &about = "") {
    try {
        attempt();
    } catch (const tse::EngineException &) {
    } catch (const std::exception &e) {
        ADD_FAILURE() << "non-engine exception " << e.what() << about;
    }
}

template <class Parse>
void fuzz(const std::string &valid, Parse parse) {
    tse::Rng rng(11);
    auto check = [&](const std::string &text) {
        expect_engine_error_or_success([&] { parse(text); }, " for " + text.substr(0, 80));
    };
    for (size_t cut = 0; cut < valid.size(); cut += std::max<size_t>(1, valid.size() / 300)) {
        check(valid.substr(0, cut));
    }
    for (int i = 0; i < 3000; ++i) {
        std::string damaged = valid;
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

}  // namespace tse::testing
