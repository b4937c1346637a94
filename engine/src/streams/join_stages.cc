// engine/src/streams/join_stages.cc
// Joins of two streams, per key. A tick is resolved once both sides are past it (or ended),
// and, where a side must be interpolated, once its two next observations are known.
#include <limits>
#include <map>

#include "tse/collections/pair.h"
#include "tse/core/error.h"
#include "tse/streams/nodes.h"

namespace tse::streams {

using collections::Interpolator;

namespace {

// Joins two streams key by key, either at equal ticks or over an interval around each left point.
// The shared base pulls both inputs, hands their items to accept with the side number (0 left, 1
// right), then calls resolve to emit what can no longer change. Pending items wait in per-key
// queues, with a short history kept for interpolation. Readiness is judged from the last tick
// seen, so the items of a key must arrive in tick order on each side.
struct Side {
    std::deque<Item> pending;
    std::deque<Item> history;  // the last two non-missing observations taken
    bool seen = false;
    long long last = 0;

    void add(Item item) {
        seen = true;
        last = item.tick;
        pending.push_back(std::move(item));
    }
    // Every observation at `t` is known.
    bool complete(WideTick t, bool ended) const { return ended || (seen && last > t); }
    // The observations after `t` an interpolator may look at are known.
    bool lookahead(long long t, bool ended) const {
        if (ended) return true;
        int after = 0;
        for (const Item &item : pending)
            if (item.tick > t && !is_missing(item.value) && ++after == 2) return true;
        return false;
    }
    // Counts from the front, so it is correct only while no earlier tick is still pending.
    std::size_t count_at(long long t) const {
        std::size_t n = 0;
        while (n < pending.size() && pending[n].tick == t) ++n;
        return n;
    }
    // Consumes the first n pending items, which must exist. Missing values are dropped instead of
    // entering the history, so they never serve as neighbours.
    void take(std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            if (!is_missing(pending.front().value)) history.push_back(std::move(pending.front()));
            pending.pop_front();
            if (history.size() > 2) history.pop_front();
        }
    }
    // Must be called before the items at t are taken: they are skipped here as not later than t,
    // but once taken they would count as history. Gives a null value when there is no
    // interpolator.
    Value interpolate(const Interpolator *interpolator, long long t) const {
        if (!interpolator) return Value();
        std::deque<Item> future;
        for (const Item &item : pending) {
            if (item.tick > t && !is_missing(item.value)) future.push_back(item);
            if (future.size() == 2) break;
        }
        return interpolator->interpolate(collection_of(history, 0, history.size()),
                                         collection_of(future, 0, future.size()), t);
    }
};

// A stage over two inputs; both are pulled at every pull.
class BinaryNode : public Node {
  public:
    BinaryNode(Node::Ptr left, Node::Ptr right)
        : left_(std::move(left)), right_(std::move(right)) {}

  protected:
    void produce() override {
        for (Item &item : left_->pull().items()) accept(0, std::move(item));
        for (Item &item : right_->pull().items()) accept(1, std::move(item));
        // Runs after both sides have been accepted, and reads the ended flags after the pulls, so
        // that resolve sees the newest state of both inputs.
        resolve(left_->ended(), right_->ended());
    }
    virtual void accept(int side, Item item) = 0;
    virtual void resolve(bool left_ended, bool right_ended) = 0;

  private:
    Node::Ptr left_, right_;
};

class JoinNode final : public BinaryNode {
  public:
    JoinNode(Node::Ptr left, Node::Ptr right, JoinKind kind, std::shared_ptr<Function> f,
             std::shared_ptr<const Interpolator> fill_left,
             std::shared_ptr<const Interpolator> fill_right)
        : BinaryNode(std::move(left), std::move(right)),
          kind_(kind),
          f_(std::move(f)),
          fill_{std::move(fill_left), std::move(fill_right)} {}

  protected:
    void accept(int side, Item item) override { states_[item.key][side].add(std::move(item)); }

    void resolve(bool left_ended, bool right_ended) override {
        const bool ended[2] = {left_ended, right_ended};
        for (auto &[key, sides] : states_) resolve_key(key, sides, ended);
        if (left_ended && right_ended) finish();
    }

  private:
    // Tells whether a pair is emitted, given which sides have an observation of their own. With
    // LeftOuter, two left items and one right item at a tick yield just the second pair.
    bool keeps(bool left, bool right) const {
        switch (kind_) {
            case JoinKind::Inner:
                return left && right;
            case JoinKind::Left:
                return left;
            case JoinKind::Right:
                return right;
            case JoinKind::LeftOuter:
                return left && !right;
            case JoinKind::RightOuter:
                return right && !left;
            case JoinKind::Full:
                return true;
        }
        return false;
    }

    // Handles the earliest pending tick of the key, then repeats until a tick is not settled yet.
    // Items at one tick are paired by position: left a, b and right x give (a, x) and then b with
    // a filled or null right value.
    void resolve_key(const Key &key, Side (&sides)[2], const bool (&ended)[2]) {
        for (;;) {
            const bool have[2] = {!sides[0].pending.empty(), !sides[1].pending.empty()};
            if (!have[0] && !have[1]) return;
            long long t = std::numeric_limits<long long>::max();
            for (int s = 0; s < 2; ++s)
                if (have[s]) t = std::min(t, sides[s].pending.front().tick);
            // Both sides must have moved strictly past t. If left holds 5 and the last right tick
            // is also 5, another right 5 may still come, so the pair waits.
            if (!sides[0].complete(t, ended[0]) || !sides[1].complete(t, ended[1])) return;
            const std::size_t n[2] = {sides[0].count_at(t), sides[1].count_at(t)};
            const std::size_t pairs = std::max(n[0], n[1]);
            // A side short of observations here is filled when a kept pair needs it.
            bool fills[2] = {false, false};
            for (int s = 0; s < 2; ++s) {
                if (n[s] >= pairs || !fill_[s]) continue;
                // Looks at the positions where this side has run out and the other has not.
                // Filling is needed only if the join kind keeps such a pair, so an inner join
                // never waits for neighbours.
                for (std::size_t i = n[s]; i < pairs && !fills[s]; ++i)
                    fills[s] = keeps(s == 1 || i < n[0], s == 0 || i < n[1]);
                // Nothing has been taken so far, so returning here leaves the tick intact for the
                // next attempt.
                if (fills[s] && !sides[s].lookahead(t, ended[s])) return;
            }
            Value filled[2];
            // One value is computed per side and reused for all pairs at this tick that lack that
            // side.
            for (int s = 0; s < 2; ++s)
                if (fills[s]) filled[s] = sides[s].interpolate(fill_[s].get(), t);
            // Values are copied out first because take() moves the items into history or discards
            // them.
            std::vector<Value> values[2];
            for (int s = 0; s < 2; ++s)
                for (std::size_t i = 0; i < n[s]; ++i)
                    values[s].push_back(sides[s].pending[i].value);
            sides[0].take(n[0]);
            sides[1].take(n[1]);
            for (std::size_t i = 0; i < pairs; ++i) {
                const bool present[2] = {i < n[0], i < n[1]};
                if (!keeps(present[0], present[1])) continue;
                // Where no interpolator was given, the absent side is passed to the join function
                // as a default Value.
                const Value &l = present[0] ? values[0][i] : filled[0];
                const Value &r = present[1] ? values[1][i] : filled[1];
                ready_.push_back({key, t, (*f_)(List{l, r})});
            }
        }
    }

    JoinKind kind_;
    std::shared_ptr<Function> f_;
    std::shared_ptr<const Interpolator> fill_[2];
    std::map<Key, Side[2]> states_;
};

// Joins each accepted left point with the right observations from t - ld to t + rd, both ends
// included. With ld 5, rd 2 and a point at tick 10, right ticks 5 to 12 are gathered.
class IntervalJoinNode final : public BinaryNode {
  public:
    IntervalJoinNode(Node::Ptr left, Node::Ptr right, std::shared_ptr<Predicate> keep, long long ld,
                     long long rd)
        : BinaryNode(std::move(left), std::move(right)), keep_(std::move(keep)), ld_(ld), rd_(rd) {}

  protected:
    void accept(int side, Item item) override {
        State &s = states_[item.key];
        if (side == 1) {
            s.right.add(std::move(item));
            return;
        }
        // Recorded even when the predicate rejects the item, since left progress also decides
        // which right observations can be dropped.
        s.left_seen = true;
        s.left_last = item.tick;
        if ((*keep_)(item.value)) s.points.push_back(std::move(item));
    }

    void resolve(bool left_ended, bool right_ended) override {
        bool open = false;
        for (auto &[key, s] : states_) {
            while (!s.points.empty()) {
                const Item &point = s.points.front();
                const long long t = point.tick;
                // Widened before adding or subtracting, so ticks near the ends of the long long
                // range do not overflow.
                const WideTick low = WideTick(t) - ld_, high = WideTick(t) + rd_;
                // The right side must be past the upper end, or ended. Later points of the key
                // wait too, which keeps the output in left order.
                if (!s.right.complete(high, right_ended)) break;
                std::size_t from = 0;
                while (from < s.right.pending.size() && s.right.pending[from].tick < low) ++from;
                std::size_t to = from;
                while (to < s.right.pending.size() && s.right.pending[to].tick <= high) ++to;
                // The range is copied and the right items stay queued, because windows of later
                // points may overlap this one. No match still gives a pair, holding an empty
                // collection.
                auto inside = collection_of(s.right.pending, from, to);
                Value joined(std::static_pointer_cast<Object>(std::make_shared<collections::Pair>(
                    point.value, Value(std::static_pointer_cast<Object>(inside)))));
                ready_.push_back({key, t, std::move(joined)});
                // The point is a reference to the front item, so it is removed only after its last
                // use.
                s.points.pop_front();
            }
            // Right observations no pending or later point can reach are dropped.
            if (left_ended && s.points.empty()) {
                s.right.pending.clear();
            } else if (s.left_seen) {
                // No later window can start before this tick. With no points waiting, a last left
                // tick of 20 and ld 5, right items before 15 are discarded.
                const WideTick keep_from =
                    WideTick(s.points.empty() ? s.left_last : s.points.front().tick) - ld_;
                while (!s.right.pending.empty() && s.right.pending.front().tick < keep_from)
                    s.right.pending.pop_front();
            }
            open = open || !s.points.empty();
        }
        // Once left has ended, the right input need not be read to its end if no point is waiting.
        // If right has ended as well, the loop above has already joined all points.
        if (left_ended && (right_ended || !open)) finish();
    }

  private:
    struct State {
        std::deque<Item> points;  // left observations the predicate accepted, not yet joined
        Side right;
        bool left_seen = false;
        long long left_last = 0;
    };
    std::shared_ptr<Predicate> keep_;
    long long ld_, rd_;
    std::map<Key, State> states_;
};

}  // namespace

Node::Ptr join_node(Node::Ptr left, Node::Ptr right, JoinKind kind, std::shared_ptr<Function> f,
                    std::shared_ptr<const Interpolator> fill_left,
                    std::shared_ptr<const Interpolator> fill_right) {
    // Unlike the function, the two interpolators may be null, which means that side is not filled.
    TSE_CHECK(f != nullptr, "a join needs a join function");
    return std::make_shared<JoinNode>(std::move(left), std::move(right), kind, std::move(f),
                                      std::move(fill_left), std::move(fill_right));
}

Node::Ptr interval_join_node(Node::Ptr left, Node::Ptr right, std::shared_ptr<Predicate> keep,
                             long long left_delta, long long right_delta) {
    // With neither delta negative, the interval is never reversed and includes the point's own
    // tick.
    if (left_delta < 0 || right_delta < 0)
        fail(ErrorKind::IllegalArgument, "intervalJoin: the deltas must not be negative, got ",
             left_delta, " and ", right_delta);
    TSE_CHECK(keep != nullptr, "intervalJoin needs a predicate");
    return std::make_shared<IntervalJoinNode>(std::move(left), std::move(right), std::move(keep),
                                              left_delta, right_delta);
}

}  // namespace tse::streams
