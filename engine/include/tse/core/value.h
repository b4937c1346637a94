// engine/include/tse/core/value.h
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "tse/core/error.h"

namespace tse {

// A foreign value the engine carries without understanding it (the gateway's Python object).
class OpaqueValue {
  public:
    virtual ~OpaqueValue() = default;
    // The owner's equality. Like the owner's hash and printed form, it may throw whatever the
    // owner raises, which engine code lets through unchanged.
    virtual bool equals(const OpaqueValue &other) const = 0;
    // Consistent with `equals`; a value the owner cannot hash answers one fixed number.
    virtual std::size_t hash() const = 0;
    // The owner's printed form of the value.
    virtual std::string repr() const { return "<object>"; }
};

class Value;

// The base of engine objects a value can hold by handle (collections, series, pairs,
// models...). Equal by identity unless the type says otherwise.
class Object {
  public:
    Object() = default;
    Object(const Object &other) : nesting_(other.nesting()) {}
    Object &operator=(const Object &other) {
        nesting_.store(other.nesting(), std::memory_order_relaxed);
        return *this;
    }
    virtual ~Object() = default;
    virtual bool equals(const Object &other) const { return this == &other; }
    virtual std::size_t hash() const;
    // The printed form of the object inside a rendered value.
    virtual std::string text() const { return "<engine object>"; }
    // How deeply the object nests values of its own, as lists count their levels (0 for none):
    // objects that hold values count toward the one nesting limit, since printing, comparing,
    // hashing and freeing them recurse.
    std::size_t nesting() const { return nesting_.load(std::memory_order_relaxed); }
    // Counts something the object holds, `depth` levels deep: the object nests one level above
    // the deepest it holds, and is refused, naming `what`, beyond kMaxNesting. Called as the
    // object is built, or under its lock by the one that gives it a value to keep.
    void hold_depth(std::size_t depth, const char *what);
    void hold(const Value &value, const char *what);
    void hold(const Object &object, const char *what) { hold_depth(object.nesting(), what); }
    // An object that stands for another (a series for its collection, a filter for its
    // expression) is as deep as that one, no deeper.
    void wrap(const Object &inner);
    void wrap(const Value &inner);

  private:
    std::atomic<std::size_t> nesting_{0};
};

enum class ValueKind { Null, Bool, Long, Double, Str, List, Record, Handle, Opaque };

const char *value_kind_name(ValueKind kind);

class Record;

using List = std::vector<Value>;

// The engine's one dynamic value: null, bool, long, double, str, an immutable shared list, an
// immutable shared record, a handle of an engine object, or an opaque foreign value.
//
// Equality: numbers compare by numeric value (1 == 1.0; a bool is not a number), NaN equals
// NaN, lists element-wise, records by keys and values whatever their order, handles and
// opaques by their own `equals`. `hash` agrees with it: an integral double hashes like the
// long of the same value. Values are read freely from any thread; only opaques reach back to
// their owner (the gateway takes the GIL for them).
class Value {
  public:
    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : data_(b) {}
    template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
    Value(T n) : data_(static_cast<long long>(n)) {}
    Value(double d) : data_(d) {}
    Value(std::string s) : data_(std::move(s)) {}
    Value(const char *s) : data_(std::string(s)) {}
    Value(List items);
    Value(Record record);
    Value(std::shared_ptr<const List> items);
    Value(std::shared_ptr<const Record> record);
    Value(std::shared_ptr<Object> handle);
    Value(std::shared_ptr<OpaqueValue> opaque);

    ValueKind kind() const { return static_cast<ValueKind>(data_.index()); }
    bool is_null() const { return kind() == ValueKind::Null; }
    bool is_number() const { return kind() == ValueKind::Long || kind() == ValueKind::Double; }

    // Each accessor throws IllegalArgument naming both kinds when the value is another kind.
    bool as_bool() const;
    long long as_long() const;
    double as_double() const;  // a long or a double
    const std::string &as_str() const;
    const List &as_list() const;
    const Record &as_record() const;
    const std::shared_ptr<const List> &list_ptr() const;
    const std::shared_ptr<const Record> &record_ptr() const;
    const std::shared_ptr<Object> &as_handle() const;
    const std::shared_ptr<OpaqueValue> &as_opaque() const;

    bool operator==(const Value &other) const;
    bool operator!=(const Value &other) const { return !(*this == other); }
    std::size_t hash() const;

  private:
    template <class T>
    const T &get(ValueKind wanted) const;

    std::variant<std::monostate, bool, long long, double, std::string, std::shared_ptr<const List>,
                 std::shared_ptr<const Record>, std::shared_ptr<Object>,
                 std::shared_ptr<OpaqueValue>>
        data_;
};

// Lists, records and objects holding values nest at most this deep: the functions that walk
// values recurse, so every reader and writer of nested values, and every object holding one,
// refuses deeper ones rather than exhaust the stack.
constexpr std::size_t kMaxNesting = 1000;

// How deeply `value` nests lists, records and objects holding values (0 for any other value);
// a value deeper than kMaxNesting answers more than kMaxNesting without being walked further.
std::size_t nesting_of(const Value &value);

// Fails with `kind` naming `what` and the limit when `depth` exceeds kMaxNesting.
void check_nesting(std::size_t depth, ErrorKind kind, const std::string &what);

struct ValueHash {
    std::size_t operator()(const Value &v) const { return v.hash(); }
};

// A map with insertion order whose keys are texts or longs (1 and "1" are different keys).
class Record {
  public:
    using Key = std::variant<long long, std::string>;

    // Adds the entry at the end, or replaces the value of an existing key in its place.
    void set(Key key, Value value);
    // The value of `key`, or null when absent.
    const Value *find(const Key &key) const;
    std::size_t size() const { return entries_.size(); }
    const std::vector<std::pair<Key, Value>> &entries() const { return entries_; }

    bool operator==(const Record &other) const;

  private:
    struct KeyHash {
        std::size_t operator()(const Key &k) const;
    };
    std::vector<std::pair<Key, Value>> entries_;
    std::unordered_map<Key, std::size_t, KeyHash> index_;
};

}  // namespace tse
