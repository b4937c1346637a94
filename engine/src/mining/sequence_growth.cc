// engine/src/mining/sequence_growth.cc
#include "sequence_growth.h"

#include <climits>
#include <cstdint>
#include <memory>
#include <mutex>

#include "tse/core/cancel.h"
#include "tse/core/error.h"
#include "tse/core/workers.h"

namespace tse::mining {

namespace {

// A supporting sequence of a prefix, by the prefix's leftmost embedding: where it starts,
// where its last item set matched, and where the item set before that matched (positions
// in the sequence; -1 before the first). Leftmost embeddings are optimal for containment,
// so extending them is exact.
struct Entry {
    std::uint32_t sequence;
    std::int32_t start, before, end;
};
using Projection = std::vector<Entry>;

// A frequent extension of a prefix: `item` joins the last item set, or follows as {item}.
struct Extension {
    bool joins;
    int item;
    Projection entries;
};

// Per-thread work arrays indexed by item id: `seen` stamps keep an entry's items distinct,
// `slot` counts an item's supporting entries, then numbers the frequent extensions (all 0
// between scans).
struct Scratch {
    explicit Scratch(std::size_t items)
        : seen_follow(items, 0), seen_join(items, 0), slot_follow(items, 0), slot_join(items, 0) {}
    std::vector<std::uint64_t> seen_follow, seen_join;
    std::vector<int> slot_follow, slot_join;
    std::uint64_t stamp = 0;
};

// Scratch lent to tasks and taken back, so its size is paid once per thread, not per task.
class ScratchPool {
  public:
    explicit ScratchPool(std::size_t items) : items_(items) {}
    std::unique_ptr<Scratch> take() {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (free_.empty()) return std::make_unique<Scratch>(items_);
        auto w = std::move(free_.back());
        free_.pop_back();
        return w;
    }
    void give(std::unique_ptr<Scratch> w) {
        const std::lock_guard<std::mutex> lock(mutex_);
        free_.push_back(std::move(w));
    }

  private:
    std::size_t items_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Scratch>> free_;
};

class Growth {
  public:
    Growth(const EncodedSequences &data, double min_support, long long max_length)
        : data_(data), min_support_(min_support), max_length_(max_length) {
        for (std::size_t o = 0; o < data.first(data.sequences()); ++o) {
            const auto held = static_cast<std::size_t>(data.ids_end(o) - data.ids_begin(o));
            widest_ = std::max(widest_, held);
            one_item_ = one_item_ && held == 1;
        }
    }

    // Every frequent extension of `pattern`, in the order the answer lists them: by item, the
    // joining one first. One scan of the projection counts them all; a second fills the
    // projections of the frequent ones only.
    std::vector<Extension> extend(const std::vector<Ids> &pattern, const Projection &entries,
                                  Scratch &w) const {
        // No observation holds more items than the last item set: nothing can join it.
        const Ids *last =
            pattern.empty() || pattern.back().size() >= widest_ ? nullptr : &pattern.back();
        std::vector<int> &follows = w.slot_follow, &joins = w.slot_join;  // counts, then slots
        std::vector<int> met;
        scan(entries, last, w, [&](bool join, int id, const Entry &, std::int32_t) {
            if (follows[id] == 0 && joins[id] == 0) met.push_back(id);
            ++(join ? joins : follows)[id];
        });
        std::sort(met.begin(), met.end());
        std::vector<Extension> out;
        const std::size_t n = data_.sequences();
        for (int id : met) {
            const bool join = frequent(joins[id], n, min_support_);
            const bool follow = frequent(follows[id], n, min_support_);
            joins[id] = join ? static_cast<int>(out.size()) : -1;
            if (join) out.push_back({true, id, {}});
            follows[id] = follow ? static_cast<int>(out.size()) : -1;
            if (follow) out.push_back({false, id, {}});
        }
        if (!out.empty()) {
            const bool first_set = pattern.size() == 1, root = pattern.empty();
            scan(entries, last, w, [&](bool join, int id, const Entry &e, std::int32_t p) {
                const int slot = (join ? joins : follows)[id];
                if (slot < 0) return;
                if (join) {
                    out[slot].entries.push_back({e.sequence, first_set ? p : e.start, e.before, p});
                } else {
                    out[slot].entries.push_back({e.sequence, root ? p : e.start, e.end, p});
                }
            });
        }
        for (int id : met) follows[id] = joins[id] = 0;
        return out;
    }

    void grow(std::vector<Ids> &pattern, const Projection &entries, long long length, Scratch &w,
              std::vector<FoundSequence> &found) const {
        found.push_back(record(pattern, entries));
        if (length >= max_length_) return;
        check_cancelled();
        for (Extension &x : extend(pattern, entries, w)) {
            enter(pattern, x);
            grow(pattern, x.entries, length + 1, w, found);
            leave(pattern, x);
            Projection().swap(x.entries);
        }
    }

    static void enter(std::vector<Ids> &pattern, const Extension &x) {
        if (x.joins) {
            pattern.back().push_back(x.item);
        } else {
            pattern.push_back({x.item});
        }
    }
    static void leave(std::vector<Ids> &pattern, const Extension &x) {
        if (x.joins) {
            pattern.back().pop_back();
        } else {
            pattern.pop_back();
        }
    }

  private:
    // Calls visit(joins, item, entry, position) once per entry for each item that can follow
    // the prefix (at its first position after the last item set) and, when `last` is given,
    // each that can join the last item set (at its first position after the item set before
    // that holds the last set too).
    template <class Visit>
    void scan(const Projection &entries, const Ids *last, Scratch &w, Visit visit) const {
        const std::size_t *row = data_.rows();
        const int *ids = data_.ids();
        std::uint64_t *seen_follow = w.seen_follow.data(), *seen_join = w.seen_join.data();
        std::uint64_t stamp = w.stamp;
        for (const Entry &e : entries) {
            ++stamp;
            const std::size_t base = data_.first(e.sequence);
            const auto size = static_cast<std::int32_t>(data_.first(e.sequence + 1) - base);
            for (std::int32_t p = e.end + 1; p < size; ++p) {
                // Rows of one item each sit at their observation's place: the row ends are
                // not read, which halves the memory a scan touches.
                const int *id = ids + (one_item_ ? base + p : row[base + p]);
                for (const int *end = one_item_ ? id + 1 : ids + row[base + p + 1]; id != end;
                     ++id) {
                    if (seen_follow[*id] == stamp) continue;
                    seen_follow[*id] = stamp;
                    visit(false, *id, e, p);
                }
            }
            if (!last) continue;
            for (std::int32_t p = e.before + 1; p < size; ++p) {
                const int *begin = ids + row[base + p], *end = ids + row[base + p + 1];
                if (end - begin <= static_cast<long>(last->size()) ||
                    !std::includes(begin, end, last->begin(), last->end()))
                    continue;
                for (const int *id = std::upper_bound(begin, end, last->back()); id != end; ++id) {
                    if (seen_join[*id] == stamp) continue;
                    seen_join[*id] = stamp;
                    visit(true, *id, e, p);
                }
            }
        }
        w.stamp = stamp;
    }

    FoundSequence record(const std::vector<Ids> &pattern, const Projection &entries) const {
        std::vector<ItemSet> itemsets;
        for (const Ids &ids : pattern) itemsets.push_back(data_.values(ids));
        std::vector<double> durations;
        durations.reserve(entries.size());
        for (const Entry &e : entries) {
            const std::size_t base = data_.first(e.sequence);
            durations.push_back(duration(data_.tick(base + e.start), data_.tick(base + e.end)));
        }
        return {std::make_shared<ItemSetSequence>(std::move(itemsets)),
                static_cast<long long>(entries.size()), DurationStatistics::of(durations)};
    }

    const EncodedSequences &data_;
    double min_support_;
    long long max_length_;
    std::size_t widest_ = 0;  // the most items an observation holds
    bool one_item_ = true;    // every observation holds exactly one item
};

}  // namespace

std::vector<FoundSequence> grow_sequences(const EncodedSequences &data, double min_support,
                                          long long max_length, unsigned threads) {
    // Projection entries hold sequence numbers and positions in 32 bits.
    if (data.sequences() > UINT32_MAX)
        fail(ErrorKind::IllegalArgument, "mining: ", data.sequences(), " sequences exceed the ",
             UINT32_MAX, " a sequence miner takes");
    for (std::size_t s = 0; s < data.sequences(); ++s)
        if (data.first(s + 1) - data.first(s) > static_cast<std::size_t>(INT32_MAX))
            fail(ErrorKind::IllegalArgument, "mining: sequence ", s, " holds more than ", INT32_MAX,
                 " observations");
    const Growth growth(data, min_support, max_length);
    Projection all;
    for (std::size_t s = 0; s < data.sequences(); ++s)
        all.push_back({static_cast<std::uint32_t>(s), -1, -1, -1});
    std::vector<Ids> root;
    ScratchPool pool(data.items());
    auto scratch = pool.take();
    std::vector<Extension> firsts = growth.extend(root, all, *scratch);
    pool.give(std::move(scratch));
    Projection().swap(all);
    // Each first item's subtree is mined on its own; joined in item order, the answer is the
    // same for any number of threads.
    auto found =
        Workers(threads).map<std::vector<FoundSequence>>(firsts.size(), [&](std::size_t i) {
            auto w = pool.take();
            std::vector<Ids> pattern = {{firsts[i].item}};
            std::vector<FoundSequence> out;
            growth.grow(pattern, firsts[i].entries, 1, *w, out);
            pool.give(std::move(w));
            Projection().swap(firsts[i].entries);
            return out;
        });
    std::vector<FoundSequence> all_found;
    for (auto &part : found)
        for (auto &f : part) all_found.push_back(std::move(f));
    order_by_support(all_found, [](const ItemSetSequence::Ptr &s) { return s->text(); });
    return all_found;
}

}  // namespace tse::mining
