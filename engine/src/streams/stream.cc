// engine/src/streams/stream.cc
#include "tse/streams/stream.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>

#include "tse/collections/multiseries.h"
#include "tse/core/cancel.h"
#include "tse/core/error.h"
#include "tse/streams/nodes.h"

namespace tse::streams {

using collections::MultiSeries;
using collections::Series;

namespace {

// Sleeps in short slices so that a cancellation is seen soon.
void wait_ms(long long ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        check_cancelled();
        const auto now = std::chrono::steady_clock::now();
        if (now >= until) return;
        // Sleeps for the time left, but never over 20 ms, so a cancel during a long wait is
        // noticed at the next slice.
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            until - now, std::chrono::milliseconds(20)));
    }
}

}  // namespace

const Value &Optional::get() const {
    if (!present_) fail(ErrorKind::NoSuchElement, "Optional.get: no value present");
    return value_;
}

Stream::Ptr Stream::derived(Node::Ptr node, std::shared_ptr<const TRS> trs) const {
    return std::make_shared<Stream>(std::move(node), keyed_, std::move(trs));
}

// A keyed stream is first merged, so that each observation is one tick's record of values by key.
// The result therefore counts as unkeyed.
Stream::Ptr Stream::observations() const {
    return std::make_shared<Stream>(keyed_ ? tick_merge_node(tap()) : tap(), false, trs_,
                                    Output::Observations);
}

// Taps the fan on first use. The once-flag makes concurrent first callers share a single tap.
const Node::Ptr &Stream::node() {
    std::call_once(node_once_, [this] { node_ = fan_->tap(); });
    return node_;
}

// In batch mode the whole queue is swapped out. Otherwise one observation leaves per call by
// moving head_. With three queued, head_ goes 1, 2, 3, and at 3 the queue is cleared and head_
// returns to 0.
Batch Stream::take() {
    std::lock_guard<std::mutex> lock(mutex_);
    Batch out;
    if (output_ == Output::Batches) {
        std::swap(out, queue_);
        return out;
    }
    if (head_ < queue_.size()) {
        out.append(queue_, head_, head_ + 1);
        ++head_;
    }
    if (head_ == queue_.size()) {
        queue_.clear();
        head_ = 0;
    }
    return out;
}

void Stream::pull_into_queue() {
    // Pulled before the lock is taken, so slow input does not hold up other users of the queue.
    Batch fresh = node()->pull();
    if (fresh.empty()) return;
    std::lock_guard<std::mutex> lock(mutex_);
    // Drops the consumed front only once it is over half the queue, which keeps the moving cheap.
    // With head_ 3 of 5, 6 > 5 leaves two items.
    if (head_ * 2 > queue_.size()) {
        queue_.erase_front(head_);
        head_ = 0;
    }
    queue_.append(std::move(fresh));
}

Value Stream::poll(long long interval_ms) {
    if (interval_ms <= 0) interval_ms = kDefaultIntervalMs;
    for (;;) {
        Batch got = take();
        // What an earlier peek left queued goes out before anything new is pulled.
        if (!got.empty()) return render(got);
        check_cancelled();
        const long long before = arrivals();
        pull_into_queue();
        got = take();
        if (!got.empty()) return render(got);
        // Tested after the second take, so the last observations are delivered before the end is
        // reported.
        if (node()->ended()) fail(ErrorKind::EndOfStream, "the stream has ended");
        // Waits only when nothing arrived. Input that came in but yielded no output is followed by
        // another pull at once.
        if (arrivals() == before) wait_ms(interval_ms);
    }
}

// Pulls at most once and never waits. The queue and head_ keep what is shown, so the next poll
// returns it.
std::shared_ptr<Optional> Stream::peek() {
    if (!node()->ended()) pull_into_queue();
    std::lock_guard<std::mutex> lock(mutex_);
    if (head_ == queue_.size()) return std::make_shared<Optional>();
    if (output_ == Output::Batches) return std::make_shared<Optional>(render(queue_));
    Batch next;
    next.append(queue_, head_, head_ + 1);
    return std::make_shared<Optional>(render(next));
}

void Stream::run() {
    const Node::Ptr &in = node();
    while (!in->ended()) {
        check_cancelled();
        const long long before = arrivals();
        // The output is dropped, as running serves only the effects of the stages upstream.
        in->pull();
        if (arrivals() == before && !in->ended()) wait_ms(kDefaultIntervalMs);
    }
}

// Needs at least one item, since the first one or the first collection is read unchecked. Callers
// test for emptiness beforehand.
Value Stream::render(const Batch &items) const {
    auto handle = [](auto p) { return Value(std::static_pointer_cast<Object>(std::move(p))); };
    if (output_ == Output::Observations)
        return handle(std::make_shared<collections::Observation>(items.tick(0), items.value(0)));
    auto collections = items.by_key(trs_);
    if (!keyed_) return handle(Series::of(collections.begin()->second, trs_));
    std::map<Key, Series::Ptr> series;
    for (auto &[key, c] : collections) series[key] = Series::of(std::move(c), trs_);
    return handle(MultiSeries::from_map(std::move(series)));
}

}  // namespace tse::streams
