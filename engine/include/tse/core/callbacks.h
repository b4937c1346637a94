// engine/include/tse/core/callbacks.h
#pragma once

#include <optional>

#include "tse/core/value.h"

namespace tse {

// Code from outside the engine that the engine calls: the user's functions, predicates,
// readers and sinks, which the gateway implements over Python callables. A callback may throw
// any exception type; engine code lets it through unchanged (the operation that called it
// fails and leaves its target as it was), and never calls one while it holds a lock.

// A function of fixed arity: maps, joins, interpolators, tick functions, line parsers.
class Function {
  public:
    virtual ~Function() = default;
    virtual Value operator()(const List &arguments) = 0;
};

class Predicate {
  public:
    virtual ~Predicate() = default;
    virtual bool operator()(const Value &value) = 0;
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
};

class Sink {
  public:
    virtual ~Sink() = default;
    virtual void dump(const Value &batch) = 0;
};

}  // namespace tse
