// engine/src/mining/itemset_growth.cc
#include "itemset_growth.h"

#include <climits>
#include <cstdint>
#include <deque>
#include <memory>
#include <utility>

#include "answer_bound.h"
#include "common_bits.h"
#include "tse/core/cancel.h"
#include "tse/core/value_text.h"
#include "tse/core/workers.h"

namespace tse::mining {

namespace {

using Word = std::uint64_t;

constexpr double kParallelWords = 1 << 22;

// The frequent sets of one equivalence class (one prefix): each set's last item, its support
// on both sides and its window starts, member k's in words [k * words, (k + 1) * words).
struct Level {
    Ids items;
    std::vector<long long> matched, right;
    std::vector<Word> bits;
    std::size_t next = 0;  // the next member to grow

    std::size_t size() const { return items.size(); }
    void clear() {
        items.clear();
        matched.clear();
        right.clear();
        bits.clear();
        next = 0;
    }
};

// A window starting at observation o holds item x when x is held at some i >= o of the same
// sequence with tick(i) <= tick(o) + D (i == o for D = 0). A window holding every item of a
// set exists exactly where the item matcher finds one: a window starting at an observation
// that holds none of the items holds no fewer than the one starting at the next holder, and
// both name the same first holders. So a set matches a sequence when the intersection of its
// items' starts meets it, and the earliest start there names the matcher's observations.
//
// The observations of the mined sequences take the first words of a bit set, those of the
// counted ones the words after them, so each side is counted over its own words.
class Vertical {
  public:
    Vertical(const EncodedSequences &data, std::size_t mined, double min_support,
             long long max_duration)
        : data_(data),
          mined_(mined),
          min_support_(min_support),
          max_duration_(max_duration),
          observations_(data.first(data.sequences())),
          mined_observations_(data.first(mined)),
          left_words_((mined_observations_ + 63) / 64),
          words_(left_words_ + (observations_ - mined_observations_ + 63) / 64) {
        single_ = true;
        sequence_of_.resize(observations_);
        for (std::size_t s = 0; s < data.sequences(); ++s) {
            if (data.first(s + 1) - data.first(s) > 1) single_ = false;
            for (std::size_t o = data.first(s); o < data.first(s + 1); ++o) {
                sequence_of_[o] = s;
                windows_join_ =
                    windows_join_ ||
                    (o > data.first(s) && max_duration > 0 &&
                     static_cast<__int128>(data.tick(o)) - data.tick(o - 1) <= max_duration);
            }
        }
        holders_.resize(data.items());
        for (std::size_t o = 0; o < observations_; ++o)
            for (const int *id = data.ids_begin(o); id != data.ids_end(o); ++id)
                holders_[*id].push_back(o);
    }

    // The first item sets: the frequent items with their window starts, by id.
    Level firsts() const {
        Level out;
        for (std::size_t id = 0; id < holders_.size(); ++id) {
            check_cancelled();
            long long matched = 0, right = 0;
            std::size_t last = static_cast<std::size_t>(-1);
            for (std::size_t o : holders_[id]) {
                if (sequence_of_[o] != last) ++(sequence_of_[o] < mined_ ? matched : right);
                last = sequence_of_[o];
            }
            if (!frequent(matched, mined_, min_support_)) continue;
            out.items.push_back(static_cast<int>(id));
            out.matched.push_back(matched);
            out.right.push_back(right);
            out.bits.resize(out.bits.size() + words_, 0);
            set_starts(static_cast<int>(id), out.bits.data() + out.bits.size() - words_);
        }
        return out;
    }

    // Records firsts' member `a` and every frequent set that extends it by later members,
    // depth first in the order of the members. The path is kept on a stack of levels, not
    // of calls, so a set of thousands of items needs no deep call stack.
    void grow(const Level &firsts, std::size_t a, const Keeping &keeps, AnswerBound &bound,
              std::vector<FoundItemSet> &found) const {
        std::deque<Level> levels;  // levels[d]: the extensions of the path's first d + 1 sets
        std::size_t depth = 0;
        Ids prefix;
        auto visit = [&](const Level &cls, std::size_t k) {
            check_cancelled();  // once per set: a candidate costs less than reading the clock
            prefix.push_back(cls.items[k]);
            if (keeps(cls.matched[k], cls.right[k]))
                found.push_back({data_.values(prefix), cls.matched[k], cls.right[k],
                                 durations(prefix, cls.matched[k], starts(cls, k))});
            if (levels.size() == depth) levels.emplace_back();
            Level &next = levels[depth];
            extend(cls, k, next);
            count(next, keeps, static_cast<long long>(prefix.size()) + 1, bound);
            if (next.size() > 0) {
                ++depth;
            } else {
                prefix.pop_back();
            }
        };
        visit(firsts, a);
        while (depth > 0) {
            Level &top = levels[depth - 1];
            if (top.next < top.size()) {
                visit(top, top.next++);
            } else {
                --depth;
                prefix.pop_back();
            }
        }
    }

    // Counts the sets of `level`, of `items` items each, against the bound.
    static void count(const Level &level, const Keeping &keeps, long long items,
                      AnswerBound &bound) {
        count_found(
            level.size(),
            [&](std::size_t k) { return std::pair(level.matched[k], level.right[k]); }, keeps,
            items, bound);
    }

    std::size_t words() const { return words_; }
    // Whether a window holds more than one observation anywhere: only then can a shorter
    // maxDuration leave out a set.
    bool windows_join() const { return windows_join_; }

  private:
    const Word *starts(const Level &cls, std::size_t k) const {
        return cls.bits.data() + k * words_;
    }

    // Into `next`, the frequent sets that extend cls[k] by one later member.
    void extend(const Level &cls, std::size_t k, Level &next) const {
        next.clear();
        const Word *x = starts(cls, k);
        for (std::size_t b = k + 1; b < cls.size(); ++b) {
            const Word *y = starts(cls, b);
            // With one observation per sequence the bits set are the sequences matched, and
            // most candidates are counted without writing their bits.
            long long matched = single_ ? common_bits(x, y, left_words_) : -1;
            if (single_ && !frequent(matched, mined_, min_support_)) continue;
            const std::size_t at = next.bits.size();
            next.bits.resize(at + words_);
            Word *z = next.bits.data() + at;
            for (std::size_t w = 0; w < left_words_; ++w) z[w] = x[w] & y[w];
            if (!single_) {
                matched = sequences_in(z, 0, left_words_);
                if (!frequent(matched, mined_, min_support_)) {
                    next.bits.resize(at);
                    continue;
                }
            }
            for (std::size_t w = left_words_; w < words_; ++w) z[w] = x[w] & y[w];
            next.items.push_back(cls.items[b]);
            next.matched.push_back(matched);
            next.right.push_back(sequences_in(z, left_words_, words_));
        }
    }

    std::size_t bit_of(std::size_t o) const {
        return o < mined_observations_ ? o : 64 * left_words_ + (o - mined_observations_);
    }
    std::size_t observation_at(std::size_t bit) const {
        return bit < 64 * left_words_ ? bit : mined_observations_ + (bit - 64 * left_words_);
    }

    void set_starts(int id, Word *bits) const {
        auto set = [&](std::size_t o) {
            const std::size_t b = bit_of(o);
            bits[b / 64] |= Word{1} << (b % 64);
        };
        std::size_t done = 0;  // observations before it already set
        for (std::size_t i : holders_[id]) {
            std::size_t lo = i;
            if (max_duration_ > 0) {
                // The earliest start of the sequence whose window reaches i.
                std::size_t a = std::max(data_.first(sequence_of_[i]), done);
                std::size_t b = i;
                while (a < b) {
                    const std::size_t mid = a + (b - a) / 2;
                    if (window_end(mid) >= data_.tick(i)) {
                        b = mid;
                    } else {
                        a = mid + 1;
                    }
                }
                lo = a;
            }
            for (std::size_t o = std::max(lo, done); o <= i; ++o) set(o);
            done = i + 1;
        }
    }

    long long window_end(std::size_t o) const {
        const long long t = data_.tick(o);
        return t > LLONG_MAX - max_duration_ ? LLONG_MAX : t + max_duration_;
    }

    // How many sequences hold a start in words [from, to) of `bits`.
    long long sequences_in(const Word *bits, std::size_t from, std::size_t to) const {
        if (single_) return common_bits(bits + from, bits + from, to - from);
        long long n = 0;
        std::size_t last = static_cast<std::size_t>(-1);
        for (std::size_t w = from; w < to; ++w) {
            for (Word v = bits[w]; v != 0; v &= v - 1) {
                const std::size_t s = sequence_of_[observation_at(w * 64 + __builtin_ctzll(v))];
                if (s != last) ++n;
                last = s;
            }
        }
        return n;
    }

    // The durations of the matches in the mined sequences, sequence by sequence: from the
    // earliest start in each, the span of the items' first holders.
    DurationStatistics::Ptr durations(const Ids &items, long long matched,
                                      const Word *starts) const {
        if (max_duration_ == 0 || single_)  // every match lies in one observation: all 0
            return std::make_shared<DurationStatistics>(0.0, 0.0, 0.0, 0.0, matched);
        std::vector<double> out;
        out.reserve(matched);
        std::size_t last = static_cast<std::size_t>(-1);
        for (std::size_t w = 0; w < left_words_; ++w) {
            for (Word v = starts[w]; v != 0; v &= v - 1) {
                const std::size_t o = w * 64 + __builtin_ctzll(v);
                if (sequence_of_[o] == last) continue;
                last = sequence_of_[o];
                std::size_t lo = observations_, hi = 0;
                for (int id : items) {
                    const auto &h = holders_[id];
                    const std::size_t at = *std::lower_bound(h.begin(), h.end(), o);
                    lo = std::min(lo, at);
                    hi = std::max(hi, at);
                }
                out.push_back(duration(data_.tick(lo), data_.tick(hi)));
            }
        }
        return DurationStatistics::of(out);
    }

    const EncodedSequences &data_;
    std::size_t mined_;
    double min_support_;
    long long max_duration_;
    std::size_t observations_, mined_observations_, left_words_, words_;
    bool single_;
    bool windows_join_ = false;
    std::vector<std::size_t> sequence_of_;
    std::vector<std::vector<std::size_t>> holders_;  // per item, ascending observations
};

}  // namespace

std::vector<FoundItemSet> grow_itemsets(const EncodedSequences &data, std::size_t mined,
                                        double min_support, long long max_duration,
                                        const Keeping &keeps, unsigned threads) {
    const Vertical vertical(data, mined, min_support, max_duration);
    const Level firsts = vertical.firsts();
    AnswerBound bound(support_can_rise(min_support, mined),
                      vertical.windows_join() ? "a shorter maxDuration" : nullptr);
    Vertical::count(firsts, keeps, 1, bound);
    // Left to choose, threads are used only on enough work (about one AND of two bit sets per
    // pair of first items): below that, starting and awaiting them costs more on a busy
    // machine.
    const double pairs = 0.5 * static_cast<double>(firsts.size()) * firsts.size();
    const bool small = pairs * static_cast<double>(vertical.words()) < kParallelWords;
    auto parts = Workers(small && threads == 0 ? 1 : threads)
                     .map<std::vector<FoundItemSet>>(firsts.size(), [&](std::size_t a) {
                         std::vector<FoundItemSet> out;
                         vertical.grow(firsts, a, keeps, bound, out);
                         return out;
                     });
    std::vector<FoundItemSet> found;
    for (auto &part : parts)
        for (auto &f : part) found.push_back(std::move(f));
    // Depth-first order lists the sets of each size by their ids; size first restores the
    // level-by-level order, which then decides between sets of equal support and text.
    std::stable_sort(found.begin(), found.end(), [](const FoundItemSet &a, const FoundItemSet &b) {
        return a.shape.size() < b.shape.size();
    });
    order_by_support(found, [](const ItemSet &items) { return value_text(Value(items)); });
    return found;
}

}  // namespace tse::mining
