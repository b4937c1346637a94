// engine/src/streams/segment_stages.cc
// Segmentations by count, by time and by anchor. A window goes out only once it is complete,
// so a stage holds no more than its windows' observations.
#include <algorithm>
#include <map>

#include "tse/core/error.h"
#include "tse/streams/nodes.h"

namespace tse::streams {

namespace {

Value segment_value(const std::deque<Item> &items, std::size_t from, std::size_t to) {
    return Value(std::static_pointer_cast<Object>(collection_of(items, from, to)));
}

class CountSegmentNode final : public ItemNode {
  public:
    CountSegmentNode(Node::Ptr input, long long window, long long step)
        : ItemNode(std::move(input)), window_(window), step_(step) {}

  protected:
    void accept(Item item) override {
        State &s = states_.at(item.key);
        if (s.skip > 0) {
            --s.skip;
            return;
        }
        const Key key = item.key;
        s.buffer.push_back(std::move(item));
        if (static_cast<long long>(s.buffer.size()) < window_) return;
        emit({key, s.buffer.front().tick, segment_value(s.buffer, 0, s.buffer.size())});
        const long long drop = std::min<long long>(step_, window_);
        s.buffer.erase(s.buffer.begin(), s.buffer.begin() + drop);
        s.skip = step_ - drop;
    }

  private:
    struct State {
        std::deque<Item> buffer;
        long long skip = 0;  // observations between windows when the step exceeds the window
    };
    long long window_, step_;
    PerKey<State> states_;
};

// Works on whole blocks: each key's observations wait in one columnar buffer, and a window
// is cut from it by binary search on the ticks.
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
            s.buffer.append(run.key, got, from, run.end);
            resolve(run.key, s, false);
            from = run.end;
        }
    }
    void flush() override {
        for (auto &[key, s] : states_) resolve(key, s, true);
    }

  private:
    struct State {
        long long start = 0;  // the start of the next window
        long long last = 0;
        Batch buffer;
    };

    void resolve(const Key &key, State &s, bool at_end) {
        const std::vector<long long> &ticks = s.buffer.ticks();
        // Observations between windows (a step longer than the window) belong to none.
        auto first = std::lower_bound(ticks.begin(), ticks.end(), s.start);
        while (first != ticks.end()) {
            // Skip the empty windows before the first buffered observation at once.
            if (*first >= s.start + window_) {
                const long long jumps = (*first - s.start - window_) / step_ + 1;
                s.start += jumps * step_;
            }
            const long long end = s.start + window_;
            if (!at_end && s.last < end) break;
            const auto to = std::lower_bound(first, ticks.end(), end);
            if (first < to) {
                const Value segment(std::static_pointer_cast<Object>(
                    s.buffer.collection(first - ticks.begin(), to - ticks.begin())));
                emit({key, s.start, segment});
            }
            s.start += step_;
            first = std::lower_bound(first, ticks.end(), s.start);
        }
        s.buffer.erase_front(static_cast<std::size_t>(first - ticks.begin()));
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
            if (!at_end && s.last <= t + right_) break;
            std::size_t from = 0;
            while (from < s.buffer.size() && s.buffer[from].tick < t - left_) ++from;
            std::size_t to = from;
            while (to < s.buffer.size() && s.buffer[to].tick <= t + right_) ++to;
            s.anchors.pop_front();
            emit({key, t, segment_value(s.buffer, from, to)});
        }
        // Keep what a pending or a future anchor's window may still reach.
        const long long keep_from = (s.anchors.empty() ? s.last : s.anchors.front()) - left_;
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
