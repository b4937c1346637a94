// engine/include/tse/collections/windows.h
#pragma once

#include <cstddef>
#include <vector>

#include "tse/collections/collection.h"

namespace tse::collections {

// Segments that are runs of observations of a few collections, kept as positions until one
// is asked for: a segmentation then costs no copy per window, and a reducer can slide along
// the runs instead of reducing each window from scratch.
class Windows {
  public:
    // Observations [from, to) of base number `base`.
    struct Span {
        std::size_t base, from, to;
    };

    void push_back(const ObservationCollection::Ptr &base, std::size_t from, std::size_t to);
    // `count` windows of `width` observations of `base`, from `first` on, `step` apart.
    void push_regular(const ObservationCollection::Ptr &base, std::size_t first, std::size_t width,
                      std::size_t step, std::size_t count);
    // Windows [from, to) of `other`, after these.
    void append(const Windows &other, std::size_t from, std::size_t to);
    void erase_front(std::size_t n);
    Windows permuted(const std::vector<std::size_t> &order) const;

    std::size_t size() const { return spans_.size(); }
    const Span &span(std::size_t i) const { return spans_[i]; }
    const ObservationCollection &base(std::size_t b) const { return *bases_[b]; }
    // Window `i` as a collection of its own (sharing the base's columns when it can).
    Value at(std::size_t i) const;
    // Observations [from, to) of `base` as such a segment.
    static Value segment(const ObservationCollection &base, std::size_t from, std::size_t to);
    std::size_t held_bytes() const { return spans_.capacity() * sizeof(Span); }
    // The nesting of the deepest window: a window nests as its collection does.
    std::size_t deepest() const;

  private:
    std::size_t base_index(const ObservationCollection::Ptr &base);

    std::vector<ObservationCollection::Ptr> bases_;
    std::vector<Span> spans_;
};

}  // namespace tse::collections
