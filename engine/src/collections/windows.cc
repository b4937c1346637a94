// engine/src/collections/windows.cc
#include "tse/collections/windows.h"

#include <algorithm>

namespace tse::collections {

// Keeps a sequence of windows as spans, each made of a from, a to and the number of the base
// collection it lies on; a segment is cut from its base only when at() asks for it. Bases are
// numbered in order of arrival and the spans' numbers never decrease, which append() and
// erase_front() rely on to move or drop whole runs of bases.
std::size_t Windows::deepest() const {
    std::size_t out = 0;
    for (const auto &base : bases_) out = std::max(out, base->nesting());
    return out;
}

// Only the newest base is compared, so a run of windows on one collection shares an entry. With
// bases A and B, a further window on A gets number 2, since reusing 0 would break the rising
// order.
std::size_t Windows::base_index(const ObservationCollection::Ptr &base) {
    if (bases_.empty() || bases_.back() != base) bases_.push_back(base);
    return bases_.size() - 1;
}

void Windows::push_back(const ObservationCollection::Ptr &base, std::size_t from, std::size_t to) {
    spans_.push_back({base_index(base), from, to});
}

void Windows::push_regular(const ObservationCollection::Ptr &base, std::size_t first,
                           std::size_t width, std::size_t step, std::size_t count) {
    const std::size_t b = base_index(base);
    const std::size_t at = spans_.size();
    spans_.resize(at + count);
    // With first 0, width 3, step 2 and count 3, the spans are 0 to 3, 2 to 5 and 4 to 7.
    for (std::size_t i = 0; i < count; ++i, first += step)
        spans_[at + i] = {b, first, first + width};
}

// The spans' bases never decrease (bases are numbered as they come), so other's bases in use
// are one run of them: they follow ours, and the spans' numbers move by one offset.
void Windows::append(const Windows &other, std::size_t from, std::size_t to) {
    if (from >= to) return;
    const std::size_t first = other.spans_[from].base, last = other.spans_[to - 1].base;
    // A base that ends our list and starts the other's run is not listed twice. With ours A, B and
    // the other's B, C, only C is inserted, start is 1, and the copied numbers 0 and 1 become 1
    // and 2.
    const bool shared = !bases_.empty() && bases_.back() == other.bases_[first];
    const std::size_t start = bases_.size() - (shared ? 1 : 0);  // our number of `first`
    bases_.insert(bases_.end(), other.bases_.begin() + static_cast<std::ptrdiff_t>(first + shared),
                  other.bases_.begin() + static_cast<std::ptrdiff_t>(last + 1));
    const std::size_t at = spans_.size();
    spans_.insert(spans_.end(), other.spans_.begin() + static_cast<std::ptrdiff_t>(from),
                  other.spans_.begin() + static_cast<std::ptrdiff_t>(to));
    if (start != first)
        for (std::size_t i = at; i < spans_.size(); ++i)
            spans_[i].base = spans_[i].base - first + start;
}

// n must not exceed the number of spans.
void Windows::erase_front(std::size_t n) {
    spans_.erase(spans_.begin(), spans_.begin() + static_cast<std::ptrdiff_t>(n));
    // Bases no window needs any longer are let go.
    const std::size_t unused = spans_.empty() ? bases_.size() : spans_.front().base;
    if (unused == 0) return;
    bases_.erase(bases_.begin(), bases_.begin() + static_cast<std::ptrdiff_t>(unused));
    // The front span has the lowest number, so the shift cannot go below zero: 2, 2, 3 become 0,
    // 0, 1.
    for (Span &s : spans_) s.base -= unused;
}

Windows Windows::permuted(const std::vector<std::size_t> &order) const {
    Windows out;
    out.spans_.reserve(order.size());
    for (std::size_t i : order) {
        const Span &s = spans_[i];
        // push_back numbers the bases afresh, because the new order may go back and forth: windows
        // on A and B taken in the order 1, 0, 1 list the bases B, A, B.
        out.push_back(bases_[s.base], s.from, s.to);
    }
    return out;
}

Value Windows::segment(const ObservationCollection &base, std::size_t from, std::size_t to) {
    return Value(std::static_pointer_cast<Object>(base.slice(from, to, nullptr)));
}

Value Windows::at(std::size_t i) const {
    const Span &s = spans_[i];
    return segment(*bases_[s.base], s.from, s.to);
}

}  // namespace tse::collections
