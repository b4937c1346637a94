// engine/src/mining/encoded.cc
#include "encoded.h"

#include <memory>
#include <utility>

#include "tse/core/cancel.h"
#include "tse/core/value_text.h"
#include "tse/core/workers.h"

namespace tse::mining {

namespace {

// Numbers values by first appearance: open addressing over a power-of-two table, as every
// item of the input passes through here. Small non-negative longs, the usual item codes, also
// keep their numbers in a plain array in front of the table, skipping hashing and comparing.
class Numbering {
  public:
    Numbering() : slots_(64, -1) {}

    int id_of(const Value &v) {
        if (v.kind() != ValueKind::Long) return hashed_id_of(v);
        const long long x = v.as_long();
        if (x < 0 || x >= kSmall) return hashed_id_of(v);
        const auto at = static_cast<std::size_t>(x);
        if (at >= small_.size()) small_.resize(std::max(2 * small_.size(), at + 1), -1);
        if (small_[at] < 0) small_[at] = hashed_id_of(v);  // the table's number: 3 and 3.0 agree
        return small_[at];
    }

    std::vector<Value> &seen() { return seen_; }

  private:
    static constexpr long long kSmall = 1 << 16;

    int hashed_id_of(const Value &v) {
        const std::size_t h = v.hash();
        for (std::size_t i = h & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
            const int id = slots_[i];
            if (id < 0) break;
            if (hashes_[id] == h && seen_[id] == v) return id;
        }
        const int id = static_cast<int>(seen_.size());
        seen_.push_back(v);
        hashes_.push_back(h);
        if (2 * seen_.size() > slots_.size()) {
            slots_.assign(2 * slots_.size(), -1);
            for (int k = 0; k <= id; ++k) place(k);
        } else {
            place(id);
        }
        return id;
    }

    void place(int id) {
        std::size_t i = hashes_[id] & (slots_.size() - 1);
        while (slots_[i] >= 0) i = (i + 1) & (slots_.size() - 1);
        slots_[i] = id;
    }

    std::vector<int> slots_, small_;
    std::vector<Value> seen_;
    std::vector<std::size_t> hashes_;
};

}  // namespace

// Sequences read with numbers of their own, by first appearance.
struct EncodedPart {
    Numbering number;
    std::vector<int> ids;
    std::vector<std::size_t> row_ends, observations;  // per observation; per sequence
    std::vector<long long> ticks;
    std::size_t open = 0;  // observations of the sequence being read

    // The next observation of the sequence being read: a list is an item set, anything else
    // one item.
    void add(const Value &v, long long tick) {
        if (v.kind() == ValueKind::List) {
            for (const Value &item : v.as_list()) ids.push_back(number.id_of(item));
        } else {
            ids.push_back(number.id_of(v));
        }
        row_ends.push_back(ids.size());
        ticks.push_back(tick);
        ++open;
    }

    void end_sequence() {
        observations.push_back(open);
        open = 0;
    }

    void read(const Sequences &sequences, IndexRange range) {
        for (std::size_t s = range.begin; s < range.end; ++s) {
            if ((s & 63) == 0) check_cancelled();
            // Each sequence is an object of its own: ask for the next ones' memory early.
            if (s + 8 < range.end) __builtin_prefetch(sequences[s + 8].get());
            if (s + 4 < range.end) __builtin_prefetch(&sequences[s + 4]->values());
            const ObservationCollection &c = *sequences[s];
            for (std::size_t i = 0; i < c.size(); ++i) add(c.value(i), c.tick(i));
            end_sequence();
        }
    }
};

EncodedSequences::EncodedSequences(const Sequences &sequences, unsigned threads) {
    // Ranges of sequences are read in parallel, then their numbers are joined in range order:
    // a value takes the number of its first appearance in the whole input, as if read in one
    // pass, whatever the number of ranges.
    const Workers workers(threads);
    // Left to choose, ranges are long enough to pay for their threads.
    constexpr std::size_t kLeast = 16384;
    const std::size_t wanted = threads == 0 ? sequences.size() / kLeast : sequences.size();
    std::vector<EncodedPart> parts(
        std::max<std::size_t>(1, std::min<std::size_t>(workers.threads(), wanted)));
    const std::vector<IndexRange> ranges = split_evenly(sequences.size(), parts.size());
    workers.for_each(parts.size(), [&](std::size_t k) { parts[k].read(sequences, ranges[k]); });
    join(parts);
}

EncodedSequences::EncodedSequences(std::vector<EncodedPart> &parts) { join(parts); }

void EncodedSequences::join(std::vector<EncodedPart> &parts) {
    // A value takes the number of its first appearance over the parts in order, then the
    // numbers are put in the items' order; each part's own numbers map straight to those.
    Numbering number;
    std::vector<std::vector<int>> final_ids(parts.size());
    for (std::size_t k = 0; k < parts.size(); ++k)
        for (const Value &v : parts[k].number.seen()) final_ids[k].push_back(number.id_of(v));
    std::vector<Value> &seen = number.seen();
    std::vector<std::pair<std::string, int>> order;
    order.reserve(seen.size());
    for (std::size_t k = 0; k < seen.size(); ++k)
        order.emplace_back(value_text(seen[k]), static_cast<int>(k));
    std::stable_sort(order.begin(), order.end(), [&](const auto &a, const auto &b) {
        if (a.first != b.first) return a.first < b.first;
        return seen[a.second].kind() < seen[b.second].kind();
    });
    std::vector<int> renumbered(seen.size());
    for (const auto &[text, k] : order) {
        renumbered[k] = static_cast<int>(items_.size());
        items_.push_back(seen[k]);
    }
    std::size_t ids = 0, observations = 0;
    for (const EncodedPart &part : parts) {
        ids += part.ids.size();
        observations += part.row_ends.size();
    }
    ids_.reserve(ids);
    row_.reserve(observations + 1);
    ticks_.reserve(observations);
    first_.push_back(0);
    row_.push_back(0);
    // Each observation's ids sorted and distinct.
    for (std::size_t k = 0; k < parts.size(); ++k) {
        EncodedPart &part = parts[k];
        std::vector<int> &to = final_ids[k];
        for (int &id : to) id = renumbered[id];
        std::size_t from = 0;
        for (std::size_t end : part.row_ends) {
            const std::size_t begin = ids_.size();
            for (std::size_t i = from; i < end; ++i) ids_.push_back(to[part.ids[i]]);
            std::sort(ids_.begin() + static_cast<long>(begin), ids_.end());
            ids_.erase(std::unique(ids_.begin() + static_cast<long>(begin), ids_.end()),
                       ids_.end());
            row_.push_back(ids_.size());
            from = end;
        }
        ticks_.insert(ticks_.end(), part.ticks.begin(), part.ticks.end());
        for (std::size_t n : part.observations) first_.push_back(first_.back() + n);
        part = EncodedPart();
    }
}

SequencesEncoder::SequencesEncoder() : part_(std::make_unique<EncodedPart>()) {}

SequencesEncoder::~SequencesEncoder() = default;

void SequencesEncoder::add(const Value &value, long long tick) { part_->add(value, tick); }

void SequencesEncoder::end_sequence() { part_->end_sequence(); }

std::shared_ptr<const EncodedSequences> SequencesEncoder::finish() {
    std::vector<EncodedPart> parts;
    parts.push_back(std::move(*part_));
    *part_ = EncodedPart();
    return std::make_shared<const EncodedSequences>(parts);
}

ItemSet EncodedSequences::values(const Ids &ids) const {
    ItemSet out;
    out.reserve(ids.size());
    for (int id : ids) out.push_back(items_[id]);
    return out;
}

}  // namespace tse::mining
