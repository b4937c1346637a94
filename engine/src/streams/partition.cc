// engine/src/streams/partition.cc
// A keyed stream run as partitions. A dispatcher thread pulls what lies before the per-key
// stages that lead to the partitioned stream, and routes each key to one partition; each
// partition runs its own copy of those stages on its own thread, so that their callbacks run
// side by side. Destroying the stream stops the threads between two small chunks of work.
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include "tse/core/error.h"
#include "tse/core/start_thread.h"
#include "tse/core/thread_exit.h"
#include "tse/streams/nodes.h"

namespace tse::streams {

namespace {

using Clock = std::chrono::steady_clock;

// What the dispatcher, the partitions and the consumer share.
struct Shared {
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<std::deque<Item>> inboxes;
    Items merged;
    std::deque<std::exception_ptr> errors;
    std::atomic<bool> stop{false};
    bool dispatched_all = false;
    std::size_t partitions_done = 0;

    void report(std::exception_ptr error) {
        std::lock_guard<std::mutex> lock(mutex);
        errors.push_back(std::move(error));
    }
};

// The stages a partition runs anew over its share, nearest the partitioned stream first,
// and the node the dispatcher reads.
struct Plan {
    Node::Ptr dispatched;
    std::vector<std::function<Node::Ptr(Node::Ptr)>> stages;
};

Plan plan_for(const Node::Ptr &input) {
    Plan plan{input, {}};
    std::vector<std::function<Node::Ptr(Node::Ptr)>> stages;
    Node::Ptr at = input;
    for (;;) {
        const Node::Ptr shared = at->shared_stage();
        Node::Split split = (shared ? shared : at)->split();
        if (!split.anew) break;
        stages.push_back(std::move(split.anew));
        at = std::move(split.input);
        plan = {at, stages};
    }
    // A stage others read too is read by the dispatcher through a reader of its own.
    if (!plan.stages.empty()) {
        if (Node::Ptr reader = plan.dispatched->new_reader()) plan.dispatched = std::move(reader);
    }
    return plan;
}

// A partition's share of the dispatched observations, handed on `chunk` at a time so that
// the partition looks at its stop flag between chunks.
class Inbox final : public Node {
  public:
    Inbox(std::shared_ptr<Shared> shared, std::size_t partition)
        : shared_(std::move(shared)), partition_(partition) {}

    // Sizes the chunks so that one takes a few milliseconds of the stages' work: `took` is
    // how long the pull that took the last chunk lasted.
    void timed(Clock::duration took) {
        if (took > std::chrono::milliseconds(8)) {
            chunk_ = std::max<std::size_t>(chunk_ / 2, 1);
        } else if (handed_ == chunk_ && took < std::chrono::milliseconds(2)) {
            chunk_ = std::min<std::size_t>(chunk_ * 2, 4096);
        }
    }

  protected:
    void produce() override {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        std::deque<Item> &inbox = shared_->inboxes[partition_];
        const std::size_t n = std::min(chunk_, inbox.size());
        handed_ = n;
        for (std::size_t i = 0; i < n; ++i) {
            ready_.push_back(std::move(inbox.front()));
            inbox.pop_front();
        }
        if (inbox.empty() && shared_->dispatched_all) finish();
    }

  private:
    std::shared_ptr<Shared> shared_;
    std::size_t partition_;
    std::size_t chunk_ = 1;
    std::size_t handed_ = 0;
};

class PartitionNode final : public Node {
  public:
    PartitionNode(Node::Ptr input, std::size_t partitions, long long interval_ms)
        : plan_(plan_for(input)), partitions_(partitions), interval_(interval_ms) {
        shared_->inboxes.resize(partitions);
    }

    ~PartitionNode() override { stop_threads(); }

  protected:
    void produce() override {
        if (start_error_) std::rethrow_exception(start_error_);
        if (threads_.empty()) start();
        std::exception_ptr error;
        {
            std::lock_guard<std::mutex> lock(shared_->mutex);
            count_arrivals(static_cast<long long>(shared_->merged.size()));
            for (Item &item : shared_->merged) ready_.push_back(std::move(item));
            shared_->merged.clear();
            if (!shared_->errors.empty()) {
                error = std::move(shared_->errors.front());
                shared_->errors.pop_front();
            }
            if (!error && shared_->partitions_done == partitions_) finish();
        }
        if (error) std::rethrow_exception(error);
    }

  private:
    // All the threads or none: a partition without its thread would keep the stream from ever
    // ending. A failed start stops what did start and stays the stream's answer.
    void start() {
        try {
            threads_.reserve(partitions_ + 1);
            threads_.push_back(
                start_thread([input = plan_.dispatched, shared = shared_, interval = interval_] {
                    dispatch(*input, *shared, interval);
                }));
            for (std::size_t p = 0; p < partitions_; ++p) {
                auto inbox = std::make_shared<Inbox>(shared_, p);
                Node::Ptr top = inbox;
                for (auto stage = plan_.stages.rbegin(); stage != plan_.stages.rend(); ++stage)
                    top = (*stage)(std::move(top));
                threads_.push_back(
                    start_thread([inbox, top, shared = shared_, p, interval = interval_] {
                        run(*inbox, *top, *shared, p, interval);
                    }));
            }
        } catch (...) {
            start_error_ = std::current_exception();
            stop_threads();
            throw;
        }
        // Named so that they can be told apart from the process's other threads.
        for (std::thread &t : threads_) pthread_setname_np(t.native_handle(), "tse-partition");
    }

    void stop_threads() {
        {
            std::lock_guard<std::mutex> lock(shared_->mutex);
            shared_->stop = true;
        }
        shared_->wake.notify_all();
        for (std::thread &t : threads_) t.join();
        threads_.clear();
    }

    // Pulls the input and routes each key to its partition, until the input ends.
    TSE_CATCHES_THREAD_EXIT static void dispatch(Node &input, Shared &shared,
                                                 std::chrono::milliseconds interval) {
        const std::size_t n = shared.inboxes.size();
        for (;;) {
            Items got;
            try {
                got = input.pull().items();
            } catch (const ThreadExit &) {
                throw;
            } catch (...) {
                shared.report(std::current_exception());
            }
            const bool over = input.ended();
            std::unique_lock<std::mutex> lock(shared.mutex);
            for (Item &item : got) {
                const std::size_t p = std::hash<Key>()(item.key) % n;
                shared.inboxes[p].push_back(std::move(item));
            }
            if (over) shared.dispatched_all = true;
            if (!got.empty() || over) shared.wake.notify_all();
            if (over || shared.stop) return;
            if (got.empty())
                shared.wake.wait_for(lock, interval, [&] { return shared.stop.load(); });
            if (shared.stop) return;
        }
    }

    // Runs the partition's stages over its share until they end or the stream is destroyed.
    TSE_CATCHES_THREAD_EXIT static void run(Inbox &inbox, Node &top, Shared &shared, std::size_t p,
                                            std::chrono::milliseconds interval) {
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(shared.mutex);
                shared.wake.wait_for(lock, interval, [&] {
                    return shared.stop || shared.dispatched_all || !shared.inboxes[p].empty();
                });
            }
            while (!shared.stop) {
                const auto began = Clock::now();
                Items got;
                try {
                    got = top.pull().items();
                } catch (const ThreadExit &) {
                    throw;
                } catch (...) {
                    shared.report(std::current_exception());
                }
                inbox.timed(Clock::now() - began);
                std::lock_guard<std::mutex> lock(shared.mutex);
                for (Item &item : got) shared.merged.push_back(std::move(item));
                if (top.ended()) {
                    ++shared.partitions_done;
                    return;
                }
                if (shared.inboxes[p].empty() && !shared.dispatched_all) break;
            }
            if (shared.stop) return;
        }
    }

    Plan plan_;
    std::size_t partitions_;
    std::chrono::milliseconds interval_;
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    std::vector<std::thread> threads_;
    std::exception_ptr start_error_;
};

}  // namespace

Node::Ptr partition_node(Node::Ptr input, long long partitions, long long interval_ms) {
    if (partitions < 1)
        fail(ErrorKind::IllegalArgument,
             "partition: the number of partitions must be at least 1, got ", partitions);
    if (interval_ms < 1)
        fail(ErrorKind::IllegalArgument,
             "partition: the polling interval must be at least 1 ms, got ", interval_ms);
    return std::make_shared<PartitionNode>(std::move(input), static_cast<std::size_t>(partitions),
                                           interval_ms);
}

}  // namespace tse::streams
