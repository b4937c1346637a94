// engine/tests/numeric/distributions_test.cc
#include "tse/numeric/distributions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace tse::numeric;

// Checks the incomplete gamma and beta functions, and the chi-square, F and normal probabilities,
// in three independent ways. A table compares them with outside values and closed forms,
// identities then tie pairs of results to one another, and the last test pins the ends of the
// domains. There the tails must reach exactly 0 or 1, while NaN or out-of-domain arguments must
// come back as NaN. The tests share no state, so their order is free.
TEST(Distributions, MatchReferenceValuesAndClosedForms) {
    struct Case {
        const char *what;
        double got, expected;
    };
    const Case cases[] = {
        // reference values of scipy.special / scipy.stats
        {"P(2.5, 1.7)", gamma_p(2.5, 1.7), 0.36143007689620493},
        {"Q(0.5, 30)", gamma_q(0.5, 30.0), 9.485737571073857e-15},
        {"I(0.3; 2, 3.5)", beta_i(2.0, 3.5, 0.3), 0.41170250234256467},
        {"I(0.97; 40, 0.7)", beta_i(40.0, 0.7, 0.97), 0.185803353119504},
        {"chi2 sf(12.3; 5)", chi2_sf(12.3, 5), 0.03090046463546092},
        {"F sf(3.1; 4, 17)", f_sf(3.1, 4, 17), 0.04357185854128897},
        {"F sf(0.2; 7, 3)", f_sf(0.2, 7, 3), 0.9633266457818135},
        // closed forms: chi2 with 2 df, F with 2 numerator df
        {"chi2 sf(3.3; 2)", chi2_sf(3.3, 2), std::exp(-3.3 / 2)},
        {"F sf(1.7; 2, 9)", f_sf(1.7, 2, 9), std::pow(1 + 2 * 1.7 / 9, -4.5)},
        {"normal cdf(1.96)", normal_cdf(1.96), 0.9750021048517795},
    };
    // Dividing by the expected value makes the tolerance relative. The Q(0.5, 30) row is near
    // 1e-14, so an absolute bound of 1e-10 would accept even zero.
    for (const auto &c : cases) EXPECT_NEAR(c.got / c.expected, 1.0, 1e-10) << c.what;
}

TEST(Distributions, ComplementsAndSymmetriesHold) {
    for (double a : {0.3, 1.0, 4.5, 60.0})
        for (double x : {0.01, 0.9, 5.0, 80.0})
            EXPECT_NEAR(gamma_p(a, x) + gamma_q(a, x), 1.0, 1e-13);
    // Reflecting x to 1 - x swaps the two shape parameters, hence 2.5 and 0.8 trade places.
    for (double x : {0.05, 0.5, 0.95})
        EXPECT_NEAR(beta_i(2.5, 0.8, x), 1.0 - beta_i(0.8, 2.5, 1.0 - x), 1e-13);
}

TEST(Distributions, EdgesAndBadArgumentsGiveLimitsOrNaN) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(chi2_sf(0.0, 3), 1.0);
    // A chi-square variable cannot be negative, so the whole mass lies above -1.
    EXPECT_EQ(chi2_sf(-1.0, 3), 1.0);
    EXPECT_EQ(f_sf(std::numeric_limits<double>::infinity(), 2, 3), 0.0);
    EXPECT_TRUE(std::isnan(chi2_sf(nan, 3)));
    EXPECT_TRUE(std::isnan(gamma_p(-1.0, 1.0)));
    EXPECT_TRUE(std::isnan(beta_i(1.0, 1.0, 1.5)));
}

}  // namespace
