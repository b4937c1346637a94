// engine/src/connectors/observation_cache.h
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tse/collections/collection.h"
#include "tse/core/callbacks.h"
#include "tse/core/error.h"

namespace tse::connectors {

// One message as a source delivered it.
struct Message {
    Message(std::string payload, long long timestamp_ms, long long position, int partition = 0)
        : payload(std::move(payload)),
          timestamp_ms(timestamp_ms),
          position(position),
          partition(partition) {}

    std::string payload;
    long long timestamp_ms;  // the message's own, else its arrival time
    long long position;      // offset or delivery tag, for error texts
    int partition = 0;
    // Why the message's own timestamp cannot be a tick (empty when it can); it matters only
    // when the tick is that timestamp.
    std::string stamp_fault;
    std::string id;       // the producer's message id, empty when it gave none
    bool repeat = false;  // the source may have delivered it before
};

// A message left out, and the error text around its name ("the message at offset 3", say).
struct Refusal {
    const Message *message;
    ErrorKind kind;
    std::string before, after;
};

// What a batch left out: the messages refused, in batch order, and how many redelivered ones
// were dropped as repeats.
struct LeftOut {
    std::vector<Refusal> refused;
    std::size_t repeats = 0;
};

// How many of a set of messages carry each id.
class IdCounts {
  public:
    void add(const std::string &id) { ++counts_[id]; }
    void remove(const std::string &id);
    bool contains(const std::string &id) const { return counts_.count(id) != 0; }

  private:
    std::unordered_map<std::string, int> counts_;
};

// Turns messages into observations and keeps the latest `capacity` of them by arrival.
class ObservationCache {
  public:
    ObservationCache(long long capacity, std::shared_ptr<Function> to_tick);

    // Keeps the observations of `batch` in order, counting in `done` the messages dealt with,
    // so that when a tick function fails (is interrupted) the caller knows which messages it
    // still owns. A message that cannot become an observation (a payload that is not UTF-8, a
    // timestamp beyond the ticks, a tick function's answer that is not a 64-bit integer, an
    // error the function raised) is left out and added to `left_out`, and so is the count of
    // repeats whose id is among the kept observations', which are dropped; a failure leaves in
    // `left_out` what the messages dealt with left out. A repeat of a message left out (by its
    // id) was counted already: it is dropped and not counted again.
    void add(const std::vector<Message> &batch, std::size_t &done, LeftOut &left_out);

    // Everything kept, in tick order (ties in arrival order).
    collections::ObservationCollection::Ptr snapshot();

  private:
    void keep(long long tick, Value value, const std::string &id);
    bool is_kept_repeat(const Message &m) const;
    bool is_refused_repeat(const Message &m) const;
    void remember_refused(const Message &m);

    std::size_t capacity_;
    std::shared_ptr<Function> to_tick_;
    std::deque<long long> ticks_;
    std::deque<Value> values_;
    // The ids of the kept observations that have one, by arrival number, and their counts.
    unsigned long long arrivals_ = 0;
    std::deque<std::pair<unsigned long long, std::string>> ids_;
    IdCounts kept_ids_;
    // The ids of the latest messages left out, as many as the cache holds observations.
    std::deque<std::string> refused_;
    IdCounts refused_ids_;
    collections::ObservationCollection::Ptr snapshot_;
};

// The payload's value: the JSON value it holds when it is JSON, else the text itself.
Value payload_value(const std::string &payload);
// True when `text` is well-formed UTF-8.
bool is_utf8(const std::string &text);

}  // namespace tse::connectors
