// engine/tests/forecasting/season_selector_test.cc
// The season selector on series whose scale or wandering level once misled it.
#include "tse/forecasting/season_selector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using tse::forecasting::SeasonSelector;

constexpr double kPi = 3.14159265358979323846;

// Sines of the given (period, amplitude) on a level that is a random walk of step `wander`
// (0: a flat level), plus white noise of deviation `noise`.
std::vector<double> series(std::size_t n, const std::vector<std::pair<double, double>> &seasons,
                           double wander, unsigned seed, double noise = 0.3) {
    std::mt19937_64 rng(seed);
    std::normal_distribution<double> normal;
    std::vector<double> y(n);
    double level = 0.0;
    for (std::size_t t = 0; t < n; ++t) {
        level += wander * normal(rng);
        y[t] = level + noise * normal(rng);
        for (auto [period, amplitude] : seasons)
            y[t] += amplitude * std::sin(2 * kPi * double(t) / period);
    }
    return y;
}

std::vector<double> scaled(std::vector<double> y, double factor) {
    for (double &v : y) v *= factor;
    return y;
}

TEST(SeasonSelector, TheAnswerDoesNotDependOnTheScale) {
    const SeasonSelector selector(0.0, std::nullopt);
    const auto yearly = series(240, {{12, 3.0}}, 0.0, 1);
    const auto daily_weekly = series(672, {{24, 3.0}, {7, 2.0}}, 0.0, 2);
    for (double factor : {1.0, 1e300, 1e-300, 1e-310}) {
        SCOPED_TRACE(factor);
        EXPECT_EQ(selector.season_length(scaled(yearly, factor)), 12);
        EXPECT_EQ(selector.multi_season_length(3, scaled(daily_weekly, factor)),
                  (std::vector<long long>{24, 7}));
    }
}

TEST(SeasonSelector, RandomWalksHaveNoSeason) {
    const SeasonSelector selector(0.0, std::nullopt);
    for (std::size_t n : {5000u, 10000u}) {
        for (unsigned seed = 0; seed < 5; ++seed) {
            SCOPED_TRACE(std::to_string(n) + " steps, seed " + std::to_string(seed));
            EXPECT_TRUE(selector.multi_season_length(2, series(n, {}, 1.0, seed)).empty());
        }
    }
}

TEST(SeasonSelector, BothOfTwoPlainSeasonsAreFound) {
    // One season's share of the autocorrelation at the other's lag must not hide it: at lag 24
    // a season of 7 weighs cos(2 pi 24/7) = -0.9.
    const SeasonSelector selector(0.0, std::nullopt);
    const struct {
        const char *name;
        std::vector<std::pair<double, double>> seasons;
    } cases[] = {
        {"coprime, the longer stronger", {{24, 10.0}, {7, 5.0}}},
        {"coprime, equal", {{24, 10.0}, {7, 10.0}}},
        {"coprime, the shorter stronger", {{7, 10.0}, {24, 5.0}}},
        {"nested", {{24, 10.0}, {168, 5.0}}},
        {"coprime, nearer", {{17, 10.0}, {10, 5.0}}},
        {"far apart", {{7, 10.0}, {30, 5.0}}},
        {"farther apart", {{7, 10.0}, {200, 10.0}}},
    };
    for (const auto &c : cases) {
        std::vector<long long> expected;
        for (auto [period, amplitude] : c.seasons) expected.push_back(period);
        std::sort(expected.begin(), expected.end());
        for (unsigned seed = 0; seed < 10; ++seed) {
            SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
            auto found = selector.multi_season_length(3, series(2000, c.seasons, 0.0, seed, 1.0));
            std::sort(found.begin(), found.end());
            EXPECT_EQ(found, expected);
        }
    }
    // the same random walks as above give none, at the length of these series too
    for (unsigned seed = 0; seed < 10; ++seed) {
        SCOPED_TRACE(seed);
        EXPECT_TRUE(selector.multi_season_length(3, series(2000, {}, 1.0, seed)).empty());
    }
}

TEST(SeasonSelector, SeasonsOnAWanderingLevelAreStillFound) {
    const SeasonSelector selector(0.0, std::nullopt);
    for (unsigned seed = 0; seed < 5; ++seed) {
        SCOPED_TRACE(seed);
        EXPECT_EQ(selector.multi_season_length(2, series(600, {{12, 3.0}}, 0.5, seed)),
                  (std::vector<long long>{12}));
        // a quadratic level, as a growing series has
        auto curved = series(600, {{12, 3.0}}, 0.0, seed);
        for (std::size_t t = 0; t < curved.size(); ++t) curved[t] += 1e-4 * double(t * t);
        EXPECT_EQ(selector.season_length(curved), 12);
    }
}

}  // namespace
