// engine/src/streams/segment_stages.cc
// Segmentations by count, by time and by anchor. A window goes out only once it is complete,
// so a stage holds no more than its windows' observations.
#include <algorithm>
#include <map>

#include "tse/core/error.h"
#include "tse/streams/nodes.h"

namespace tse::streams {

using collections::ObservationCollection;

namespace {

// The first of the sorted `ticks` [from, to) not before `t`, probing from `from` on: the
// answer is mostly near, and a block can be long.
std::size_t seek(const long long *ticks, std::size_t from, std::size_t to, WideTick t) {
    std::size_t step = 1, low = from;
    while (low + step < to && ticks[low + step] < t) {
        low += step;
        step *= 2;
    }
    return std::lower_bound(ticks + low, ticks + std::min(to, low + step + 1), t) - ticks;
}

Value segment_value(const std::deque<Item> &items, std::size_t from, std::size_t to) {
    return Value(std::static_pointer_cast<Object>(collection_of(items, from, to)));
}

// Cuts whole blocks: the windows complete once a block's observations follow the buffered
// ones go out as windows of one collection, so no window is copied; the observations the next
// window starts with wait in the buffer.
class CountSegmentNode final : public UnaryNode {
  public:
    CountSegmentNode(Node::Ptr input, long long window, long long step)
        : UnaryNode(std::move(input)),
          window_(static_cast<std::size_t>(window)),
          step_(static_cast<std::size_t>(step)) {}

  protected:
    void accept_batch(Batch got) override {
        std::size_t from = 0;
        for (const Batch::Run &run : got.runs()) {
            State &s = states_.at(run.key);
            const std::size_t skipped = std::min(s.skip, run.end - from);
            s.skip -= skipped;
            cut(run.key, s, got, from + skipped, run.end);
            from = run.end;
        }
    }

  private:
    struct State {
        Batch buffer;          // the observations from the next window's start on
        std::size_t skip = 0;  // observations between windows when the step exceeds the window
    };

    void cut(const Key &key, State &s, const Batch &got, std::size_t from, std::size_t to) {
        const std::size_t held = s.buffer.size(), total = held + (to - from);
        if (total < window_) {
            s.buffer.append(key, got, from, to);
            return;
        }
        // The windows that start in the buffer (it holds less than a window), topped up with
        // what they reach of the block.
        std::size_t start = 0;  // the next window's, counted from the buffer's first observation
        if (held > 0) {
            const std::size_t count =
                std::min((held - 1) / step_ + 1, (total - window_) / step_ + 1);
            const std::size_t reach = (count - 1) * step_ + window_;
            s.buffer.append(key, got, from, from + (reach - held));
            ready_.push_windows(key, s.buffer.collection(0, reach), 0, window_, step_, count);
            start = count * step_;
            if (start < held) {  // the next window is incomplete
                s.buffer.erase_front(start);
                s.buffer.append(key, got, from + (reach - held), to);
                return;
            }
            s.buffer.clear();
        }
        // The others straight from the block, in place when it is read in place.
        const std::size_t first = from + (start - held);
        if (first >= to) {
            s.skip = first - to;
            return;
        }
        if (to - first < window_) {
            s.buffer.append(key, got, first, to);
            return;
        }
        const auto base = got.collection(first, to);
        const std::size_t count = (to - first - window_) / step_ + 1, next = count * step_;
        ready_.push_windows(key, base, 0, window_, step_, count);
        if (next < base->size()) s.buffer = Batch::of(key, base, next, base->size());
        s.skip = next > base->size() ? next - base->size() : 0;
    }

    std::size_t window_, step_;
    PerKey<State> states_;
};

// Works on whole blocks: a window is cut by binary search on the ticks, straight from the
// block when it lies inside it; only what a later window needs waits in a per-key buffer.
class TimeSegmentNode final : public UnaryNode {
  public:
    TimeSegmentNode(Node::Ptr input, long long window, long long step)
        : UnaryNode(std::move(input)), window_(window), step_(step) {}

  protected:
    void accept_batch(Batch got) override {
        std::size_t from = 0;
        for (const Batch::Run &run : got.runs()) {
            bool fresh = false;
            State &s = states_.at(run.key, &fresh);
            if (fresh) s.start = got.tick(from);
            s.last = got.tick(run.end - 1);
            resolve(run.key, s, got, from, run.end, false);
            from = run.end;
        }
    }
    void flush() override {
        const Batch none;
        for (auto &[key, s] : states_) resolve(key, s, none, 0, 0, true);
    }

  private:
    struct State {
        WideTick start = 0;  // the start of the next window; past the long range once none is left
        long long last = 0;
        Batch buffer;
    };

    // Moves the window on past the empty ones before `first`, the first observation not
    // before it; answers whether the window is complete.
    bool next_window(State &s, long long first, bool at_end) const {
        if (first >= s.start + window_)
            s.start += ((first - s.start - window_) / step_ + 1) * step_;
        return at_end || WideTick(s.last) >= s.start + window_;
    }

    // Emits the window [s.start, s.start + window) of `base`'s observations from `first` on
    // when it holds any; answers where the next window's observations begin.
    std::size_t cut(const Key &key, const State &s, const ObservationCollection::Ptr &base,
                    std::size_t first) {
        const long long *ticks = base->ticks().data();
        const std::size_t begin = seek(ticks, first, base->size(), s.start);
        const std::size_t end = seek(ticks, begin, base->size(), s.start + window_);
        if (begin < end) ready_.push_window(key, static_cast<long long>(s.start), base, begin, end);
        return begin;
    }

    // The windows complete once the block's [from, to) follow the buffer: those starting in
    // the buffer from it, topped up from the block; the others straight from the block.
    void resolve(const Key &key, State &s, const Batch &block, std::size_t from, std::size_t to,
                 bool at_end) {
        const long long *ticks = block.tick_data();
        for (;;) {
            const long long *buffered = s.buffer.tick_data();
            const std::size_t n = s.buffer.size();
            const std::size_t first = seek(buffered, 0, n, s.start);
            if (first == n) break;
            const bool complete = next_window(s, buffered[first], at_end);
            const WideTick end = s.start + window_;
            const std::size_t upto = complete ? seek(ticks, from, to, end) : to;
            s.buffer.append(key, block, from, upto);
            from = upto;
            if (!complete) {
                s.buffer.erase_front(first);
                return;
            }
            cut(key, s, s.buffer.collection(first, s.buffer.size()), 0);
            s.start += step_;
        }
        s.buffer.clear();
        std::size_t first = seek(ticks, from, to, s.start);
        ObservationCollection::Ptr base;  // the block's [from, to), made for the first window
        while (first < to && next_window(s, ticks[first], at_end)) {
            if (!base) base = block.collection(from, to);
            first = cut(key, s, base, first - from) + from;
            s.start += step_;
            first = seek(ticks, first, to, s.start);
        }
        s.buffer.append(key, block, first, to);
    }

    long long window_, step_;
    PerKey<State> states_;
};

class AnchorSegmentNode final : public ItemNode {
  public:
    AnchorSegmentNode(Node::Ptr input, std::shared_ptr<Predicate> anchor, long long left,
                      long long right)
        : ItemNode(std::move(input)), anchor_(std::move(anchor)), left_(left), right_(right) {}

  protected:
    void accept(Item item) override {
        State &s = states_.at(item.key);
        const Key key = item.key;
        s.last = item.tick;
        s.buffer.push_back(item);
        if ((*anchor_)(item.value)) s.anchors.push_back(item.tick);
        resolve(key, s, false);
    }
    void flush() override {
        for (auto &[key, s] : states_) resolve(key, s, true);
    }

  private:
    struct State {
        long long last = 0;
        std::deque<Item> buffer;
        std::deque<long long> anchors;
    };

    void resolve(const Key &key, State &s, bool at_end) {
        while (!s.anchors.empty()) {
            const long long t = s.anchors.front();
            const WideTick low = WideTick(t) - left_, high = WideTick(t) + right_;
            if (!at_end && s.last <= high) break;
            std::size_t from = 0;
            while (from < s.buffer.size() && s.buffer[from].tick < low) ++from;
            std::size_t to = from;
            while (to < s.buffer.size() && s.buffer[to].tick <= high) ++to;
            s.anchors.pop_front();
            emit({key, t, segment_value(s.buffer, from, to)});
        }
        // Keep what a pending or a future anchor's window may still reach.
        const WideTick keep_from = WideTick(s.anchors.empty() ? s.last : s.anchors.front()) - left_;
        while (!s.buffer.empty() && s.buffer.front().tick < keep_from) s.buffer.pop_front();
    }

    std::shared_ptr<Predicate> anchor_;
    long long left_, right_;
    PerKey<State> states_;
};

void check_positive(long long v, const char *what, const char *name) {
    if (v < 1)
        fail(ErrorKind::IllegalArgument, what, ": the ", name, " must be at least 1, got ", v);
}

}  // namespace

Node::Ptr segment_node(Node::Ptr input, long long window, long long step) {
    check_positive(window, "segment", "window");
    check_positive(step, "segment", "step");
    return std::make_shared<CountSegmentNode>(std::move(input), window, step);
}

Node::Ptr segment_by_time_node(Node::Ptr input, long long window, long long step) {
    check_positive(window, "segmentByTime", "window");
    check_positive(step, "segmentByTime", "step");
    return std::make_shared<TimeSegmentNode>(std::move(input), window, step);
}

Node::Ptr segment_by_anchor_node(Node::Ptr input, std::shared_ptr<Predicate> anchor, long long left,
                                 long long right) {
    if (left < 0 || right < 0)
        fail(ErrorKind::IllegalArgument, "segmentByAnchor: the deltas must not be negative, got ",
             left, " and ", right);
    TSE_CHECK(anchor != nullptr, "segmentByAnchor needs a predicate");
    return std::make_shared<AnchorSegmentNode>(std::move(input), std::move(anchor), left, right);
}

}  // namespace tse::streams
