// engine/gateway/streams_gateway.h
// Implemented in bind_streams.cc.
#pragma once

#include "tse/collections/multiseries.h"
#include "tse/collections/series.h"
#include "tse/streams/stream.h"

namespace tse::gateway {

// A materialised series, and a multi-series, as a stream: their `toStream`.
streams::Stream::Ptr stream_of(const collections::Series::Ptr &series);
streams::Stream::Ptr stream_of(const collections::MultiSeries::Ptr &multi);

}  // namespace tse::gateway
