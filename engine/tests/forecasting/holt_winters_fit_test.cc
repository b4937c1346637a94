// engine/tests/forecasting/holt_winters_fit_test.cc
#include "../src/forecasting/holt_winters_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

using tse::forecasting::hw::natural_size;
using tse::forecasting::hw::one_step_sse;

// The reverse-mode gradient of the one-step error against central differences.
TEST(HoltWintersFit, GradientMatchesFiniteDifferences) {
    // The generator is seeded once and drawn from across both loops, so each of the six
    // combinations fits different noise, yet every run repeats the same values.
    std::mt19937_64 rng(5);
    std::normal_distribution<double> noise(0.0, 1.0);
    for (bool multiplicative : {false, true}) {
        for (long long s : {1LL, 4LL, 7LL}) {
            SCOPED_TRACE(std::to_string(s) + (multiplicative ? " multiplicative" : " additive"));
            std::vector<double> y(40);
            for (size_t t = 0; t < y.size(); ++t)
                y[t] = 30.0 + 0.2 * double(t) + 2.0 * std::sin(double(t)) + noise(rng);
            std::vector<double> nat(natural_size(s));
            nat[0] = 0.35;
            nat[1] = 0.05;
            nat[2] = s > 1 ? 0.2 : 0.0;
            nat[3] = 29.0;
            nat[4] = 0.3;
            // Only s - 1 seasonal entries are set, from index 5 on, so s = 1 sets none. For s = 4
            // the offsets are -0.03, 0 and 0.03, around 0 when additive and around 1 when
            // multiplicative.
            for (long long i = 0; i + 1 < s; ++i)
                nat[5 + i] = (multiplicative ? 1.0 : 0.0) + 0.03 * double(i % 3 - 1);
            std::vector<double> grad, ignored;
            double sse = one_step_sse(y, s, multiplicative, nat, grad);
            ASSERT_TRUE(std::isfinite(sse));
            for (size_t i = 0; i < nat.size(); ++i) {
                if (s == 1 && i == 2) continue;  // no season, no gamma
                // The step grows with the parameter: 29.0 moves by 2.9e-5, while entries below 1
                // in magnitude move by 1e-6, too little to push 0.05 below zero.
                double h = 1e-6 * std::max(1.0, std::fabs(nat[i]));
                auto up = nat, down = nat;
                up[i] += h;
                down[i] -= h;
                double numeric = (one_step_sse(y, s, multiplicative, up, ignored) -
                                  one_step_sse(y, s, multiplicative, down, ignored)) /
                                 (2 * h);
                // The tolerance is relative for slopes above 1 in magnitude and an absolute 1e-5
                // below that, where rounding in the difference would swamp a relative one.
                EXPECT_NEAR(grad[i], numeric, 1e-5 * std::max(1.0, std::fabs(numeric)))
                    << "parameter " << i;
            }
        }
    }
}

}  // namespace
