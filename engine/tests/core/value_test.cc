// engine/tests/core/value_test.cc
#include "tse/core/value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "tse/core/error.h"

namespace {

using tse::List;
using tse::Record;
using tse::Value;
using tse::ValueKind;

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// A foreign value equal to another of the same number.
struct Boxed final : tse::OpaqueValue {
    explicit Boxed(int n) : n(n) {}
    bool equals(const tse::OpaqueValue &other) const override {
        // The cast gives null for an opaque of another type, so such a pair compares unequal
        // instead of failing.
        auto *o = dynamic_cast<const Boxed *>(&other);
        return o != nullptr && o->n == n;
    }
    // Built from the same number that equals compares, so equal boxes share a hash, as a hash map
    // requires.
    std::size_t hash() const override { return static_cast<std::size_t>(n); }
    int n;
};

// Sets the entries in the order given, which lets a case build the same record in two orders; a
// key given twice would keep its first place and take the last value.
Record record(std::vector<std::pair<Record::Key, Value>> entries) {
    Record r;
    for (auto &[k, v] : entries) r.set(k, v);
    return r;
}

TEST(Value, EqualityFollowsNumericValueAndHashingAgrees) {
    auto handle = std::make_shared<tse::Object>();
    struct Case {
        const char *label;
        Value a, b;
        bool equal;
    };
    // The large numbers sit where a plain conversion to double would mislead: 2^53 + 1 rounds to
    // 2^53 and the largest long rounds up to 2^63, so both pairs would wrongly come out equal.
    const std::vector<Case> cases = {
        {"long and integral double", Value(1), Value(1.0), true},
        {"negative zero", Value(0), Value(-0.0), true},
        {"long and fractional double", Value(1), Value(1.5), false},
        {"2^53 + 1 is no double", Value((1LL << 53) + 1), Value(9007199254740992.0), false},
        {"smallest long", Value(std::numeric_limits<long long>::min()),
         Value(-9223372036854775808.0), true},
        {"2^63 is beyond every long", Value(std::numeric_limits<long long>::max()),
         Value(9223372036854775808.0), false},
        {"NaN", Value(kNaN), Value(-kNaN), true},
        {"NaN and a number", Value(kNaN), Value(0.0), false},
        {"bool is not a number", Value(true), Value(1), false},
        {"null", Value(), Value(nullptr), true},
        {"null and zero", Value(), Value(0), false},
        {"text", Value("a"), Value(std::string("a")), true},
        {"text and number", Value("1"), Value(1), false},
        {"lists element-wise", Value(List{1, "x", kNaN}), Value(List{1.0, "x", kNaN}), true},
        {"lists of other length", Value(List{1}), Value(List{1, 2}), false},
        {"records whatever the order", Value(record({{"a", 1}, {2, List{}}})),
         Value(record({{2, List{}}, {"a", 1.0}})), true},
        {"record keys 1 and \"1\"", Value(record({{1, 0}})), Value(record({{"1", 0}})), false},
        {"records with another value", Value(record({{"a", 1}})), Value(record({{"a", 2}})), false},
        {"one handle", Value(handle), Value(handle), true},
        {"two handles", Value(handle), Value(std::make_shared<tse::Object>()), false},
        {"opaques by their equality", Value(std::make_shared<Boxed>(3)),
         Value(std::make_shared<Boxed>(3)), true},
        {"other opaques", Value(std::make_shared<Boxed>(3)), Value(std::make_shared<Boxed>(4)),
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.a == c.b, c.equal);
        // Compared both ways round, because a pair of different kinds could be handled by
        // different branches depending on which side comes first.
        EXPECT_EQ(c.b == c.a, c.equal);
        if (c.equal) {
            // Hashes are compared for equal pairs only, since unequal values may collide.
            EXPECT_EQ(c.a.hash(), c.b.hash());
        }
    }
    // Equal values meet in a hash map: counting as pandas' value_counts(dropna=False) does.
    std::unordered_map<Value, int, tse::ValueHash> counts;
    // Six values make four entries: 1 and 1.0 share one, the two NaNs share another, and true and
    // null stand alone.
    for (const Value &v : {Value(1), Value(1.0), Value(kNaN), Value(kNaN), Value(true), Value()})
        ++counts[v];
    EXPECT_EQ(counts.size(), 4u);
    EXPECT_EQ((counts[Value(1)]), 2);
    EXPECT_EQ((counts[Value(kNaN)]), 2);
}

TEST(Value, AccessorsNameBothKindsWhenTheValueIsAnother) {
    EXPECT_EQ(Value(7).as_double(), 7.0);
    EXPECT_EQ(Value(List{1, 2}).as_list().size(), 2u);
    EXPECT_EQ(Value(2.5).kind(), ValueKind::Double);
    // An unsigned char must become a number, not a bool or a text.
    EXPECT_EQ(Value(static_cast<unsigned char>(2)).kind(), ValueKind::Long);
    try {
        // Caught by hand instead of with EXPECT_THROW, because the kind and the exact message are
        // checked as well.
        Value("x").as_long();
        FAIL() << "no error";
    } catch (const tse::EngineException &e) {
        EXPECT_EQ(e.kind(), tse::ErrorKind::IllegalArgument);
        EXPECT_EQ(e.message(), "expected a long value, got str");
    }
    // Reading as a long is strict: 1.0 is refused although it equals Value(1), while as_double
    // above accepts the long 7.
    EXPECT_THROW(Value(1.0).as_long(), tse::EngineException);
    EXPECT_THROW(Value().as_record(), tse::EngineException);
    // An empty object pointer is refused at construction; it does not turn into a null value.
    EXPECT_THROW(Value(std::shared_ptr<tse::Object>()), tse::EngineException);
}

TEST(Record, KeepsInsertionOrderAndReplacesInPlace) {
    Record r;
    r.set("b", 1);
    r.set(5, "five");
    r.set("a", 2);
    // The second "b" replaces the value 1 but keeps the first position, so the size stays at 3.
    r.set("b", 3);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r.entries()[0].first, Record::Key("b"));
    EXPECT_EQ(r.entries()[0].second, Value(3));
    EXPECT_EQ(r.entries()[1].first, Record::Key(5));
    EXPECT_EQ(*r.find(5), Value("five"));
    // The key 5 is a number, so the text "5" finds nothing, and a failed search answers null
    // instead of throwing.
    EXPECT_EQ(r.find("5"), nullptr);
    EXPECT_EQ(r.find("z"), nullptr);
}

}  // namespace
