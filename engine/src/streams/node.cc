// engine/src/streams/node.cc
#include "tse/streams/node.h"

#include <cmath>

#include "tse/core/thread_slot.h"

namespace tse::streams {

// Provides the pull protocol that stream stages are built on, with helpers for items and missing
// values. A pull claims the node for the calling thread, runs produce and hands out whatever was
// put in ready_. Unary stages pull their input, pass the batch on for processing, and flush once
// after the input has ended. Arrivals are counted separately for each thread.
Value key_value(const Key &key) {
    return std::visit([](const auto &k) { return Value(k); }, key);
}

Batch Node::pull() {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        const auto me = std::this_thread::get_id();
        // The owning thread may enter again and just raises the depth; other threads wait until it
        // is back at zero.
        released_.wait(lock, [&] { return depth_ == 0 || owner_ == me; });
        owner_ = me;
        ++depth_;
    }
    // Released however `produce` ends, a thread's own end included (nothing is caught).
    auto release = [this] {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (--depth_ == 0) owner_ = std::thread::id();
        }
        released_.notify_all();
    };
    // This guard is destroyed after the swap below, so ready_ is emptied while the thread still
    // owns the node.
    struct OnExit {
        decltype(release) &f;
        ~OnExit() { f(); }
    } on_exit{release};
    produce();
    // Only the owning thread touches `ready_`; what failed to go out stays for the next pull.
    Batch out;
    std::swap(out, ready_);
    return out;
}

bool Node::ended() const { return ended_; }

namespace {
ThreadSlot<long long> &arrivals_on_thread() {
    static ThreadSlot<long long> slot;
    return slot;
}
}  // namespace

long long arrivals() { return arrivals_on_thread().get(); }

void count_arrivals(long long n) { arrivals_on_thread().set(arrivals_on_thread().get() + n); }

void ItemNode::accept_all(std::deque<Item> &pending) {
    while (!pending.empty()) {
        Item item = std::move(pending.front());
        // Removed before accept runs: if accept throws, this item is not retried, but those behind
        // it stay queued.
        pending.pop_front();
        accept(std::move(item));
    }
}

void ItemNode::accept_batch(Batch got) {
    // New items go behind any deferred earlier, so order is kept.
    for (Item &item : got.items()) pending_.push_back(std::move(item));
    accept_all(pending_);
}

void ItemNode::defer(const Batch &got, std::size_t from) {
    Batch rest;
    rest.append(got, from, got.size());
    for (Item &item : rest.items()) pending_.push_back(std::move(item));
}

void UnaryNode::produce() {
    accept_batch(input_->pull());
    if (input_->ended() && !flushed_) {
        // Set before the call so that a flush that throws is not repeated; the next pull then goes
        // on to finish.
        flushed_ = true;
        flush();
    }
    if (flushed_) finish();
}

bool is_missing(const Value &v) {
    return v.is_null() || (v.kind() == ValueKind::Double && std::isnan(v.as_double()));
}

collections::ObservationCollection::Ptr collection_of(const std::deque<Item> &items,
                                                      std::size_t from, std::size_t to) {
    std::vector<long long> ticks;
    collections::ValueColumn values;
    ticks.reserve(to - from);
    values.reserve(to - from);
    for (std::size_t i = from; i < to; ++i) {
        ticks.push_back(items[i].tick);
        values.push_back(items[i].value);
    }
    return collections::ObservationCollection::sorted(std::move(ticks), std::move(values));
}

}  // namespace tse::streams
