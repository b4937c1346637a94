// engine/tests/fuzz.h
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "tse/core/error.h"

namespace tse::testing {

// Every parser must answer random and truncated input with an engine error, never a crash,
// a hang or another exception type.
template <class Parse>
void fuzz(const std::string &valid, Parse parse) {
    std::mt19937_64 rng(11);
    auto expect_engine_error_or_success = [&](const std::string &text) {
        try {
            parse(text);
        } catch (const tse::EngineException &) {
        } catch (const std::exception &e) {
            ADD_FAILURE() << "non-engine exception " << e.what() << " for " << text.substr(0, 80);
        }
    };
    for (size_t cut = 0; cut < valid.size(); cut += std::max<size_t>(1, valid.size() / 300)) {
        expect_engine_error_or_success(valid.substr(0, cut));
    }
    std::uniform_int_distribution<int> byte(0, 255);
    for (int i = 0; i < 3000; ++i) {
        std::string damaged = valid;
        std::uniform_int_distribution<size_t> where(0, damaged.size() - 1);
        for (int k = 0; k < 1 + i % 4; ++k) damaged[where(rng)] = static_cast<char>(byte(rng));
        expect_engine_error_or_success(damaged);
    }
    for (int i = 0; i < 500; ++i) {
        std::string noise(static_cast<size_t>(byte(rng)), ' ');
        for (char &c : noise) c = static_cast<char>(byte(rng));
        expect_engine_error_or_success(noise);
    }
}

}  // namespace tse::testing
