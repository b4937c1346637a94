// engine/src/connectors/observation_cache.cc
#include "observation_cache.h"

#include <algorithm>
#include <functional>
#include <limits>

#include "tse/collections/series.h"
#include "tse/core/error.h"
#include "tse/core/json_io.h"

namespace tse::connectors {

namespace {

// Messages become values with ticks and go into bounded deques, from which snapshot() builds a
// collection. add() first sorts a batch into repeats, refusals and usable messages, then takes the
// ticks from the timestamps or from one call of the tick function over all usable payloads. Kept
// and refused ids are counted separately, each for at most the latest `capacity_` messages, so
// that flagged repeats can be recognised. A failing tick function still leaves the answered prefix
// kept and counted in `done`.
Value from_json(const Json &j) {
    switch (j.type()) {
        case Json::value_t::boolean:
            return Value(j.get<bool>());
        case Json::value_t::number_integer:
            return Value(j.get<long long>());
        // The parser gives non-negative integers this type. Up to 9223372036854775807 they stay
        // integers; 9223372036854775808 and above become doubles and may be rounded.
        case Json::value_t::number_unsigned: {
            const auto u = j.get<unsigned long long>();
            if (u <= static_cast<unsigned long long>(std::numeric_limits<long long>::max()))
                return Value(static_cast<long long>(u));
            return Value(static_cast<double>(u));
        }
        case Json::value_t::number_float:
            return Value(j.get<double>());
        case Json::value_t::string:
            return Value(j.get<std::string>());
        case Json::value_t::array: {
            List items;
            items.reserve(j.size());
            for (const Json &e : j) items.push_back(from_json(e));
            return Value(std::move(items));
        }
        case Json::value_t::object: {
            Record record;
            for (auto it = j.begin(); it != j.end(); ++it) record.set(it.key(), from_json(*it));
            return Value(std::move(record));
        }
        default:
            return Value();
    }
}

// The refusal of a message the tick function placed at no tick: it failed on it, or answered
// something that is not a 64-bit integer.
Refusal bad_answer(const Message &m, const Value &answer, const CallFailure *failure) {
    // The failure is looked at first; the answer's kind is named only when the call itself
    // succeeded but its answer was no usable tick.
    if (failure && failure->raised)
        return {&m, ErrorKind::IllegalArgument, "the timestamp function failed for the message ",
                " (" + failure->text + ")"};
    if (failure)
        return {&m, ErrorKind::IllegalArgument,
                "the timestamp function gave " + failure->text + " for the message ",
                ", not a 64-bit integer"};
    return {&m, ErrorKind::IllegalArgument,
            std::string("the timestamp function gave ") + value_kind_name(answer.kind()) +
                " for the message ",
            ", not an integer"};
}

}  // namespace

// Parsing without exceptions makes plain text an ordinary result: 12 becomes an integer, "12" in
// quotes a string, and hello, which is not JSON, the string hello.
Value payload_value(const std::string &payload) {
    const Json j = Json::parse(payload, nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded()) return Value(payload);
    return from_json(j);
}

bool is_utf8(const std::string &text) {
    const auto *s = reinterpret_cast<const unsigned char *>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        // The lead byte gives the length and the top bits, and each following byte adds six more.
        // E2 82 AC starts with 2, then gives 130, then 8364 (0x20AC), which is at least 0x800 and
        // passes. C0 80 gives 0, below 0x80, and is refused as overlong.
        std::size_t len;
        unsigned min;  // the smallest code point of that length (no overlong forms)
        unsigned cp;
        if ((c & 0xE0) == 0xC0) {
            len = 2, min = 0x80, cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3, min = 0x800, cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4, min = 0x10000, cp = c & 0x07;
        } else {
            return false;
        }
        // Checked before the following bytes are read, so a sequence cut off at the end of the
        // text is refused without reading past it.
        if (i + len > n) return false;
        for (std::size_t k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

// The id must be present, as the iterator is used unchecked. Erasing at zero matters because
// contains() tests for the entry, not for its count.
void IdCounts::remove(const std::string &id) {
    const auto count = counts_.find(id);
    if (--count->second == 0) counts_.erase(count);
}

ObservationCache::ObservationCache(long long capacity, std::shared_ptr<Function> to_tick)
    : capacity_(static_cast<std::size_t>(capacity)), to_tick_(std::move(to_tick)) {}

void ObservationCache::keep(long long tick, Value value, const std::string &id) {
    if (ticks_.size() == capacity_) {
        ticks_.pop_front();
        values_.pop_front();
        // Observations without an id have no entry in `ids_`, so its front may belong to a later
        // arrival than the one evicted. With capacity 3 and `arrivals_` at 5, arrivals 2, 3 and 4
        // were held and 2 has just gone; the front is removed only if its number is 2.
        if (!ids_.empty() && ids_.front().first == arrivals_ - capacity_) {
            kept_ids_.remove(ids_.front().second);
            ids_.pop_front();
        }
    }
    ticks_.push_back(tick);
    values_.push_back(std::move(value));
    if (!id.empty()) {
        ids_.emplace_back(arrivals_, id);
        kept_ids_.add(id);
    }
    ++arrivals_;
    // The cached collection no longer matches the deques, so the next snapshot() must build
    // another.
    snapshot_.reset();
}

// An equal id is not enough: a message not flagged as a repeat is kept even when its id is already
// there, which is why ids are counted rather than held in a set.
bool ObservationCache::is_kept_repeat(const Message &m) const {
    return m.repeat && !m.id.empty() && kept_ids_.contains(m.id);
}

bool ObservationCache::is_refused_repeat(const Message &m) const {
    return m.repeat && !m.id.empty() && refused_ids_.contains(m.id);
}

void ObservationCache::remember_refused(const Message &m) {
    if (m.id.empty()) return;
    // Dropping the oldest id bounds the memory; a repeat of that message is then judged afresh and
    // can be counted again.
    if (refused_.size() == capacity_) {
        refused_ids_.remove(refused_.front());
        refused_.pop_front();
    }
    refused_.push_back(m.id);
    refused_ids_.add(m.id);
}

void ObservationCache::add(const std::vector<Message> &batch, std::size_t &done,
                           LeftOut &left_out) {
    done = 0;
    std::vector<Refusal> refused;
    std::vector<const Message *> good, repeats;
    std::vector<Value> values;
    good.reserve(batch.size());
    values.reserve(batch.size());
    for (const Message &m : batch) {
        // Repeats are sorted out before the payload is examined, so a message refused earlier is
        // not refused and counted a second time. Ids are compared with those recorded before this
        // batch, since nothing is recorded until after the loop.
        if (is_kept_repeat(m)) {
            repeats.push_back(&m);
        } else if (is_refused_repeat(m)) {
            continue;
        } else if (!is_utf8(m.payload)) {
            refused.push_back({&m, ErrorKind::Format, "the message ", " is not UTF-8 text"});
        } else if (!to_tick_ && !m.stamp_fault.empty()) {
            refused.push_back({&m, ErrorKind::Format, "the message ", " " + m.stamp_fault});
        } else {
            good.push_back(&m);
            values.push_back(payload_value(m.payload));
        }
    }
    // What the messages dealt with left out, in batch order.
    const auto note_left_out = [&] {
        const auto dealt_with = [end = batch.data() + done](const Message *m) {
            return std::less<const Message *>()(m, end);
        };
        left_out.repeats += std::count_if(repeats.begin(), repeats.end(), dealt_with);
        std::stable_sort(refused.begin(), refused.end(), [](const Refusal &a, const Refusal &b) {
            return std::less<const Message *>()(a.message, b.message);
        });
        for (Refusal &r : refused) {
            if (!dealt_with(r.message)) continue;
            remember_refused(*r.message);
            left_out.refused.push_back(std::move(r));
        }
    };
    if (!to_tick_) {
        for (std::size_t i = 0; i < good.size(); ++i)
            keep(good[i]->timestamp_ms, std::move(values[i]), good[i]->id);
        done = batch.size();
        note_left_out();
        return;
    }
    // The values are copied into the arguments because the originals are moved into the cache once
    // the answers are in.
    std::vector<List> arguments;
    arguments.reserve(values.size());
    for (const Value &v : values) arguments.push_back(List{v});
    std::vector<Value> answers;
    answers.reserve(values.size());
    std::vector<CallFailure> failures;
    // Messages are dealt with in order; `done` counts the prefix of `batch` kept or left out.
    std::size_t kept = 0, failed = 0;
    // Handles however many answers there are, so it serves both a full and an interrupted call.
    // `failed` advances only when its entry's index equals `kept`, which relies on failures being
    // in ascending index order: with failures at 1 and 3, it steps at those two answers.
    const auto keep_answered = [&] {
        for (; kept < answers.size(); ++kept) {
            const Message &m = *good[kept];
            const CallFailure *failure = failed < failures.size() && failures[failed].index == kept
                                             ? &failures[failed++]
                                             : nullptr;
            const std::optional<long long> tick =
                failure ? std::nullopt : collections::integral_tick(answers[kept]);
            if (tick)
                keep(*tick, std::move(values[kept]), m.id);
            else
                refused.push_back(bad_answer(m, answers[kept], failure));
        }
        // The prefix ends at the first usable message without an answer. If messages 1 and 3 are
        // usable and only the first was answered, `done` is 3, so message 2, a repeat or a
        // refusal, counts as dealt with.
        done =
            kept < good.size() ? static_cast<std::size_t>(good[kept] - batch.data()) : batch.size();
    };
    try {
        to_tick_->call_each_noting(arguments, answers, failures);
    } catch (...) {
        // Answers given before the failure are kept first, so the caller can settle exactly those
        // messages when the exception reaches it.
        keep_answered();
        note_left_out();
        throw;
    }
    keep_answered();
    note_left_out();
}

collections::ObservationCollection::Ptr ObservationCache::snapshot() {
    // Rebuilt only after keep() has added something; until then, calls share one collection. The
    // deques are copied, not moved, as they must stay in arrival order for eviction.
    if (!snapshot_) {
        std::vector<long long> ticks(ticks_.begin(), ticks_.end());
        collections::ValueColumn values;
        values.reserve(values_.size());
        for (const Value &v : values_) values.push_back(v);
        snapshot_ = collections::ObservationCollection::sorted(std::move(ticks), std::move(values));
    }
    return snapshot_;
}

}  // namespace tse::connectors
