// engine/gateway/bulk_sequences.h
#pragma once

#include <pybind11/pybind11.h>

#include <map>
#include <memory>

#include "tse/collections/series.h"
#include "tse/mining/miners.h"

namespace tse::gateway {

// Sequences given in bulk: series by key, and on request the item-set miner's form of them.
struct BulkSeries {
    std::map<Record::Key, collections::Series::Ptr> series;
    std::shared_ptr<const mining::EncodedSequences> encoded;
};

// The series of a Python list of sequences (each a list of values): key i holds the i-th
// sequence at ticks 0, 1, ...; a value that is a Python list or tuple is an item set (an engine
// list of its items), anything else one value by the gateway's rules. With `encode`, the
// sequences are also read into the item-set miner's form while they are at hand. `what` names
// the call in errors.
BulkSeries bulk_series(pybind11::handle sequences, const char *what, bool encode);

}  // namespace tse::gateway
