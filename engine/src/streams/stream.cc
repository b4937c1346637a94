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

Stream::Ptr Stream::observations() const {
    return std::make_shared<Stream>(keyed_ ? tick_merge_node(tap()) : tap(), false, trs_,
                                    Output::Observations);
}

const Node::Ptr &Stream::node() {
    std::call_once(node_once_, [this] { node_ = fan_->tap(); });
    return node_;
}

Items Stream::take(bool all) {
    std::lock_guard<std::mutex> lock(mutex_);
    Items out;
    if (queue_.empty()) return out;
    const std::size_t n = (all && output_ == Output::Batches) ? queue_.size() : 1;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        out.push_back(std::move(queue_.front()));
        queue_.pop_front();
    }
    return out;
}

void Stream::pull_into_queue() {
    Items fresh = node()->pull();
    if (fresh.empty()) return;
    std::lock_guard<std::mutex> lock(mutex_);
    for (Item &item : fresh) queue_.push_back(std::move(item));
}

Value Stream::poll(long long interval_ms) {
    if (interval_ms <= 0) interval_ms = kDefaultIntervalMs;
    for (;;) {
        Items got = take(true);
        if (!got.empty()) return render(std::move(got));
        check_cancelled();
        const long long before = arrivals();
        pull_into_queue();
        got = take(true);
        if (!got.empty()) return render(std::move(got));
        if (node()->ended()) fail(ErrorKind::EndOfStream, "the stream has ended");
        if (arrivals() == before) wait_ms(interval_ms);
    }
}

std::shared_ptr<Optional> Stream::peek() {
    if (!node()->ended()) pull_into_queue();
    std::lock_guard<std::mutex> lock(mutex_);
    if (queue_.empty()) return std::make_shared<Optional>();
    const std::size_t n = output_ == Output::Batches ? queue_.size() : 1;
    return std::make_shared<Optional>(render(Items(queue_.begin(), queue_.begin() + n)));
}

void Stream::run() {
    const Node::Ptr &in = node();
    while (!in->ended()) {
        check_cancelled();
        const long long before = arrivals();
        in->pull();
        if (arrivals() == before && !in->ended()) wait_ms(kDefaultIntervalMs);
    }
}

Value Stream::render(Items items) const {
    auto handle = [](auto p) { return Value(std::static_pointer_cast<Object>(std::move(p))); };
    if (output_ == Output::Observations) {
        Item &item = items.front();
        return handle(std::make_shared<collections::Observation>(item.tick, std::move(item.value)));
    }
    std::map<Key, std::deque<Item>> by_key;
    for (Item &item : items) by_key[item.key].push_back(std::move(item));
    auto series_of = [&](const std::deque<Item> &list) {
        return Series::of(collection_of(list, 0, list.size())->with_trs(trs_), trs_);
    };
    if (!keyed_) return handle(series_of(by_key.begin()->second));
    std::map<Key, Series::Ptr> series;
    for (const auto &[key, list] : by_key) series[key] = series_of(list);
    return handle(MultiSeries::from_map(std::move(series)));
}

}  // namespace tse::streams
