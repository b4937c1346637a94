// engine/src/connectors/observation_cache.h
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tse/collections/collection.h"
#include "tse/core/callbacks.h"

namespace tse::connectors {

// One message as a source delivered it.
struct Message {
    std::string payload;
    long long timestamp_ms;  // the message's own, else its arrival time
    long long position;      // offset or delivery tag, for error texts
    int partition = 0;
};

// Turns messages into observations and keeps the latest `capacity` of them by arrival.
class ObservationCache {
  public:
    ObservationCache(long long capacity, std::shared_ptr<Function> to_tick, std::string who);

    // Keeps the observations of `batch` in order, counting in `done` the messages dealt with,
    // so that when a tick function fails the caller knows which messages it still owns. A
    // payload that is not UTF-8 is dropped; the positions of such messages are returned.
    std::vector<const Message *> add(const std::vector<Message> &batch, std::size_t &done);

    // Everything kept, in tick order (ties in arrival order).
    collections::ObservationCollection::Ptr snapshot();

  private:
    void keep(long long tick, Value value);

    std::size_t capacity_;
    std::shared_ptr<Function> to_tick_;
    std::string who_;
    std::deque<long long> ticks_;
    std::deque<Value> values_;
    collections::ObservationCollection::Ptr snapshot_;
};

// The payload's value: the JSON value it holds when it is JSON, else the text itself.
Value payload_value(const std::string &payload);
// True when `text` is well-formed UTF-8.
bool is_utf8(const std::string &text);

}  // namespace tse::connectors
