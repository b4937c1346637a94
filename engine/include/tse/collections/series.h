// engine/include/tse/collections/series.h
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "tse/collections/collection.h"
#include "tse/collections/interpolator.h"
#include "tse/core/callbacks.h"

namespace tse::collections {

// A tick function's answer as a tick: a long, or a finite integral double within the long
// range; nothing otherwise.
std::optional<long long> integral_tick(const Value &answer);

// A source whose contents grow while a series reads it: `take` gathers what the source holds
// now and answers everything it keeps. One thread at a time calls it, with no lock held.
class LiveSource {
  public:
    virtual ~LiveSource() = default;
    virtual ObservationCollection::Ptr take() = 0;
};

// A materialised time series: a collection of observations in tick order and an optional time
// reference system. A series made from a reader reads it once, at its first use (or `cache`),
// and keeps what it read; a live series asks its source again at each use. Every operation
// returns a new series over what its source held then.
//
// Thread-safe. Operations that call back into user code (readers, functions, interpolators)
// hold no lock while the callback runs.
class Series final : public Object {
  public:
    using Ptr = std::shared_ptr<Series>;

    // A series over `observations` (null counts as empty), under `trs` when one is given,
    // else under the collection's own.
    static Ptr of(ObservationCollection::Ptr observations,
                  std::shared_ptr<const TRS> trs = nullptr);
    // Reads `reader` at first use; each element it gives must be an engine observation.
    static Ptr from_reader(std::shared_ptr<Reader> reader,
                           std::shared_ptr<const TRS> trs = nullptr);
    // Asks `source` for its observations at each use.
    static Ptr live(std::shared_ptr<LiveSource> source);
    // Ticks 0..n-1 in list order, or with `tick_of` the integral answer for each value (then
    // sorted stably by tick).
    static Ptr from_list(const List &values, const std::shared_ptr<Function> &tick_of = nullptr,
                         std::shared_ptr<const TRS> trs = nullptr);

    // The observations (reads the reader, or takes from the live source, first).
    ObservationCollection::Ptr collect() const;
    std::size_t size() const { return collect()->size(); }
    std::shared_ptr<const TRS> trs() const { return trs_; }

    Ptr with_trs(std::shared_ptr<const TRS> trs) const;
    // Each value replaced by `f(value)`, ticks unchanged.
    Ptr map(Function &f) const;
    // The observations whose value `keep` accepts.
    Ptr filter(Predicate &keep) const;
    // Each value that matches `marker` (null matches null, NaN matches NaN, else equality)
    // replaced by the interpolator's value from up to two non-missing neighbours each side.
    Ptr fillna(const Interpolator &interpolator, const Value &marker) const;

  private:
    Series(ObservationCollection::Ptr observations, std::shared_ptr<Reader> reader,
           std::shared_ptr<const TRS> trs)
        : observations_(std::move(observations)),
          reader_(std::move(reader)),
          trs_(std::move(trs)) {}
    ObservationCollection::Ptr take_live() const;
    // Waits, answering cancellation, until no other thread reads the source; a thread that is
    // reading it already (its callback asks for the series again) is refused, as it would
    // wait on itself.
    void await_turn(std::unique_lock<std::mutex> &lock) const;
    // With the lock held, after await_turn.
    void start_reading() const;
    void end_reading() const;
    Ptr derived(std::vector<long long> ticks, ValueColumn values) const;

    mutable std::mutex mutex_;
    mutable std::condition_variable read_done_;
    mutable ObservationCollection::Ptr observations_;
    mutable std::shared_ptr<Reader> reader_;
    mutable bool reading_ = false;
    mutable std::thread::id reader_thread_;
    std::shared_ptr<LiveSource> live_;
    std::shared_ptr<const TRS> trs_;
};

}  // namespace tse::collections
