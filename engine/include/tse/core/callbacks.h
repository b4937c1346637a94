// engine/include/tse/core/callbacks.h
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tse/core/value.h"

namespace tse {

// Code from outside the engine that the engine calls: the user's functions, predicates,
// readers and sinks, which the gateway implements over Python callables. A callback may throw
// any exception type; engine code lets it through unchanged (the operation that called it
// fails and leaves its target as it was), and never calls one while it holds a lock.

// A call of a run that failed in a way its caller may note and go past: the function raised
// an error of its own (not an interruption or an exit), or answered a value the engine cannot
// hold.
struct CallFailure {
    std::size_t index;  // the call's position in the run
    bool raised;        // true: it raised `text` ("ValueError: no tick"); false: it answered it
    std::string text;
};

// A function of fixed arity: maps, joins, interpolators, tick functions, line parsers.
class Function {
  public:
    virtual ~Function() = default;
    virtual Value operator()(const List &arguments) = 0;
    // The answers for each argument list in order, appended to `out`; a failure stops the
    // run with the answers before it in `out`. Callers with many calls to make use it, so
    // that a foreign function can be entered once for all of them.
    virtual void call_each(const std::vector<List> &arguments, std::vector<Value> &out) {
        for (const List &a : arguments) out.push_back((*this)(a));
    }
    // As call_each, but a call that fails as a CallFailure describes is noted in `failures`
    // with a null answer in `out`, and the run goes on; any other failure stops the run as in
    // call_each. A function that knows no such failures notes none.
    virtual void call_each_noting(const std::vector<List> &arguments, std::vector<Value> &out,
                                  std::vector<CallFailure> & /*failures*/) {
        call_each(arguments, out);
    }
    // For a function of one value: the answers for `n` doubles in order while they are
    // doubles, appended to `out`; the first answer that is not a double ends the run and is
    // given back. A failure stops the run with the answers before it in `out`.
    virtual std::optional<Value> call_each_double(const double *values, std::size_t n,
                                                  std::vector<double> &out) {
        for (std::size_t i = 0; i < n; ++i) {
            Value answer = (*this)(List{Value(values[i])});
            if (answer.kind() != ValueKind::Double) return answer;
            out.push_back(answer.as_double());
        }
        return std::nullopt;
    }
};

class Predicate {
  public:
    virtual ~Predicate() = default;
    virtual bool operator()(const Value &value) = 0;
    // As Function::call_each.
    virtual void test_each(const std::vector<Value> &values, std::vector<char> &out) {
        for (const Value &v : values) out.push_back((*this)(v) ? 1 : 0);
    }
    // As test_each, for n doubles; engine predicates test them without building a list.
    virtual void test_doubles(const double *values, std::size_t n, std::vector<char> &out) {
        test_each(std::vector<Value>(values, values + n), out);
    }
};

// A function giving any number of values for one (a null result gives none).
class FlatFunction {
  public:
    virtual ~FlatFunction() = default;
    virtual List operator()(const Value &value) = 0;
};

// A source read once, whole.
class Reader {
  public:
    virtual ~Reader() = default;
    virtual List read() = 0;
};

// A source pulled in batches: `poll` gives the next raw elements (possibly none), or nothing
// once the source has ended; `parse` turns one raw element into the engine's value.
class PullReader {
  public:
    virtual ~PullReader() = default;
    virtual std::optional<List> poll() = 0;
    virtual Value parse(const Value &element) = 0;
    // As Function::call_each, for `parse`.
    virtual void parse_each(const List &elements, List &out) {
        for (const Value &e : elements) out.push_back(parse(e));
    }
};

// Takes a text file's line parser's answers, one call per line, in line order.
class ParsedLines {
  public:
    virtual ~ParsedLines() = default;
    // A keyed observation. `key` is null when it is the key of the keyed answer just before,
    // an integer or a text; the pointee lives for the call only.
    virtual void keyed(const Value *key, long long tick, Value value) = 0;
    // The same with a double value, the usual case, without boxing it.
    virtual void keyed_double(const Value *key, long long tick, double value) = 0;
    // Any other answer, to read as a keyed observation; null for a line to skip.
    virtual void other(Value answer) = 0;
};

// Parses the lines of a text file as they lie in its read buffer.
class LineParser {
  public:
    virtual ~LineParser() = default;
    // Gives `out` the answer for each line in turn; when parsing a line fails, the answers for
    // the lines before it have been given.
    virtual void parse_lines(const std::vector<std::string_view> &lines, ParsedLines &out) = 0;
};

// Takes what a push source produces; `emit` and `end` may be called from any thread.
class Emitter : public Object {
  public:
    virtual void emit(const Value &element) = 0;
    virtual void end() = 0;
};

// A source that pushes: `start` is called once and hands the elements to the emitter, from
// threads of its own.
class PushReader {
  public:
    virtual ~PushReader() = default;
    virtual void start(std::shared_ptr<Emitter> emitter) = 0;
};

class Sink {
  public:
    virtual ~Sink() = default;
    virtual void dump(const Value &batch) = 0;
};

}  // namespace tse
