// engine/src/connectors/message_source.h
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "observation_cache.h"
#include "tse/collections/series.h"

namespace tse::connectors {

// What the message sources share: the cache, the names their errors give, and the keeping of
// a batch of messages.
class MessageSource : public collections::LiveSource {
  public:
    MessageSource(const MessageSource &) = delete;
    MessageSource &operator=(const MessageSource &) = delete;

  protected:
    // `who` names the operation and `where` the source in error texts.
    MessageSource(const char *who, std::string where, long long cache_size,
                  std::shared_ptr<Function> to_tick);

    [[noreturn]] void fail_io(const std::string &what) const;
    // Keeps the observations of `batch` and empties it, noting the messages left out. The
    // source settles the messages dealt with in between; those left out before a failure (an
    // interruption) are noted too, for the next read to report.
    void keep(std::vector<Message> &batch);
    // Everything kept; first, if messages were left out since the last report, fails once
    // naming the first of them, counting the others and the repeats dropped. A read reports at
    // its end, so what it names does not depend on how the messages were split into batches.
    collections::ObservationCollection::Ptr snapshot();

  private:
    // Called once the first `done` messages of `batch` are dealt with: all of them, or fewer
    // when the tick function failed part-way.
    virtual void settle(const std::vector<Message> &batch, std::size_t done) = 0;
    // The message as an error text names it ("at offset 3 of partition 0", say).
    virtual std::string name(const Message &m) const = 0;
    void note(const LeftOut &left_out);

    const char *who_;
    std::string where_;
    ObservationCache cache_;
    // The first message left out and not yet reported (its error text), and how many were.
    std::string left_out_;
    ErrorKind left_out_kind_ = ErrorKind::Format;
    std::size_t left_out_count_ = 0;
    std::size_t repeats_ = 0;  // redelivered messages dropped as repeats, not yet reported
};

// The clock that stamps a message without a timestamp of its own: ms since the epoch.
long long now_ms();

}  // namespace tse::connectors
