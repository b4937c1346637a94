// engine/src/mining/sequence_growth.cc
#include "sequence_growth.h"

#include <climits>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>

#include "answer_bound.h"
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
// `count` counts an item's supporting entries (0 between scans), `slot` numbers the frequent
// extensions (-1 between scans, and for the others).
struct Scratch {
    explicit Scratch(std::size_t items)
        : seen_follow(items, 0),
          seen_join(items, 0),
          count_follow(items, 0),
          count_join(items, 0),
          slot_follow(items, -1),
          slot_join(items, -1) {}
    std::vector<std::uint64_t> seen_follow, seen_join;
    std::vector<int> count_follow, count_join, slot_follow, slot_join;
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

// Projection entries list their sequences in order, so the mined sequences' entries come
// first; the counted sequences' entries follow them into every frequent extension.
class Growth {
  public:
    Growth(const EncodedSequences &data, std::size_t mined, double min_support,
           long long max_length)
        : data_(data), mined_(mined), min_support_(min_support), max_length_(max_length) {
        for (std::size_t o = 0; o < data.first(data.sequences()); ++o) {
            const auto held = static_cast<std::size_t>(data.ids_end(o) - data.ids_begin(o));
            widest_ = std::max(widest_, held);
            one_item_ = one_item_ && held == 1;
        }
    }

    // Every frequent extension of `pattern`, in the order the answer lists them: by item, the
    // joining one first. One scan of the mined entries counts them all; a second, of every
    // entry, fills the projections of the frequent ones only.
    std::vector<Extension> extend(const std::vector<Ids> &pattern, const Projection &entries,
                                  Scratch &w) const {
        // No observation holds more items than the last item set: nothing can join it.
        const Ids *last =
            pattern.empty() || pattern.back().size() >= widest_ ? nullptr : &pattern.back();
        std::vector<int> &follows = w.count_follow, &joins = w.count_join;
        std::vector<int> met;
        const Entry *begin = entries.data(), *end = begin + entries.size();
        const Entry *mined_end =
            std::partition_point(begin, end, [&](const Entry &e) { return e.sequence < mined_; });
        scan(begin, mined_end, last, w, [&](bool join, int id, const Entry &, std::int32_t) {
            if (follows[id] == 0 && joins[id] == 0) met.push_back(id);
            ++(join ? joins : follows)[id];
        });
        std::sort(met.begin(), met.end());
        std::vector<Extension> out;
        for (int id : met) {
            if (frequent(joins[id], mined_, min_support_)) {
                w.slot_join[id] = static_cast<int>(out.size());
                out.push_back({true, id, {}});
            }
            if (frequent(follows[id], mined_, min_support_)) {
                w.slot_follow[id] = static_cast<int>(out.size());
                out.push_back({false, id, {}});
            }
            follows[id] = joins[id] = 0;
        }
        if (!out.empty()) {
            const bool first_set = pattern.size() == 1, root = pattern.empty();
            scan(begin, end, last, w, [&](bool join, int id, const Entry &e, std::int32_t p) {
                const int slot = (join ? w.slot_join : w.slot_follow)[id];
                if (slot < 0) return;
                if (join) {
                    out[slot].entries.push_back({e.sequence, first_set ? p : e.start, e.before, p});
                } else {
                    out[slot].entries.push_back({e.sequence, root ? p : e.start, e.end, p});
                }
            });
        }
        for (int id : met) w.slot_follow[id] = w.slot_join[id] = -1;
        return out;
    }

    // Records `pattern` (of one item) and every frequent pattern that extends it, depth first
    // in the order of the extensions. The path is kept on a stack of levels, not of calls, so
    // long patterns need no deep call stack.
    void grow(std::vector<Ids> &pattern, const Projection &entries, Scratch &w,
              const Keeping &keeps, AnswerBound &bound, std::vector<FoundSequence> &found) const {
        struct Level {
            std::vector<Extension> extensions;
            std::size_t next = 0;  // the next extension to grow
        };
        std::vector<Level> levels;  // levels[d]: the extensions of a pattern of d + 1 items
        auto visit = [&](const Projection &of) {
            const auto [matched, right] = sides(of);
            if (keeps(matched, right)) found.push_back(record(pattern, of));
            const auto length = static_cast<long long>(levels.size()) + 1;
            if (length >= max_length_) return;
            check_cancelled();
            std::vector<Extension> next = extend(pattern, of, w);
            count(next, keeps, length + 1, bound);
            if (!next.empty()) levels.push_back({std::move(next), 0});
        };
        visit(entries);
        while (!levels.empty()) {
            Level &top = levels.back();
            if (top.next > 0) {  // the subtree of the one before is done
                Extension &done = top.extensions[top.next - 1];
                leave(pattern, done);
                Projection().swap(done.entries);
            }
            if (top.next == top.extensions.size()) {
                levels.pop_back();
                continue;
            }
            Extension &x = top.extensions[top.next++];
            enter(pattern, x);
            visit(x.entries);
        }
    }

    // Counts the extensions, of `items` items each, against the bound.
    void count(const std::vector<Extension> &extensions, const Keeping &keeps, long long items,
               AnswerBound &bound) const {
        count_found(
            extensions.size(), [&](std::size_t i) { return sides(extensions[i].entries); }, keeps,
            items, bound);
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
    // Calls visit(joins, item, entry, position) once per entry of [begin, end) for each item
    // that can follow
    // the prefix (at its first position after the last item set) and, when `last` is given,
    // each that can join the last item set (at its first position after the item set before
    // that holds the last set too).
    template <class Visit>
    void scan(const Entry *begin, const Entry *end, const Ids *last, Scratch &w,
              Visit visit) const {
        const std::size_t *row = data_.rows();
        const int *ids = data_.ids();
        std::uint64_t *seen_follow = w.seen_follow.data(), *seen_join = w.seen_join.data();
        std::uint64_t stamp = w.stamp;
        for (const Entry *at = begin; at != end; ++at) {
            const Entry &e = *at;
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

    // How many of the entries' sequences are mined, and how many only counted.
    std::pair<long long, long long> sides(const Projection &entries) const {
        const auto mined_end = std::partition_point(
            entries.begin(), entries.end(), [&](const Entry &e) { return e.sequence < mined_; });
        const auto matched = static_cast<long long>(mined_end - entries.begin());
        return {matched, static_cast<long long>(entries.size()) - matched};
    }

    // The pattern with its support on both sides and its durations on the mined side.
    FoundSequence record(const std::vector<Ids> &pattern, const Projection &entries) const {
        std::vector<ItemSet> itemsets;
        for (const Ids &ids : pattern) itemsets.push_back(data_.values(ids));
        std::vector<double> durations;
        for (const Entry &e : entries) {
            if (e.sequence >= mined_) break;
            const std::size_t base = data_.first(e.sequence);
            durations.push_back(duration(data_.tick(base + e.start), data_.tick(base + e.end)));
        }
        const auto matched = static_cast<long long>(durations.size());
        return {std::make_shared<ItemSetSequence>(std::move(itemsets)), matched,
                static_cast<long long>(entries.size()) - matched,
                DurationStatistics::of(durations)};
    }

    const EncodedSequences &data_;
    std::size_t mined_;
    double min_support_;
    long long max_length_;
    std::size_t widest_ = 0;  // the most items an observation holds
    bool one_item_ = true;    // every observation holds exactly one item
};

}  // namespace

std::vector<FoundSequence> grow_sequences(const EncodedSequences &data, std::size_t mined,
                                          double min_support, long long max_length,
                                          const Keeping &keeps, unsigned threads) {
    // Projection entries hold sequence numbers and positions in 32 bits.
    if (data.sequences() > UINT32_MAX)
        fail(ErrorKind::IllegalArgument, "mining: ", data.sequences(), " sequences exceed the ",
             UINT32_MAX, " a sequence miner takes");
    for (std::size_t s = 0; s < data.sequences(); ++s)
        if (data.first(s + 1) - data.first(s) > static_cast<std::size_t>(INT32_MAX))
            fail(ErrorKind::IllegalArgument, "mining: sequence ", s, " holds more than ", INT32_MAX,
                 " observations");
    const Growth growth(data, mined, min_support, max_length);
    Projection all;
    for (std::size_t s = 0; s < data.sequences(); ++s)
        all.push_back({static_cast<std::uint32_t>(s), -1, -1, -1});
    std::vector<Ids> root;
    ScratchPool pool(data.items());
    auto scratch = pool.take();
    std::vector<Extension> firsts = growth.extend(root, all, *scratch);
    pool.give(std::move(scratch));
    AnswerBound bound(support_can_rise(min_support, mined), "a shorter maxLength");
    growth.count(firsts, keeps, 1, bound);
    Projection().swap(all);
    // Each first item's subtree is mined on its own; joined in item order, the answer is the
    // same for any number of threads.
    auto found =
        Workers(threads).map<std::vector<FoundSequence>>(firsts.size(), [&](std::size_t i) {
            auto w = pool.take();
            std::vector<Ids> pattern = {{firsts[i].item}};
            std::vector<FoundSequence> out;
            growth.grow(pattern, firsts[i].entries, *w, keeps, bound, out);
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
