// engine/src/streams/fill_stages.cc
// Stages that fill values from neighbours: fillna and resample. Each waits, per key, until
// the two neighbours after a value to fill have arrived (or the input has ended).
#include <limits>
#include <map>

#include "tse/core/error.h"
#include "tse/streams/nodes.h"

namespace tse::streams {

using collections::Interpolator;

namespace {

// Implements two per-key stages that compute values from neighbouring observations. Both keep up
// to two earlier non-missing items as history and queue later ones; accept adds an item and
// resolve emits whatever is settled. At the end of input, flush runs resolve once more for each
// key, now accepting fewer than two later neighbours. The logic relies on the items of a key
// arriving in tick order.
void remember(std::deque<Item> &history, const Item &item) {
    history.push_back(item);
    if (history.size() > 2) history.pop_front();
}

class FillnaNode final : public ItemNode {
  public:
    FillnaNode(Node::Ptr input, std::shared_ptr<const Interpolator> interpolator, Value marker)
        : ItemNode(std::move(input)),
          interpolator_(std::move(interpolator)),
          marker_(std::move(marker)) {}

    // Returns the input together with a function that rebuilds this stage over another input. The
    // rebuilt node shares the interpolator but starts with no per-key state.
    Split split() const override {
        return {input(), [i = interpolator_, marker = marker_](Node::Ptr in) -> Node::Ptr {
                    return std::make_shared<FillnaNode>(std::move(in), i, marker);
                }};
    }

  protected:
    void accept(Item item) override {
        State &s = states_.at(item.key);
        // An item may pass straight through only when nothing is queued for its key; otherwise it
        // would overtake an earlier value still waiting to be filled.
        if (s.pending.empty() && !missing(item)) {
            remember(s.history, item);
            emit(std::move(item));
            return;
        }
        s.pending.push_back(std::move(item));
        resolve(s, false);
    }
    void flush() override {
        for (auto &entry : states_) resolve(entry.second, true);
    }

  private:
    struct State {
        std::deque<Item> history;  // the last two non-missing observations
        std::deque<Item> pending;  // from the first unresolved missing value on
    };

    bool missing(const Item &item) const {
        return collections::interpolators::matches_marker(item.value, marker_);
    }

    // Works from the front of the queue so that output stays in order. With values at ticks 1, 4
    // and 5 and gaps at 2 and 3, nothing after tick 1 leaves until 5 arrives; then 2 and 3 are
    // filled from history {1} and future {4, 5}, and 4 and 5 follow.
    void resolve(State &s, bool at_end) {
        while (!s.pending.empty()) {
            if (!missing(s.pending.front())) {
                remember(s.history, s.pending.front());
                emit(std::move(s.pending.front()));
                s.pending.pop_front();
                continue;
            }
            std::deque<Item> future;
            for (std::size_t i = 1; i < s.pending.size() && future.size() < 2; ++i)
                if (!missing(s.pending[i])) future.push_back(s.pending[i]);
            if (future.size() < 2 && !at_end) return;
            // The filled item is not added to the history, so a run of gaps is computed from
            // observed values and not from earlier fills.
            Item item = std::move(s.pending.front());
            s.pending.pop_front();
            item.value =
                interpolator_->interpolate(collection_of(s.history, 0, s.history.size()),
                                           collection_of(future, 0, future.size()), item.tick);
            emit(std::move(item));
        }
    }

    std::shared_ptr<const Interpolator> interpolator_;
    Value marker_;
    PerKey<State> states_;
};

// Emits one value per grid tick, where the grid starts at a key's first tick and advances by the
// period. Observations off the grid serve just as neighbours. With period 10 and ticks 3, 8, 17
// and 25, the output ticks are 3, 13 and 23.
class ResampleNode final : public ItemNode {
  public:
    ResampleNode(Node::Ptr input, long long period,
                 std::shared_ptr<const Interpolator> interpolator)
        : ItemNode(std::move(input)), period_(period), interpolator_(std::move(interpolator)) {}

    Split split() const override {
        return {input(), [period = period_, i = interpolator_](Node::Ptr in) -> Node::Ptr {
                    return std::make_shared<ResampleNode>(std::move(in), period, i);
                }};
    }

  protected:
    void accept(Item item) override {
        bool fresh = false;
        State &s = states_.at(item.key, &fresh);
        if (fresh) s.next = item.tick;
        s.last = item.tick;
        // Copied before the item is moved into the buffer, because resolve still needs the key.
        const Key key = item.key;
        s.buffer.push_back(std::move(item));
        resolve(key, s, false);
    }
    void flush() override {
        for (auto &[key, s] : states_) resolve(key, s, true);
    }

  private:
    struct State {
        WideTick next = 0;  // the next grid tick; past the long range once none is left
        long long last = 0;
        std::deque<Item> history;  // the last two non-missing observations before `next`
        std::deque<Item> buffer;   // observations from `next` on
    };

    void resolve(const Key &key, State &s, bool at_end) {
        for (;;) {
            // The next tick is held in a wider type, so adding the period near the top of the long
            // long range goes past the limit instead of overflowing.
            if (s.next > std::numeric_limits<long long>::max()) {
                s.buffer.clear();  // no grid tick is left for them
                return;
            }
            const long long g = static_cast<long long>(s.next);
            // At the end the grid stops at the key's last observation and nothing is extrapolated
            // beyond it.
            if (at_end && g > s.last) return;
            // Observations before the grid tick can now serve only as history, and missing ones
            // are dropped.
            while (!s.buffer.empty() && s.buffer.front().tick < g) {
                if (!is_missing(s.buffer.front().value)) remember(s.history, s.buffer.front());
                s.buffer.pop_front();
            }
            std::size_t exact = 0;
            while (exact < s.buffer.size() && s.buffer[exact].tick == g) ++exact;
            Value value;
            if (exact > 0) {
                // When several observations share the grid tick the last one wins, so the value is
                // not settled until a later item arrives or the input ends.
                if (exact == s.buffer.size() && !at_end) return;  // more may come at g
                s.next += period_;
                value = s.buffer[exact - 1].value;
            } else {
                std::deque<Item> future;
                for (const Item &item : s.buffer) {
                    if (!is_missing(item.value)) future.push_back(item);
                    if (future.size() == 2) break;
                }
                // Returns before next is advanced, so the same grid tick is tried again when more
                // items arrive.
                if (future.size() < 2 && !at_end) return;
                s.next += period_;
                value = interpolator_->interpolate(collection_of(s.history, 0, s.history.size()),
                                                   collection_of(future, 0, future.size()), g);
            }
            emit({key, g, std::move(value)});
        }
    }

    long long period_;
    std::shared_ptr<const Interpolator> interpolator_;
    PerKey<State> states_;
};

void check_interpolator(const std::shared_ptr<const Interpolator> &i, const char *what) {
    if (!i) fail(ErrorKind::IllegalArgument, what, ": the interpolator must not be null");
}

}  // namespace

Node::Ptr fillna_node(Node::Ptr input, std::shared_ptr<const Interpolator> interpolator,
                      Value marker) {
    check_interpolator(interpolator, "fillna");
    return std::make_shared<FillnaNode>(std::move(input), std::move(interpolator),
                                        std::move(marker));
}

Node::Ptr resample_node(Node::Ptr input, long long period,
                        std::shared_ptr<const Interpolator> interpolator) {
    // A period of at least 1 makes the grid advance on each round; with zero, the loop in resolve
    // would keep emitting the same tick.
    if (period < 1)
        fail(ErrorKind::IllegalArgument, "resample: the period must be at least 1, got ", period);
    check_interpolator(interpolator, "resample");
    return std::make_shared<ResampleNode>(std::move(input), period, std::move(interpolator));
}

}  // namespace tse::streams
