// engine/src/connectors/message_source.cc
#include "message_source.h"

#include <chrono>

#include "tse/core/error.h"

namespace tse::connectors {

// Batches pass through keep(), which hands them to the cache and adds up what was left out, and
// snapshot() then either reports that sum by failing once or returns the cached collection. The
// counts and the first refusal's text outlive a batch, so several keep() calls before one
// snapshot() are reported together. Observations stay cached when the report fails, so a later
// snapshot() still returns them.
MessageSource::MessageSource(const char *who, std::string where, long long cache_size,
                             std::shared_ptr<Function> to_tick)
    : who_(who), where_(std::move(where)), cache_(cache_size, std::move(to_tick)) {}

void MessageSource::fail_io(const std::string &what) const {
    fail(ErrorKind::IO, who_, " (", where_, "): ", what);
}

void MessageSource::keep(std::vector<Message> &batch) {
    if (batch.empty()) return;
    std::size_t done = 0;
    LeftOut left_out;
    // Noted before the messages are settled: a failure to settle them must not lose what
    // they left out, as their repeats will not be counted again.
    try {
        cache_.add(batch, done, left_out);
    } catch (...) {
        // add() has set `done` to the prefix it dealt with, so only that prefix is settled; the
        // remaining messages are cleared unsettled.
        note(left_out);
        settle(batch, done);
        batch.clear();
        throw;
    }
    note(left_out);
    settle(batch, batch.size());
    batch.clear();
}

void MessageSource::note(const LeftOut &left_out) {
    // The text is built now because a Refusal points into the batch, which keep() clears soon
    // after. A nonzero count means an earlier batch already supplied the first one.
    if (!left_out.refused.empty() && left_out_count_ == 0) {
        const Refusal &first = left_out.refused.front();
        left_out_ = first.before + name(*first.message) + first.after;
        left_out_kind_ = first.kind;
    }
    left_out_count_ += left_out.refused.size();
    repeats_ += left_out.repeats;
}

collections::ObservationCollection::Ptr MessageSource::snapshot() {
    if (left_out_count_ > 0 || repeats_ > 0) {
        std::string text;
        if (left_out_count_ > 0) {
            text = left_out_ + "; it is left out";
            if (left_out_count_ > 1)
                text += ", as are " + std::to_string(left_out_count_ - 1) +
                        " other messages taken with it";
        }
        if (repeats_ > 0)
            text += (text.empty() ? "" : "; ") + std::to_string(repeats_) +
                    (repeats_ > 1 ? " redelivered messages are dropped as repeats"
                                  : " redelivered message is dropped as a repeat") +
                    " of kept ones (by message_id)";
        // A repeat comes again only after a lost connection; alone, it is reported as such.
        const ErrorKind kind = left_out_count_ > 0 ? left_out_kind_ : ErrorKind::IO;
        // Cleared before fail() throws; otherwise every later snapshot() would fail with the same
        // report.
        left_out_count_ = repeats_ = 0;
        left_out_.clear();
        fail(kind, who_, " (", where_, "): ", text);
    }
    return cache_.snapshot();
}

long long now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace tse::connectors
