// engine/src/core/value.cc
#include "tse/core/value.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>

#include "tse/core/error.h"

namespace tse {

namespace {

// Gives the engine's dynamic value its equality, hashing, checked access and nesting depth.
// Equality and hashing work as a pair: a record finds its keys through the hash, so values that
// compare equal have to hash alike, and numbers of both kinds pass through `exact_long` for that
// reason. Depth is counted by walking lists and records, while an object keeps its own in
// `nesting_`, raised through `hold` and `wrap`, so that a handle's depth is read and not walked.
// Shared payloads are checked for null on construction, which lets the accessors and comparisons
// dereference them without a test.
std::size_t mix(std::uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    return static_cast<std::size_t>(x);
}

// The shifts of `seed` make the result depend on the order of the calls, so lists with the same
// items in another order generally hash apart.
std::size_t combine(std::size_t seed, std::size_t h) {
    return seed ^ (h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

// Two to the power 63, which a double holds exactly. The largest long is one less and would round
// up to this same double, so it could not serve as a strict bound.
constexpr double kTwo63 = 9223372036854775808.0;

// The long a double equals exactly, if any.
bool exact_long(double d, long long &out) {
    // Written as a negated range test so that NaN, which fails every comparison, is refused too.
    // It has to come before the cast, which is undefined out of range. 3.0 passes and gives 3; 2.5
    // fails against its floor of 2.
    if (!(d >= -kTwo63 && d < kTwo63) || d != std::floor(d)) return false;
    out = static_cast<long long>(d);
    return true;
}

bool numbers_equal(const Value &a, const Value &b) {
    if (a.kind() == ValueKind::Long && b.kind() == ValueKind::Long)
        return a.as_long() == b.as_long();
    if (a.kind() == ValueKind::Double && b.kind() == ValueKind::Double) {
        const double x = a.as_double(), y = b.as_double();
        // NaN counts as equal to NaN, unlike in plain arithmetic, so that a value always equals
        // itself.
        return x == y || (std::isnan(x) && std::isnan(y));
    }
    // One side is a long and the other a double. They are compared as longs because widening would
    // round: 9007199254740993 would become 9007199254740992.0 and seem equal to that double.
    const long long n = a.kind() == ValueKind::Long ? a.as_long() : b.as_long();
    const double d = a.kind() == ValueKind::Double ? a.as_double() : b.as_double();
    long long whole = 0;
    return exact_long(d, whole) && whole == n;
}

}  // namespace

// Hashes by address, so distinct objects hash apart whatever they contain. A type whose `equals`
// accepts two distinct objects needs a hash that agrees with it.
std::size_t Object::hash() const { return std::hash<const void *>{}(this); }

const char *value_kind_name(ValueKind kind) {
    switch (kind) {
        case ValueKind::Null:
            return "null";
        case ValueKind::Bool:
            return "bool";
        case ValueKind::Long:
            return "long";
        case ValueKind::Double:
            return "double";
        case ValueKind::Str:
            return "str";
        case ValueKind::List:
            return "list";
        case ValueKind::Record:
            return "record";
        case ValueKind::Handle:
            return "handle";
        case ValueKind::Opaque:
            return "opaque";
    }
    return "unknown";
}

namespace {

// Returns the depth counted from the root, not from `value`. A plain 1 gives 0, an empty list 1,
// and [[1]] gives 2.
std::size_t nesting_within(const Value &value, std::size_t depth) {
    // Ends the recursion one level past the limit. The result then says "too deep" and not how
    // deep.
    if (depth > kMaxNesting) return depth;
    std::size_t deepest = depth;
    if (value.kind() == ValueKind::List) {
        for (const Value &item : value.as_list())
            deepest = std::max(deepest, nesting_within(item, depth + 1));
        return std::max(deepest, depth + 1);
    }
    if (value.kind() == ValueKind::Record) {
        for (const auto &entry : value.as_record().entries())
            deepest = std::max(deepest, nesting_within(entry.second, depth + 1));
        return std::max(deepest, depth + 1);
    }
    // A handle adds the depth it has stored: met at depth 2 with a nesting of 3, it gives 5.
    if (value.kind() == ValueKind::Handle && value.as_handle())
        return depth + value.as_handle()->nesting();
    return depth;
}

}  // namespace

std::size_t nesting_of(const Value &value) { return nesting_within(value, 0); }

// A depth of exactly `kMaxNesting` still passes.
void check_nesting(std::size_t depth, ErrorKind kind, const std::string &what) {
    if (depth > kMaxNesting)
        fail(kind, what, ": lists and records nest deeper than the limit of ", kMaxNesting,
             " levels");
}

// Holding something adds a level, so a held depth equal to the limit is already too much. The test
// precedes the store, which leaves `nesting_` as it was when the value is refused.
void Object::hold_depth(std::size_t depth, const char *what) {
    if (depth >= kMaxNesting)
        fail(ErrorKind::IllegalArgument, what, ": values held one in another nest deeper than ",
             "the limit of ", kMaxNesting, " levels");
    // The stored depth only rises here; letting go of a held value does not lower it.
    if (depth + 1 > nesting()) nesting_.store(depth + 1, std::memory_order_relaxed);
}

void Object::hold(const Value &value, const char *what) { hold_depth(nesting_of(value), what); }

// Takes over the inner depth without adding a level: wrapping an object of depth 3 needs 3, where
// holding it would need 4.
void Object::wrap(const Object &inner) {
    if (inner.nesting() > nesting()) nesting_.store(inner.nesting(), std::memory_order_relaxed);
}

void Object::wrap(const Value &inner) {
    const std::size_t depth = nesting_of(inner);
    if (depth > nesting()) nesting_.store(depth, std::memory_order_relaxed);
}

Value::Value(List items) : data_(std::make_shared<const List>(std::move(items))) {}
Value::Value(Record record) : data_(std::make_shared<const Record>(std::move(record))) {}

// `items` has been moved from when the body runs, so the check reads the pointer back from
// `data_`.
Value::Value(std::shared_ptr<const List> items) : data_(std::move(items)) {
    TSE_CHECK(std::get<std::shared_ptr<const List>>(data_), "Value: a null list");
}
Value::Value(std::shared_ptr<const Record> record) : data_(std::move(record)) {
    TSE_CHECK(std::get<std::shared_ptr<const Record>>(data_), "Value: a null record");
}
Value::Value(std::shared_ptr<Object> handle) : data_(std::move(handle)) {
    TSE_CHECK(std::get<std::shared_ptr<Object>>(data_), "Value: a null handle");
}
Value::Value(std::shared_ptr<OpaqueValue> opaque) : data_(std::move(opaque)) {
    TSE_CHECK(std::get<std::shared_ptr<OpaqueValue>>(data_), "Value: a null opaque value");
}

// Tests the kind before `std::get`, so that a mismatch is reported with both kind names instead of
// as a bad variant access.
template <class T>
const T &Value::get(ValueKind wanted) const {
    if (kind() != wanted) {
        fail(ErrorKind::IllegalArgument, "expected a ", value_kind_name(wanted), " value, got ",
             value_kind_name(kind()));
    }
    return std::get<T>(data_);
}

bool Value::as_bool() const { return get<bool>(ValueKind::Bool); }
long long Value::as_long() const { return get<long long>(ValueKind::Long); }
// A long is accepted and widened, which can round beyond 2^53. The reverse does not hold:
// `as_long` refuses a double, even a whole one.
double Value::as_double() const {
    if (kind() == ValueKind::Long) return static_cast<double>(std::get<long long>(data_));
    return get<double>(ValueKind::Double);
}
const std::string &Value::as_str() const { return get<std::string>(ValueKind::Str); }
const List &Value::as_list() const { return *list_ptr(); }
const Record &Value::as_record() const { return *record_ptr(); }
const std::shared_ptr<const List> &Value::list_ptr() const {
    return get<std::shared_ptr<const List>>(ValueKind::List);
}
const std::shared_ptr<const Record> &Value::record_ptr() const {
    return get<std::shared_ptr<const Record>>(ValueKind::Record);
}
const std::shared_ptr<Object> &Value::as_handle() const {
    return get<std::shared_ptr<Object>>(ValueKind::Handle);
}
const std::shared_ptr<OpaqueValue> &Value::as_opaque() const {
    return get<std::shared_ptr<OpaqueValue>>(ValueKind::Opaque);
}

bool Value::operator==(const Value &other) const {
    // Has to come before the kind test, or the long 1 and the double 1.0 would differ.
    if (is_number() && other.is_number()) return numbers_equal(*this, other);
    if (kind() != other.kind()) return false;
    switch (kind()) {
        case ValueKind::Null:
            return true;
        case ValueKind::Bool:
            return as_bool() == other.as_bool();
        case ValueKind::Str:
            return as_str() == other.as_str();
        case ValueKind::List:
            // A shared list equals itself without a walk through its items.
            return list_ptr() == other.list_ptr() || as_list() == other.as_list();
        case ValueKind::Record:
            return record_ptr() == other.record_ptr() || as_record() == other.as_record();
        case ValueKind::Handle:
            return as_handle() == other.as_handle() || as_handle()->equals(*other.as_handle());
        case ValueKind::Opaque:
            return as_opaque() == other.as_opaque() || as_opaque()->equals(*other.as_opaque());
        default:
            return false;  // numbers are handled above
    }
}

std::size_t Value::hash() const {
    switch (kind()) {
        case ValueKind::Null:
            return 0x6e756c6cULL;
        case ValueKind::Bool:
            return as_bool() ? 0x74727565ULL : 0x66616c73ULL;
        case ValueKind::Long:
            return mix(static_cast<std::uint64_t>(as_long()));
        case ValueKind::Double: {
            const double d = as_double();
            long long whole = 0;
            // A whole double hashes as the long it equals, so 2.0 and 2 agree. It also brings 0.0
            // and -0.0 together, which are equal but differ in their bits.
            if (exact_long(d, whole)) return mix(static_cast<std::uint64_t>(whole));
            // NaN has many bit patterns that all compare equal here, so they share one hash.
            if (std::isnan(d)) return 0x4e614eULL;
            std::uint64_t bits = 0;
            std::memcpy(&bits, &d, sizeof bits);
            return mix(bits);
        }
        case ValueKind::Str:
            return std::hash<std::string>{}(as_str());
        case ValueKind::List: {
            std::size_t h = 0x6c697374ULL;
            for (const Value &v : as_list()) h = combine(h, v.hash());
            return h;
        }
        case ValueKind::Record: {
            // Order-free, as record equality is.
            std::size_t h = 0x7265636fULL;
            // The sum makes the order of entries irrelevant, while `combine` ties each value to
            // its key, so swapping the values of two keys generally changes the hash.
            for (const auto &[key, value] : as_record().entries())
                h += combine(Value(std::visit([](const auto &k) { return Value(k); }, key)).hash(),
                             value.hash());
            return h;
        }
        case ValueKind::Handle:
            return as_handle()->hash();
        case ValueKind::Opaque:
            return as_opaque()->hash();
    }
    return 0;
}

std::size_t Record::KeyHash::operator()(const Key &k) const {
    return std::visit([](const auto &key) { return Value(key).hash(); }, k);
}

// Overwriting keeps the key's first position: setting a=1, b=2, a=3 leaves a=3 before b=2.
void Record::set(Key key, Value value) {
    auto found = index_.find(key);
    if (found != index_.end()) {
        entries_[found->second].second = std::move(value);
        return;
    }
    // The index entry goes first, while `entries_.size()` is still the new entry's position and
    // `key` has not yet been moved from.
    index_.emplace(key, entries_.size());
    entries_.emplace_back(std::move(key), std::move(value));
}

// The pointer leads into `entries_`, so a later `set` that adds a key can invalidate it. Null
// means the key is absent; a stored null value gives a valid pointer.
const Value *Record::find(const Key &key) const {
    auto found = index_.find(key);
    return found == index_.end() ? nullptr : &entries_[found->second].second;
}

bool Record::operator==(const Record &other) const {
    if (size() != other.size()) return false;
    // Keys are unique and the sizes match, so finding each of ours in the other record is enough.
    for (const auto &[key, value] : entries_) {
        const Value *theirs = other.find(key);
        if (theirs == nullptr || !(*theirs == value)) return false;
    }
    return true;
}

}  // namespace tse
