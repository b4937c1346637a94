// engine/src/streams/value_stages.cc
// Stages that take one observation at a time: maps, filters, sinks, re-timing.
#include <climits>
#include <map>
#include <optional>
#include <vector>

#include "tse/core/error.h"
#include "tse/streams/nodes.h"

namespace tse::streams {

namespace {

// Replaces each value by the function's answer and keeps its key and tick. Blocks of doubles,
// single items and pending runs take separate paths, all of which must keep the input order.
class MapNode final : public ItemNode {
  public:
    MapNode(Node::Ptr input, std::shared_ptr<Function> f, bool with_key)
        : ItemNode(std::move(input)), f_(std::move(f)), with_key_(with_key) {}

    Split split() const override {
        // The factory captures the function and the flag, not this node, so the stages it builds
        // can outlive the node. They all share the one function object.
        return {input(), [f = f_, with_key = with_key_](Node::Ptr in) -> Node::Ptr {
                    return std::make_shared<MapNode>(std::move(in), f, with_key);
                }};
    }

  protected:
    // A block of doubles goes to the function in one call, and its answers, while they are
    // doubles, straight into the block.
    void accept_batch(Batch got) override {
        const double *values = got.doubles();
        // A bare array of doubles has no room for keys, so a function that wants them goes item by
        // item, as does any block without plain doubles.
        if (with_key_ || pending() || got.empty() || values == nullptr) {
            ItemNode::accept_batch(std::move(got));
            return;
        }
        std::vector<double> answers;
        answers.reserve(got.size());
        std::optional<Value> other;
        try {
            other = f_->call_each_double(values, got.size(), answers);
        } catch (...) {
            // The number of answers is also the index of the value that failed. If the third of
            // five throws, it is 2: items 0 and 1 go out, item 2 is dropped and defer gets the
            // block from index 3. The count is read first because the next line moves the answers
            // away.
            const std::size_t failed = answers.size();
            emit_answered(got, std::move(answers));
            defer(got, failed + 1);
            throw;
        }
        if (!other) {
            got.replace_doubles(std::move(answers));
            ready_.append(std::move(got));
            return;
        }
        // An answer that is not a double: the rest of the block goes one by one.
        const std::size_t at = answers.size();
        emit_answered(got, std::move(answers));
        Batch one;
        // Cut out as a batch of one so that the item brings its own key and tick along.
        one.append(got, at, at + 1);
        Item item = std::move(one.items().front());
        item.value = std::move(*other);
        emit(std::move(item));
        Batch rest;
        rest.append(got, at + 1, got.size());
        ItemNode::accept_batch(std::move(rest));
    }
    void accept(Item item) override {
        item.value =
            with_key_ ? (*f_)(List{key_value(item.key), item.value}) : (*f_)(List{item.value});
        emit(std::move(item));
    }
    // Works through the queue in runs of n. Items stay in the queue until their answers exist, so
    // a throw leaves everything after the failed item there, in order.
    void accept_all(std::deque<Item> &pending) override {
        Runs runs;
        while (!pending.empty()) {
            const std::size_t n = runs.next(pending.size());
            std::vector<List> arguments;
            arguments.reserve(n);
            for (std::size_t i = 0; i < n; ++i) {
                // The arguments are copies, because the item is still needed for its key and tick,
                // and must remain whole if the call throws.
                const Item &item = pending[i];
                arguments.push_back(with_key_ ? List{key_value(item.key), item.value}
                                              : List{item.value});
            }
            std::vector<Value> answers;
            answers.reserve(n);
            try {
                f_->call_each(arguments, answers);
            } catch (...) {
                // The answers gathered before the throw belong to the front items. Once those are
                // handed on, the failed item is at the front and is removed, so that a later call
                // does not meet it again.
                take_answered(pending, answers);
                pending.pop_front();  // the one that failed
                throw;
            }
            take_answered(pending, answers);
        }
    }

  private:
    // Hands on the first `answers.size()` observations of `got` with `answers` as values.
    void emit_answered(const Batch &got, std::vector<double> answers) {
        if (answers.empty()) return;
        Batch head;
        head.append(got, 0, answers.size());
        head.replace_doubles(std::move(answers));
        ready_.append(std::move(head));
    }
    // Relies on the answers being in queue order: each one is paired with the current front item,
    // which is then removed.
    void take_answered(std::deque<Item> &pending, std::vector<Value> &answers) {
        for (Value &answer : answers) {
            Item item = std::move(pending.front());
            pending.pop_front();
            item.value = std::move(answer);
            emit(std::move(item));
        }
    }

    std::shared_ptr<Function> f_;
    bool with_key_;
};

// Passes on the items whose value the predicate accepts, unchanged. As in the map stage, an item
// whose test throws is lost while the ones around it are kept.
class FilterNode final : public ItemNode {
  public:
    FilterNode(Node::Ptr input, std::shared_ptr<Predicate> keep)
        : ItemNode(std::move(input)), keep_(std::move(keep)) {}

    Split split() const override {
        return {input(), [keep = keep_](Node::Ptr in) -> Node::Ptr {
                    return std::make_shared<FilterNode>(std::move(in), keep);
                }};
    }

  protected:
    // A block of doubles goes to the predicate in one call and is thinned in place.
    void accept_batch(Batch got) override {
        const double *values = got.doubles();
        if (pending() || got.empty() || values == nullptr) {
            ItemNode::accept_batch(std::move(got));
            return;
        }
        std::vector<char> kept;
        kept.reserve(got.size());
        try {
            keep_->test_doubles(values, got.size(), kept);
        } catch (...) {
            // Deferring comes first, while the block is still whole and kept.size() still gives
            // the failed index. Then the flags are padded with zeros, so the failed and deferred
            // values do not go out now. If the third of five throws after flags 1 and 0, the flags
            // become 1, 0, 0, 0, 0 and only the first value is emitted.
            defer(got, kept.size() + 1);
            kept.resize(got.size(), 0);
            got.keep(kept);
            ready_.append(std::move(got));
            throw;
        }
        got.keep(kept);
        ready_.append(std::move(got));
    }
    void accept(Item item) override {
        if ((*keep_)(item.value)) emit(std::move(item));
    }
    void accept_all(std::deque<Item> &pending) override {
        Runs runs;
        while (!pending.empty()) {
            const std::size_t n = runs.next(pending.size());
            std::vector<Value> values;
            values.reserve(n);
            // Copied rather than moved, since an accepted item is emitted later with its value
            // intact.
            for (std::size_t i = 0; i < n; ++i) values.push_back(pending[i].value);
            std::vector<char> kept;
            kept.reserve(n);
            // Settles one front item per flag: accepted items are emitted, and rejected ones are
            // removed as well. Used after success and after a throw alike, where it covers just
            // the items already tested.
            auto take = [&] {
                for (char keep : kept) {
                    if (keep) emit(std::move(pending.front()));
                    pending.pop_front();
                }
            };
            try {
                keep_->test_each(values, kept);
            } catch (...) {
                take();
                pending.pop_front();  // the one that failed
                throw;
            }
            take();
        }
    }

  private:
    std::shared_ptr<Predicate> keep_;
};

// Emits one item per value the function returns, all with the key and tick of the source item. An
// empty answer drops the item, and several values repeat its tick.
class FlatMapNode final : public ItemNode {
  public:
    FlatMapNode(Node::Ptr input, std::shared_ptr<FlatFunction> f)
        : ItemNode(std::move(input)), f_(std::move(f)) {}

    Split split() const override {
        return {input(), [f = f_](Node::Ptr in) -> Node::Ptr {
                    return std::make_shared<FlatMapNode>(std::move(in), f);
                }};
    }

  protected:
    void accept(Item item) override {
        for (Value &v : (*f_)(item.value)) emit({item.key, item.tick, std::move(v)});
    }

  private:
    std::shared_ptr<FlatFunction> f_;
};

// Passes everything on and shows each pull's observations to the sink.
class SinkNode final : public Node {
  public:
    SinkNode(Node::Ptr input, std::shared_ptr<Sink> sink, bool keyed,
             std::shared_ptr<const TRS> trs)
        : input_(std::move(input)), sink_(std::move(sink)), keyed_(keyed), trs_(std::move(trs)) {}

  protected:
    void produce() override {
        Batch got = input_->pull();
        // Comes before the empty check, so that a last pull without observations still ends this
        // stage.
        if (input_->ended()) finish();
        if (got.empty()) return;
        // Built before the batch is moved into ready_. The observations are queued before the sink
        // runs, so they are already there if dump throws.
        const Value shown = batch(got);
        ready_.append(std::move(got));
        sink_->dump(shown);
    }

  private:
    // Under the stream's time reference, as the polled batches are.
    Value batch(const Batch &got) const {
        auto handle = [](auto c) { return Value(std::static_pointer_cast<Object>(std::move(c))); };
        auto collections = got.by_key(trs_);
        // An unkeyed batch shows its first collection, which exists because produce returns early
        // on an empty batch. A keyed one becomes a record with a collection per key.
        if (!keyed_) return handle(collections.begin()->second);
        Record out;
        for (auto &[key, c] : collections) out.set(key, handle(std::move(c)));
        return Value(std::move(out));
    }

    Node::Ptr input_;
    std::shared_ptr<Sink> sink_;
    bool keyed_;
    std::shared_ptr<const TRS> trs_;
};

// Rounds down, where C++ division rounds towards zero. For -7 / 2 the quotient is -3 with a
// remainder and differing signs, so it becomes -4. Without this, instants just before the new
// start would land on tick 0 instead of -1.
long long floor_div(__int128 a, __int128 b) {
    __int128 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    if (q < LLONG_MIN || q > LLONG_MAX)
        fail(ErrorKind::IllegalArgument, "withTRS: a re-timed tick leaves the 64-bit range");
    return static_cast<long long>(q);
}

// Renumbers ticks from one time reference to another, leaving keys and values alone. A coarser
// target can give several observations the same tick.
class RetimeNode final : public ItemNode {
  public:
    RetimeNode(Node::Ptr input, std::shared_ptr<const TRS> from, std::shared_ptr<const TRS> to)
        : ItemNode(std::move(input)), from_(std::move(from)), to_(std::move(to)) {}

    Split split() const override {
        return {input(), [from = from_, to = to_](Node::Ptr in) -> Node::Ptr {
                    return std::make_shared<RetimeNode>(std::move(in), from, to);
                }};
    }

  protected:
    void accept(Item item) override {
        // The instant in microseconds, computed in 128 bits because tick times granularity can
        // exceed 64. With both starts at 0, tick 90 at 1000 ms is 90,000,000, and at a target of
        // 60,000 ms that gives tick 1.
        const __int128 instant =
            static_cast<__int128>(from_->start_micros()) +
            static_cast<__int128>(item.tick) * from_->granularity_millis() * 1000;
        item.tick = floor_div(instant - to_->start_micros(),
                              static_cast<__int128>(to_->granularity_millis()) * 1000);
        emit(std::move(item));
    }

  private:
    std::shared_ptr<const TRS> from_, to_;
};

}  // namespace

Node::Ptr map_node(Node::Ptr input, std::shared_ptr<Function> f) {
    return std::make_shared<MapNode>(std::move(input), std::move(f), false);
}

// The function receives the key and the value as two arguments, instead of the value alone.
Node::Ptr map_with_key_node(Node::Ptr input, std::shared_ptr<Function> f) {
    return std::make_shared<MapNode>(std::move(input), std::move(f), true);
}

Node::Ptr filter_node(Node::Ptr input, std::shared_ptr<Predicate> keep) {
    return std::make_shared<FilterNode>(std::move(input), std::move(keep));
}

Node::Ptr flat_map_node(Node::Ptr input, std::shared_ptr<FlatFunction> f) {
    return std::make_shared<FlatMapNode>(std::move(input), std::move(f));
}

Node::Ptr sink_node(Node::Ptr input, std::shared_ptr<Sink> sink, bool keyed,
                    std::shared_ptr<const TRS> trs) {
    return std::make_shared<SinkNode>(std::move(input), std::move(sink), keyed, std::move(trs));
}

// Both references are checked while the stream is being built, because the stage reads them for
// each item without a test.
Node::Ptr retime_node(Node::Ptr input, std::shared_ptr<const TRS> from,
                      std::shared_ptr<const TRS> to) {
    if (!from) fail(ErrorKind::IllegalState, "withTRS: the stream has no time reference system");
    if (!to)
        fail(ErrorKind::IllegalArgument, "withTRS: the time reference system must not be null");
    return std::make_shared<RetimeNode>(std::move(input), std::move(from), std::move(to));
}

}  // namespace tse::streams
