// engine/include/tse/streams/nodes.h
// Implemented by one source per group below, in src/streams/: sources.cc, value_stages.cc,
// fill_stages.cc, segment_stages.cc, join_stages.cc, tick_merge.cc and partition.cc.
#pragma once

#include <memory>
#include <string>

#include "tse/collections/interpolator.h"
#include "tse/collections/multiseries.h"
#include "tse/core/callbacks.h"
#include "tse/streams/node.h"

namespace tse::streams {

// Sources. Every source delivers non-decreasing ticks per key: an observation older than the
// last one of its key is dropped, and the pull that met it fails with IllegalArgument after
// handing on the others.

// A reader polled once per pull; its null answer ends the source. Its elements are
// observations, or for a keyed source (key, observation) pairs.
Node::Ptr pull_source(std::shared_ptr<PullReader> reader, bool keyed);
// A reader started at the first pull that pushes (key, observation) pairs from its own
// threads into an engine queue until it ends it. A start that fails fails that pull and ends
// the source after what was emitted before it.
Node::Ptr push_source(std::shared_ptr<PushReader> reader);
// The lines of a UTF-8 text file (\n or \r\n endings), each given to `parser`, whose answer
// is a list (key, observation) or null to skip the line. A missing file fails the first pull.
Node::Ptr text_file_source(std::string path, std::shared_ptr<Function> parser);
Node::Ptr text_file_source(std::string path, std::shared_ptr<LineParser> parser);
// Everything at once, in tick order (keys merged by tick).
Node::Ptr collection_source(collections::ObservationCollection::Ptr observations);
Node::Ptr multiseries_source(collections::MultiSeries::Ptr series);

// Value stages; ticks are kept.
Node::Ptr map_node(Node::Ptr input, std::shared_ptr<Function> f);
// f(key, value).
Node::Ptr map_with_key_node(Node::Ptr input, std::shared_ptr<Function> f);
Node::Ptr filter_node(Node::Ptr input, std::shared_ptr<Predicate> keep);
Node::Ptr flat_map_node(Node::Ptr input, std::shared_ptr<FlatFunction> f);
// Hands every non-empty pull to the sink: a collection, or for a keyed stream a record from
// key to collection, under the time reference `trs`.
Node::Ptr sink_node(Node::Ptr input, std::shared_ptr<Sink> sink, bool keyed,
                    std::shared_ptr<const TRS> trs = nullptr);
// Ticks read through `from` as instants and back through `to`.
Node::Ptr retime_node(Node::Ptr input, std::shared_ptr<const TRS> from,
                      std::shared_ptr<const TRS> to);

// Per key: values matching `marker` filled from up to two non-missing neighbours each side.
Node::Ptr fillna_node(Node::Ptr input,
                      std::shared_ptr<const collections::Interpolator> interpolator, Value marker);
// Per key: the grid first tick + j*period; exact observations kept (the last of equal
// ticks), the other grid ticks interpolated, off-grid observations dropped.
Node::Ptr resample_node(Node::Ptr input, long long period,
                        std::shared_ptr<const collections::Interpolator> interpolator);

// Segmentations, per key; each output's value is a collection.
// Windows of `window` observations, one starting every `step` observations, at the tick of
// their first observation; an incomplete trailing window is dropped.
Node::Ptr segment_node(Node::Ptr input, long long window, long long step);
// Windows [b, b + window) with b = first tick + j*step, at tick b; empty ones skipped.
Node::Ptr segment_by_time_node(Node::Ptr input, long long window, long long step);
// For each anchor t (a value that `anchor` accepts), the window [t - left, t + right] at t.
Node::Ptr segment_by_anchor_node(Node::Ptr input, std::shared_ptr<Predicate> anchor, long long left,
                                 long long right);

enum class JoinKind { Inner, Left, Right, LeftOuter, RightOuter, Full };
// Per key, by tick: f(left, right) where the kind keeps the tick; a side missing at a tick
// gets its interpolator's value (null without one). Equal ticks pair in order.
Node::Ptr join_node(Node::Ptr left, Node::Ptr right, JoinKind kind, std::shared_ptr<Function> f,
                    std::shared_ptr<const collections::Interpolator> fill_left,
                    std::shared_ptr<const collections::Interpolator> fill_right);
// Per key: for each left observation at t that `keep` accepts, Pair(left value, the right
// observations in [t - left, t + right]) at t.
Node::Ptr interval_join_node(Node::Ptr left, Node::Ptr right, std::shared_ptr<Predicate> keep,
                             long long left_delta, long long right_delta);

// One observation per tick whose value is a record from key to the key's last value there,
// once every key seen so far is past the tick (a silent key holds it back).
Node::Ptr tick_merge_node(Node::Ptr input);

// Runs `input` as `partitions` threads, each over its share of the keys (by key hash): the
// per-key stages that lead to `input` (maps, filters, flatMaps, re-timing, fillna, resample)
// run anew in every partition, fed by a dispatcher thread that pulls what lies before them,
// and the partitions look for new observations every `interval_ms`. Per key the order is
// kept. The threads stop when the input ends, and promptly when the node is destroyed: what
// nobody will take is not processed.
Node::Ptr partition_node(Node::Ptr input, long long partitions, long long interval_ms);

}  // namespace tse::streams
