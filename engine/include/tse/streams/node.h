// engine/include/tse/streams/node.h
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "tse/collections/collection.h"
#include "tse/core/time.h"
#include "tse/core/value.h"
#include "tse/streams/batch.h"

namespace tse::streams {

Value key_value(const Key &key);

// Tick arithmetic for window bounds (t - left, b + width, first + j * step): 128 bits hold
// every bound of long ticks and long spans, so none wraps around.
using WideTick = __int128;

// One stage of a pipeline. `pull` hands on the observations this stage has resolved since the
// last pull, asking its inputs for theirs first; `ended` tells that nothing more will come.
//
// A node is pulled by one thread at a time: a pull waits for another thread's pull of the same
// node to finish (a thread may re-enter its own), and no lock is held while a stage runs, so
// user callbacks never run under an engine lock. A stage that fails on one observation drops
// it, keeps what it already resolved for the next pull, and lets the error through.
class Node {
  public:
    using Ptr = std::shared_ptr<Node>;
    virtual ~Node() = default;

    Batch pull();
    bool ended() const;

    // How a partitioned keyed stream gives each partition its own copy of a stage whose work
    // is per key alone: `anew` makes the stage over another input, with fresh state. A stage
    // of any other kind (a source, a join, a sink, ...) answers an empty Split.
    struct Split {
        Ptr input;
        std::function<Ptr(Ptr)> anew;
    };
    virtual Split split() const { return {}; }
    // For a reader of a stage that others read too: that stage, and a new reader of it from
    // now; null for any other node.
    virtual Ptr shared_stage() const { return nullptr; }
    virtual Ptr new_reader() const { return nullptr; }

  protected:
    // Resolves what it can: appends to `ready_`, sets `ended_` once done for good.
    virtual void produce() = 0;
    void finish() { ended_ = true; }

    Batch ready_;

  private:
    std::mutex mutex_;
    std::condition_variable released_;
    std::thread::id owner_;
    int depth_ = 0;
    std::atomic<bool> ended_{false};
};

// A stage over one input that takes each pull's observations as a block (`accept_batch`);
// `flush` runs once after the input has ended.
class UnaryNode : public Node {
  public:
    explicit UnaryNode(Node::Ptr input) : input_(std::move(input)) {}

  protected:
    void produce() override;
    virtual void accept_batch(Batch got) = 0;
    virtual void flush() {}
    void emit(Item item) { ready_.push_back(std::move(item)); }
    const Node::Ptr &input() const { return input_; }

  private:
    Node::Ptr input_;
    bool flushed_ = false;
};

// A stage over one input whose observations it takes one at a time (`accept`), in order.
class ItemNode : public UnaryNode {
  public:
    using UnaryNode::UnaryNode;

  protected:
    void accept_batch(Batch got) override;
    virtual void accept(Item item) = 0;
    // Takes every pending observation; a stage that calls out for each can do so in one go.
    // On failure the observation that failed is gone and the ones after it stay pending.
    virtual void accept_all(std::deque<Item> &pending);
    // Whether observations wait from a failed call: they go before any new block.
    bool pending() const { return !pending_.empty(); }
    // Leaves observations [from, end) of `got` pending for the next pull.
    void defer(const Batch &got, std::size_t from);

  private:
    std::deque<Item> pending_;
};

// The lengths of successive runs over a backlog, doubling from a short first one. Work that
// calls out once per run and stops at a failure has then built at most about twice what it
// handed on: the cost of a refused item does not grow with the backlog behind it.
class Runs {
  public:
    std::size_t next(std::size_t left) {
        const std::size_t n = std::min(length_, left);
        if (length_ < left) length_ *= 2;
        return n;
    }

  private:
    std::size_t length_ = 64;
};

// Per-key state of a stage. Consecutive observations mostly share their key, so the last
// key's state is found without a search.
template <class State>
class PerKey {
  public:
    // The state of `key`, made on first use; `fresh` tells whether it was.
    State &at(const Key &key, bool *fresh = nullptr) {
        if (last_ != states_.end() && last_->first == key) {
            if (fresh) *fresh = false;
            return last_->second;
        }
        auto [at, made] = states_.try_emplace(key);
        if (fresh) *fresh = made;
        last_ = at;
        return at->second;
    }
    typename std::map<Key, State>::iterator begin() { return states_.begin(); }
    typename std::map<Key, State>::iterator end() { return states_.end(); }

  private:
    std::map<Key, State> states_;
    typename std::map<Key, State>::iterator last_ = states_.end();
};

// How many observations the sources pulled on this thread have taken in so far: a consumer
// waits for more only when a pull took nothing new.
long long arrivals();
void count_arrivals(long long n);

// Null or NaN: not a neighbour an interpolator is shown.
bool is_missing(const Value &v);

// Observations of one key in tick order, as a collection.
collections::ObservationCollection::Ptr collection_of(const std::deque<Item> &items,
                                                      std::size_t from, std::size_t to);

}  // namespace tse::streams
