// engine/src/streams/partition.cc
#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include "tse/core/error.h"
#include "tse/streams/nodes.h"

namespace tse::streams {

namespace {

// What the dispatcher, the partitions and the consumer share.
struct Shared {
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<std::deque<Item>> inboxes;
    Items merged;
    std::exception_ptr error;
    bool stop = false;
    bool dispatched_all = false;
    std::size_t partitions_done = 0;
};

class PartitionNode final : public Node {
  public:
    PartitionNode(Node::Ptr input, std::size_t partitions, long long interval_ms)
        : input_(std::move(input)), partitions_(partitions), interval_(interval_ms) {
        shared_->inboxes.resize(partitions);
    }

    ~PartitionNode() override {
        {
            std::lock_guard<std::mutex> lock(shared_->mutex);
            shared_->stop = true;
        }
        shared_->wake.notify_all();
        for (std::thread &t : threads_) t.join();
    }

  protected:
    void produce() override {
        if (threads_.empty()) start();
        std::exception_ptr error;
        {
            std::lock_guard<std::mutex> lock(shared_->mutex);
            count_arrivals(static_cast<long long>(shared_->merged.size()));
            for (Item &item : shared_->merged) ready_.push_back(std::move(item));
            shared_->merged.clear();
            error = shared_->error;
            shared_->error = nullptr;
            if (shared_->partitions_done == partitions_) finish();
        }
        if (error) std::rethrow_exception(error);
    }

  private:
    void start() {
        threads_.emplace_back([input = input_, shared = shared_, interval = interval_] {
            dispatch(*input, *shared, interval);
        });
        for (std::size_t p = 0; p < partitions_; ++p) {
            threads_.emplace_back(
                [shared = shared_, p, interval = interval_] { drain(*shared, p, interval); });
        }
        // Named so that they can be told apart from the process's other threads.
        for (std::thread &t : threads_) pthread_setname_np(t.native_handle(), "tse-partition");
    }

    // Pulls the input and routes each key to its partition, until the input ends.
    static void dispatch(Node &input, Shared &shared, std::chrono::milliseconds interval) {
        const std::size_t n = shared.inboxes.size();
        for (;;) {
            Items got;
            try {
                got = input.pull().items();
            } catch (...) {
                std::lock_guard<std::mutex> lock(shared.mutex);
                if (!shared.error) shared.error = std::current_exception();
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
            if (got.empty()) shared.wake.wait_for(lock, interval, [&] { return shared.stop; });
            if (shared.stop) return;
        }
    }

    // Hands the partition's observations on every `interval`.
    static void drain(Shared &shared, std::size_t p, std::chrono::milliseconds interval) {
        std::unique_lock<std::mutex> lock(shared.mutex);
        for (;;) {
            auto &inbox = shared.inboxes[p];
            for (Item &item : inbox) shared.merged.push_back(std::move(item));
            inbox.clear();
            if (shared.dispatched_all || shared.stop) {
                ++shared.partitions_done;
                return;
            }
            shared.wake.wait_for(lock, interval,
                                 [&] { return shared.stop || shared.dispatched_all; });
        }
    }

    Node::Ptr input_;
    std::size_t partitions_;
    std::chrono::milliseconds interval_;
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    std::vector<std::thread> threads_;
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
