// engine/src/mining/itemset_growth.cc
#include "itemset_growth.h"

#include <climits>
#include <cstdint>
#include <memory>

#include "common_bits.h"
#include "tse/core/cancel.h"
#include "tse/core/value_text.h"
#include "tse/core/workers.h"

namespace tse::mining {

namespace {

using Word = std::uint64_t;
using Bits = std::vector<Word>;

Bits both(const Bits &x, const Bits &y) {
    Bits out(x.size());
    for (std::size_t w = 0; w < x.size(); ++w) out[w] = x[w] & y[w];
    return out;
}

constexpr double kParallelWords = 1 << 22;

// A set of the equivalence class being grown: its last item and its window starts.
struct Member {
    int item;
    Bits starts;
    long long matched;
};

// A window starting at observation o holds item x when x is held at some i >= o of the same
// sequence with tick(i) <= tick(o) + D (i == o for D = 0). A window holding every item of a
// set exists exactly where the item matcher finds one: a window starting at an observation
// that holds none of the items holds no fewer than the one starting at the next holder, and
// both name the same first holders. So a set matches a sequence when the intersection of its
// items' starts meets it, and the earliest start there names the matcher's observations.
class Vertical {
  public:
    Vertical(const EncodedSequences &data, double min_support, long long max_duration)
        : data_(data),
          min_support_(min_support),
          max_duration_(max_duration),
          observations_(data.first(data.sequences())),
          words_((observations_ + 63) / 64) {
        single_ = true;
        sequence_of_.resize(observations_);
        for (std::size_t s = 0; s < data.sequences(); ++s) {
            if (data.first(s + 1) - data.first(s) > 1) single_ = false;
            for (std::size_t o = data.first(s); o < data.first(s + 1); ++o) sequence_of_[o] = s;
        }
        holders_.resize(data.items());
        for (std::size_t o = 0; o < observations_; ++o)
            for (const int *id = data.ids_begin(o); id != data.ids_end(o); ++id)
                holders_[*id].push_back(o);
    }

    // The first item sets: the frequent items with their window starts, by id.
    std::vector<Member> firsts() const {
        std::vector<Member> out;
        for (std::size_t id = 0; id < holders_.size(); ++id) {
            check_cancelled();
            long long matched = 0;
            std::size_t last = static_cast<std::size_t>(-1);
            for (std::size_t o : holders_[id]) {
                if (sequence_of_[o] != last) ++matched;
                last = sequence_of_[o];
            }
            if (frequent(matched, data_.sequences(), min_support_))
                out.push_back({static_cast<int>(id), starts_of(static_cast<int>(id)), matched});
        }
        return out;
    }

    // Records class[a] and grows every frequent set that extends it by a later member.
    void grow(Ids &prefix, const std::vector<Member> &cls, std::size_t a,
              std::vector<FoundItemSet> &found) const {
        check_cancelled();  // once per set: a candidate costs less than reading the clock
        const Member &m = cls[a];
        prefix.push_back(m.item);
        found.push_back({data_.values(prefix), m.matched, durations(prefix, m)});
        std::vector<Member> next;
        for (std::size_t b = a + 1; b < cls.size(); ++b) {
            // With one observation per sequence the bits set are the sequences matched, and
            // most candidates are counted without writing their bits.
            if (single_) {
                const long long matched =
                    common_bits(m.starts.data(), cls[b].starts.data(), words_);
                if (frequent(matched, data_.sequences(), min_support_))
                    next.push_back({cls[b].item, both(m.starts, cls[b].starts), matched});
                continue;
            }
            Bits starts = both(m.starts, cls[b].starts);
            const long long matched = sequences_in(starts);
            if (frequent(matched, data_.sequences(), min_support_))
                next.push_back({cls[b].item, std::move(starts), matched});
        }
        for (std::size_t k = 0; k < next.size(); ++k) grow(prefix, next, k, found);
        prefix.pop_back();
    }

    std::size_t words() const { return words_; }

  private:
    Bits starts_of(int id) const {
        Bits bits(words_, 0);
        auto set = [&](std::size_t o) { bits[o / 64] |= Word{1} << (o % 64); };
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
        return bits;
    }

    long long window_end(std::size_t o) const {
        const long long t = data_.tick(o);
        return t > LLONG_MAX - max_duration_ ? LLONG_MAX : t + max_duration_;
    }

    // How many sequences hold a start in `bits`.
    long long sequences_in(const Bits &bits) const {
        long long n = 0;
        std::size_t last = static_cast<std::size_t>(-1);
        for (std::size_t w = 0; w < words_; ++w) {
            for (Word v = bits[w]; v != 0; v &= v - 1) {
                const std::size_t s = sequence_of_[w * 64 + __builtin_ctzll(v)];
                if (s != last) ++n;
                last = s;
            }
        }
        return n;
    }

    // The durations of the matches, sequence by sequence: from the earliest start in each,
    // the span of the items' first holders.
    DurationStatistics::Ptr durations(const Ids &items, const Member &m) const {
        if (max_duration_ == 0 || single_)  // every match lies in one observation: all 0
            return std::make_shared<DurationStatistics>(0.0, 0.0, 0.0, 0.0, m.matched);
        std::vector<double> out;
        out.reserve(m.matched);
        std::size_t last = static_cast<std::size_t>(-1);
        for (std::size_t w = 0; w < words_; ++w) {
            for (Word v = m.starts[w]; v != 0; v &= v - 1) {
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
    double min_support_;
    long long max_duration_;
    std::size_t observations_, words_;
    bool single_;
    std::vector<std::size_t> sequence_of_;
    std::vector<std::vector<std::size_t>> holders_;  // per item, ascending observations
};

}  // namespace

std::vector<FoundItemSet> grow_itemsets(const EncodedSequences &data, double min_support,
                                        long long max_duration, unsigned threads) {
    const Vertical vertical(data, min_support, max_duration);
    const std::vector<Member> firsts = vertical.firsts();
    // Left to choose, threads are used only on enough work (about one AND of two bit sets per
    // pair of first items): below that, starting and awaiting them costs more on a busy
    // machine.
    const double pairs = 0.5 * static_cast<double>(firsts.size()) * firsts.size();
    const bool small = pairs * static_cast<double>(vertical.words()) < kParallelWords;
    auto parts = Workers(small && threads == 0 ? 1 : threads)
                     .map<std::vector<FoundItemSet>>(firsts.size(), [&](std::size_t a) {
                         Ids prefix;
                         std::vector<FoundItemSet> out;
                         vertical.grow(prefix, firsts, a, out);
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
