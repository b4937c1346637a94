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
    if (refused.empty()) {
        batch.clear();
        return;
    }
    const Refusal &first = refused.front();
    const std::string text = first.before + name(*first.message) + first.after;
    const std::string others =
        refused.size() > 1
            ? ", as are " + std::to_string(refused.size() - 1) + " other messages taken with it"
            : "";
    const ErrorKind kind = first.kind;
    batch.clear();
    fail(kind, who_, " (", where_, "): ", text, "; it is left out", others);
}

long long now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace tse::connectors
