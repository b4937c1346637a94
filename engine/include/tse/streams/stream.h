// engine/include/tse/streams/stream.h
#pragma once

#include <memory>
#include <mutex>

#include "tse/streams/fan_out.h"
#include "tse/streams/node.h"

namespace tse::streams {

// A value that may be absent (`peek`'s answer).
class Optional final : public Object {
  public:
    Optional() = default;
    explicit Optional(Value value) : present_(true), value_(std::move(value)) { wrap(value_); }
    bool present() const { return present_; }
    // Throws NoSuchElement when absent.
    const Value &get() const;

  private:
    bool present_ = false;
    Value value_;
};

// The consumable end of a pipeline: a queue of resolved observations in front of its last
// stage. Consumers of one stream share the queue (each observation goes to one of them),
// while every stage built on the stream (`tap`) sees all of them; the queue itself starts
// at the first consumption, so a stream only built on keeps nothing.
//
// A stream of batches hands out everything resolved at once, as a series (or, keyed, a
// multi-series); a stream of observations hands out one observation per poll.
class Stream final : public Object {
  public:
    using Ptr = std::shared_ptr<Stream>;
    enum class Output { Batches, Observations };
    static constexpr long long kDefaultIntervalMs = 100;

    Stream(Node::Ptr node, bool keyed, std::shared_ptr<const TRS> trs,
           Output output = Output::Batches)
        : fan_(std::make_shared<FanOut>(std::move(node))),
          keyed_(keyed),
          trs_(std::move(trs)),
          output_(output) {}

    // The input of a stage built on this stream: it sees every observation resolved from now.
    Node::Ptr tap() const { return fan_->tap(); }
    bool keyed() const { return keyed_; }
    const std::shared_ptr<const TRS> &trs() const { return trs_; }

    // A stream of batches over `node`, of the same kind.
    Ptr derived(Node::Ptr node, std::shared_ptr<const TRS> trs) const;
    // The same stream handing out one observation at a time (a keyed stream merges its keys
    // per tick first).
    Ptr observations() const;

    // Waits until something is resolved, pulling the pipeline and sleeping `interval_ms`
    // (100 when not above 0) between tries, then takes it out. Throws EndOfStream once the
    // source has ended and nothing is left. Checks for cancellation while it waits.
    Value poll(long long interval_ms = kDefaultIntervalMs);
    // Pulls once without waiting; an Optional of what is resolved, left in the queue.
    std::shared_ptr<Optional> peek();
    // Pulls until the source ends, dropping the output (sinks see it).
    void run();

  private:
    // Takes what the next poll hands out.
    Batch take();
    // The stage this stream's own queue reads, made at the first consumption.
    const Node::Ptr &node();
    void pull_into_queue();
    Value render(const Batch &items) const;

    std::shared_ptr<FanOut> fan_;
    std::once_flag node_once_;
    Node::Ptr node_;
    bool keyed_;
    std::shared_ptr<const TRS> trs_;
    Output output_;
    std::mutex mutex_;
    Batch queue_;
    std::size_t head_ = 0;  // a stream of observations has handed out those before it
};

}  // namespace tse::streams
