// engine/src/connectors/message_source.cc
#include "message_source.h"

#include <chrono>

#include "tse/core/error.h"

namespace tse::connectors {

MessageSource::MessageSource(const char *who, std::string where, long long cache_size,
                             std::shared_ptr<Function> to_tick)
    : who_(who), where_(std::move(where)), cache_(cache_size, std::move(to_tick)) {}

void MessageSource::fail_io(const std::string &what) const {
    fail(ErrorKind::IO, who_, " (", where_, "): ", what);
}

void MessageSource::keep(std::vector<Message> &batch) {
    if (batch.empty()) return;
    std::size_t done = 0;
    std::vector<Refusal> refused;
    try {
        refused = cache_.add(batch, done);
    } catch (...) {
        settle(batch, done);
        batch.clear();
        throw;
    }
    settle(batch, batch.size());
    if (!refused.empty() && left_out_count_ == 0) {
        const Refusal &first = refused.front();
        left_out_ = first.before + name(*first.message) + first.after;
        left_out_kind_ = first.kind;
    }
    left_out_count_ += refused.size();
    batch.clear();
}

collections::ObservationCollection::Ptr MessageSource::snapshot() {
    if (left_out_count_ > 0) {
        const std::string others = left_out_count_ > 1
                                       ? ", as are " + std::to_string(left_out_count_ - 1) +
                                             " other messages taken with it"
                                       : "";
        const std::string text = left_out_;
        left_out_count_ = 0;
        left_out_.clear();
        fail(left_out_kind_, who_, " (", where_, "): ", text, "; it is left out", others);
    }
    return cache_.snapshot();
}

long long now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace tse::connectors
