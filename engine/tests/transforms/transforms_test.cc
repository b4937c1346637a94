// engine/tests/transforms/transforms_test.cc
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tse/core/error.h"
#include "tse/transforms/expressions.h"
#include "tse/transforms/math.h"
#include "tse/transforms/segmentation.h"
#include "tse/transforms/stat_tests.h"

namespace {

using namespace tse;
using tse::collections::ObservationCollection;
using tse::collections::ValueColumn;

// Gives value i the tick 3 * i, so four values sit at ticks 0, 3, 6 and 9. Ticks past the first
// differ from positions, which lets a test notice code that mixes up the two.
ObservationCollection::Ptr doubles(std::vector<double> x) {
    std::vector<long long> ticks(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) ticks[i] = static_cast<long long>(i) * 3;
    return ObservationCollection::sorted(std::move(ticks), ValueColumn(std::move(x)));
}

TEST(Expressions, CompareLikeValuesAndAnswerFalseForUnlikeOnes) {
    using E = transforms::Expression;
    using Op = E::Op;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        Op op;
        Value left, right;
        bool expected;
    };
    // Integers and doubles compare by numeric value, so 1 < 1.5 holds and 1 != 1.0 does not. A
    // bool does not count as a number, and ordering unlike kinds, or null or NaN against a number,
    // answers false instead of throwing. Equality differs from ordering: NaN equals NaN.
    const Case cases[] = {
        {Op::Lt, 1LL, 1.5, true},   {Op::Ge, 2.0, 2LL, true},  {Op::Gt, "b", "a", true},
        {Op::Lt, nan, 1.0, false},  {Op::Ge, nan, 1.0, false}, {Op::Lt, Value(), 1.0, false},
        {Op::Le, "a", 1.0, false},  {Op::Eq, nan, nan, true},  {Op::Ne, 1LL, 1.0, false},
        {Op::Le, true, 1.0, false}, {Op::And, 1LL, "", false}, {Op::Or, Value(), 0.5, true},
    };
    for (const auto &c : cases) {
        const auto e = E::binary(c.op, E::value(), E::constant(c.right));
        EXPECT_EQ(transforms::truth(e->evaluate(c.left)), c.expected) << e->text();
    }
    EXPECT_TRUE(transforms::truth(E::is_null(E::value())->evaluate(nan)));
    // A null operand is refused when the expression is built, before any evaluation.
    EXPECT_THROW(E::binary(Op::Lt, nullptr, E::value()), EngineException);
}

TEST(Expressions, FiltersTestDoublesAsTheyTestValues) {
    // The filter's shortcut for doubles must agree with evaluating each value, including for
    // the expressions it does not take the shortcut for.
    using E = transforms::Expression;
    using Op = E::Op;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const auto v = E::value();
    const auto c = [](Value x) { return E::constant(std::move(x)); };
    // Plain comparisons, with the constant on either side, stand beside bare leaves, nested logic
    // and constants that are NaN, infinite or text. The And entry accepts values above -1 and
    // below 3: 2.9999 passes, while -1, 3 and NaN fail.
    const E::Ptr expressions[] = {
        v,
        c(0LL),
        c(2.5),
        E::binary(Op::Gt, v, c(0.5)),
        E::binary(Op::Le, c(1LL), v),
        E::binary(Op::Lt, v, c(nan)),
        E::binary(Op::Ge, v, c(-inf)),
        E::binary(Op::And, E::binary(Op::Gt, v, c(-1.0)),
                  E::negation(E::binary(Op::Ge, v, c(3LL)))),
        E::binary(Op::Or, E::is_null(v), v),
        E::is_null(c(1LL)),
        E::binary(Op::Eq, v, c(1LL)),
        E::binary(Op::Lt, v, c("a")),
        E::binary(Op::Gt, E::binary(Op::Gt, v, c(0.0)), c(0.5)),
        E::negation(E::binary(Op::Ne, v, c(nan))),
    };
    // Several values lie exactly on constants used above, such as 0.5, 1 and 3, where strict and
    // non-strict comparisons part.
    const std::vector<double> xs = {0.0, -0.0, 0.5, 1.0, 2.9999, 3.0, -1.0, -2.0, nan, inf, -inf};
    for (const auto &e : expressions) {
        transforms::Filter filter(e);
        std::vector<char> fast;
        filter.test_doubles(xs.data(), xs.size(), fast);
        ASSERT_EQ(fast.size(), xs.size());
        for (std::size_t i = 0; i < xs.size(); ++i)
            EXPECT_EQ(fast[i] != 0, filter(Value(xs[i]))) << e->text() << " at " << xs[i];
    }
}

TEST(StatTests, MacKinnonPValuesRiseWithTheStatisticWithinTheirBounds) {
    namespace stats = transforms::stats;
    double previous = 0.0;
    // The step 0.25 is exact in binary, so t really reaches 3.0. Equal neighbours are accepted,
    // which lets p stay flat at a bound; a NaN would fail the comparisons.
    for (double t = -20.0; t <= 3.0; t += 0.25) {
        const double p = stats::mackinnon_p_value(t);
        EXPECT_GE(p, previous) << t;
        EXPECT_GE(p, 0.0);
        EXPECT_LE(p, 1.0);
        previous = p;
    }
    // the 5 % critical value of the constant-only test for large samples is about -2.86
    EXPECT_NEAR(stats::mackinnon_p_value(-2.86), 0.05, 0.002);
}

TEST(StatTests, TheThresholdHasTwoRegimes) {
    namespace stats = transforms::stats;
    stats::TestResult r;
    r.statistic = -3.0;
    r.p_value = 0.04;
    // A positive threshold is compared with the p-value: 0.04 passes 0.05 but not 0.01. A negative
    // one is compared with the statistic: -3.0 lies below -2.9 but not below -3.45.
    EXPECT_TRUE(stats::stationary(r, 0.05));
    EXPECT_FALSE(stats::stationary(r, 0.01));
    EXPECT_TRUE(stats::stationary(r, -2.9));
    EXPECT_FALSE(stats::stationary(r, -3.45));
    EXPECT_THROW(stats::check_threshold(1.0, "adf"), EngineException);
    EXPECT_NO_THROW(stats::check_threshold(0.0, "adf"));
}

TEST(Segmentation, SegmentsPartitionTheInputWhateverTheRule) {
    namespace seg = transforms::segmentation;
    std::vector<double> x;
    // i / 30 is integer division, so the sine rides on levels 0, 4 and 8, with jumps at samples 30
    // and 60.
    for (int i = 0; i < 90; ++i) x.push_back(std::sin(i * 0.7) + (i / 30) * 4.0);
    const auto c = doubles(x);
    const std::shared_ptr<transforms::Transform> rules[] = {
        seg::static_threshold(2.0), seg::dynamic_threshold(0.3, 2.0, 0.5),
        seg::regression(0.5, 3, false), seg::statistical_change_point(5, 2.0), seg::cusum(3.0)};
    for (const auto &rule : rules) {
        const auto out = rule->apply(*c);
        // Counts the input positions consumed so far, across segments. Each segment must continue
        // at this position, so a gap, an overlap or a reordering shows as a tick mismatch, and the
        // final count exposes a lost tail.
        std::size_t covered = 0;
        for (std::size_t s = 0; s < out->size(); ++s) {
            const auto segment =
                std::dynamic_pointer_cast<ObservationCollection>(out->value(s).as_handle());
            ASSERT_TRUE(segment);
            EXPECT_EQ(out->tick(s), c->tick(covered));
            for (std::size_t i = 0; i < segment->size(); ++i, ++covered)
                EXPECT_EQ(segment->tick(i), c->tick(covered));
        }
        EXPECT_EQ(covered, c->size());
    }
}

TEST(MathTransforms, NoiseIsTheSameOnEveryRun) {
    const auto c = doubles(std::vector<double>(200, 1.0));
    const auto t = transforms::math::awgn(0.0, 1.0);
    // One transform object is applied twice, so no random state may carry over between runs. The
    // later comparison with the input rules out a transform that adds nothing, which would pass
    // the first check.
    const auto a = t->apply(*c), b = t->apply(*c);
    EXPECT_TRUE(a->equals(*b));
    EXPECT_FALSE(a->equals(*c));
}

TEST(MathTransforms, NonNumericValuesAreRefusedNamingTheTick) {
    const auto c = ObservationCollection::sorted({4, 9}, ValueColumn(std::vector<Value>{1.0, "x"}));
    try {
        transforms::math::zscore()->apply(*c);
        FAIL() << "no error";
    } catch (const EngineException &e) {
        // The text value is at position 1 but tick 9, so the message has to give the tick, not the
        // index.
        EXPECT_NE(e.message().find("tick 9 is a str"), std::string::npos) << e.message();
    }
}

}  // namespace
