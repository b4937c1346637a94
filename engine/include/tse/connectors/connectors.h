// engine/include/tse/connectors/connectors.h
#pragma once

#include <memory>
#include <string>

#include "tse/collections/series.h"
#include "tse/core/callbacks.h"

namespace tse::connectors {

// Live series over a message source: each use of the series first takes what the source
// holds then, turns each message into an observation and keeps at most `cache_size` of them
// (the oldest by arrival leave first). A message's tick is its own timestamp (else its arrival
// time, in ms since the epoch) or, with `to_tick`, that function's integral answer for the
// message's value; the value is the payload read as JSON when it parses as JSON, else its text.
// A message that cannot become an observation (a payload that is not UTF-8, an own timestamp
// beyond the ticks, a tick that is not an integer) is left out, and the use that takes it
// fails naming it after keeping the others.
// Arguments are checked first; an unreachable server, an unknown topic or queue or a refused
// login fails with an IO error within a bounded time, at the call (the source is reached
// there) or at a later use; cancellation ends every wait within a fraction of a second. A use
// that fails part-way keeps what it had taken.

// The queue `queue` of the AMQP server at `host` (optionally `host:port`, default 5672),
// with the user, password and virtual host of TESSAN_AMQP_USER, TESSAN_AMQP_PASSWORD and
// TESSAN_AMQP_VHOST (defaults guest, guest, /). Each message is acknowledged once its
// observation is kept, so a read that fails part-way leaves the rest in the queue; a message
// that comes again after its acknowledgement was lost is dropped when it carries a message id
// among the kept observations'.
collections::Series::Ptr quevo_series(const std::string &host, const std::string &queue,
                                      long long cache_size,
                                      std::shared_ptr<Function> to_tick = nullptr);

// Every partition of the Kafka topic `topic` on the broker `host:port`, from its beginning up
// to the end offsets at each take, with no consumer group.
collections::Series::Ptr kafka_series(const std::string &host, long long port,
                                      const std::string &topic, long long cache_size,
                                      std::shared_ptr<Function> to_tick = nullptr);

}  // namespace tse::connectors
