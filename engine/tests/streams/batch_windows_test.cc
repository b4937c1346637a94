// Batches that keep their segments as windows of collections behave as batches holding the
// same segments made one by one: appends across collections, erasing, filtering, mixing in
// other values, and cutting collections.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tse/core/value_text.h"
#include "tse/streams/batch.h"

using namespace tse;
using namespace tse::streams;
using collections::ObservationCollection;
using collections::Windows;

namespace {

// Values count up from 0 in steps of 1.5 whatever `first` is, so numbers(20, 5) holds (20,0.0),
// (21,1.5) up to (24,6.0). Ticks rise by one, which gives `sorted` the order it is named for.
ObservationCollection::Ptr numbers(long long first, std::size_t n) {
    std::vector<long long> ticks;
    std::vector<double> values;
    for (std::size_t i = 0; i < n; ++i) ticks.push_back(first + i), values.push_back(i * 1.5);
    return ObservationCollection::sorted(ticks, collections::ValueColumn(values));
}

const Key kA = Key(std::string("a")), kB = Key(std::string("b"));

// The same segments, as windows (`lazy`) or made at once.
Batch segments(bool lazy, const Key &key, const ObservationCollection::Ptr &base, std::size_t first,
               std::size_t width, std::size_t step, std::size_t count) {
    Batch out;
    // One call describes all the windows here, while the loop below cuts each segment itself.
    // Positions count observations, not ticks, and callers keep first + (count - 1) * step + width
    // within the size of `base`.
    if (lazy) {
        out.push_windows(key, base, first, width, step, count);
        return out;
    }
    // Each item carries the tick of its segment's first observation.
    for (std::size_t i = 0, at = first; i < count; ++i, at += step)
        out.push_back({key, base->tick(at), Windows::segment(*base, at, at + width)});
    return out;
}

// Renders tick and value of each item, so that two batches compare equal whatever form their
// segments are kept in. The key is left out of the text.
std::vector<std::string> texts(const Batch &b) {
    std::vector<std::string> out;
    for (const Item &item : b.items())
        out.push_back(std::to_string(item.tick) + ":" + value_text(item.value));
    return out;
}

TEST(BatchWindows, BehaveAsTheSegmentsMadeOneByOne) {
    const auto one = numbers(0, 12), other = numbers(100, 8);
    using Step = std::function<void(Batch &, bool)>;
    // Each step gets the batch and its `lazy` flag, so that what it appends can be made in the
    // same form as the batch it joins.
    const std::vector<std::pair<const char *, std::vector<Step>>> cases = {
        {"append from another collection and another key",
         {[&](Batch &b, bool lazy) { b.append(segments(lazy, kB, other, 1, 3, 2, 3)); }}},
        {"append a part of a batch of several collections", {[&](Batch &b, bool lazy) {
             // `mixed` holds two windows over `other`, then three over `one`. A part starting at
             // item 1 takes the last of the former and runs on into the latter, so it crosses from
             // one collection to the next.
             Batch mixed = segments(lazy, kA, other, 0, 2, 1, 2);
             mixed.append(segments(lazy, kA, one, 5, 4, 1, 3));
             b.append(mixed, 1, 4);
         }}},
        {"erase the front, then append",
         {[&](Batch &b, bool) { b.erase_front(3); },
          [&](Batch &b, bool lazy) { b.append(segments(lazy, kA, other, 2, 5, 1, 2)); }}},
        {"erase past a collection's windows, then append",
         {[&](Batch &b, bool lazy) { b.append(segments(lazy, kB, other, 0, 2, 1, 3)); },
          [&](Batch &b, bool) { b.erase_front(6); },
          [&](Batch &b, bool lazy) { b.append(segments(lazy, kA, one, 1, 2, 2, 2)); }}},
        {"erase everything, then append",
         {[&](Batch &b, bool) { b.erase_front(b.size()); },
          [&](Batch &b, bool lazy) { b.append(segments(lazy, kB, one, 0, 1, 1, 2)); }}},
        {"keep some", {[&](Batch &b, bool) {
             // One flag for each of the five items the batch starts with.
             b.keep({1, 0, 0, 1, 1});
         }}},
        {"mix in a plain value",
         {[&](Batch &b, bool) {
              b.push_back({kA, 50, Value(2.5)});
          },
          [&](Batch &b, bool lazy) { b.append(segments(lazy, kA, other, 0, 2, 3, 2)); }}},
        {"windows after other values",
         {[&](Batch &b, bool) { b.clear(); },
          [&](Batch &b, bool) {
              // The step after this one calls push_windows on both batches, whatever their flag.
              // What differs is their past: one was emptied of windows, the other of single
              // segments.
              b.push_back({kA, 1, Value(7.0)});
          },
          [&](Batch &b, bool) { b.push_windows(kA, one, 0, 2, 2, 3); }}},
    };
    for (const auto &[name, steps] : cases) {
        // The windows start at positions 0, 2, 4, 6 and 8 and are three wide, so neighbours share
        // one observation and the last ends at 11 of the 12.
        Batch lazy = segments(true, kA, one, 0, 3, 2, 5);
        Batch made = segments(false, kA, one, 0, 3, 2, 5);
        for (const Step &step : steps) {
            step(lazy, true);
            step(made, false);
            // Compared after each step, so a difference shows at the step that made it. A failure
            // here leaves the whole test, since later steps would build on batches that already
            // differ.
            ASSERT_EQ(texts(lazy), texts(made)) << name;
        }
        EXPECT_EQ(lazy.runs().size(), made.runs().size()) << name;
    }
}

TEST(BatchWindows, CutCollectionsThatKeepTheWindows) {
    // Windows over positions 0-3, 3-6 and 6-9, followed by three over the second collection that
    // start at its positions 1, 2 and 3.
    Batch b = segments(true, kA, numbers(0, 10), 0, 4, 3, 3);
    b.append(segments(true, kA, numbers(20, 5), 1, 2, 1, 3));
    // Items 1 to 4: the last two windows of the first collection and the first two of the second,
    // so the cut spans both.
    const auto part = b.collection(1, 5);
    ASSERT_NE(part->values().windows(), nullptr);
    ASSERT_EQ(part->size(), 4u);
    const std::vector<std::string> expected = {"[(3,4.5),(4,6.0),(5,7.5),(6,9.0)]",
                                               "[(6,9.0),(7,10.5),(8,12.0),(9,13.5)]",
                                               "[(21,1.5),(22,3.0)]", "[(22,3.0),(23,4.5)]"};
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(part->value(i).as_handle()->text(), expected[i]) << i;
    // The fourth item starts at position 2 of the collection whose ticks begin at 20, hence 22.
    EXPECT_EQ(part->ticks()[3], 22);
}

}  // namespace
