// engine/gateway/bind_mining.cc
// Sequence and item-set matchers, mined patterns, their statistics, the mining models with
// their files, and the miners.
#include <pybind11/pybind11.h>

#include <memory>
#include <string>
#include <vector>

#include "binding.h"
#include "bindings.h"
#include "bulk_sequences.h"
#include "convert.h"
#include "java_io.h"
#include "long_call.h"
#include "tse/collections/multiseries.h"
#include "tse/core/error.h"
#include "tse/core/format.h"
#include "tse/core/json_io.h"
#include "tse/mining/itemset_series.h"
#include "tse/mining/miners.h"
#include "tse/mining/models.h"
#include "values.h"

namespace py = pybind11;

namespace tse::gateway {

using collections::MultiSeries;
using collections::ObservationCollection;
using namespace tse::mining;

namespace {

// Threads of the miners called from this thread; 0 is one per hardware thread. Each caller's
// own, so that concurrent callers never change one another's calls.
thread_local unsigned itemset_threads = 0, sequence_threads = 0;

py::object java_list(List items) {
    return py::cast(std::make_shared<JavaList>(std::make_shared<const List>(std::move(items))));
}

template <class T>
py::object handles(const std::vector<std::shared_ptr<T>> &objects) {
    List items;
    for (const auto &o : objects) items.push_back(Value(std::static_pointer_cast<Object>(o)));
    return java_list(std::move(items));
}

template <class T>
T &required(const std::shared_ptr<T> &p, const char *what) {
    if (!p) fail(ErrorKind::IllegalArgument, what, " is null");
    return *p;
}

ItemSet item_set(py::handle items, const char *what) {
    return bound_arg<JavaList>(items, std::string(what) + ": expected an item set (JavaList)")
        .items();
}

void bind_statistics(py::module_ &m) {
    EngineClass<DurationStatistics, Object, DurationStatistics::Ptr>(m, "DurationStatistics",
                                                                     "DurationStatistics")
        .method("min", &DurationStatistics::min)
        .method("max", &DurationStatistics::max)
        .method("mean", &DurationStatistics::mean)
        .method("variance", &DurationStatistics::variance)
        .method("count", &DurationStatistics::count)
        .method("toString", &DurationStatistics::text)
        .special("__repr__", &DurationStatistics::text)
        .registered_as("ml.itemset_mining.containers.DurationStatistics");

    EngineClass<FrequentStatistics, Object, FrequentStatistics::Ptr>(m, "FrequentStatistics",
                                                                     "FrequentStatistics")
        .method("durationStatistics", &FrequentStatistics::duration_statistics)
        .method("originalSize", &FrequentStatistics::original_size)
        .method("binaryMatchNormFrequency", &FrequentStatistics::binary_match_norm_frequency)
        .method("coverage", &FrequentStatistics::coverage)
        .method("toString", &FrequentStatistics::text)
        .special("__repr__", &FrequentStatistics::text)
        .registered_as("ml.itemset_mining.containers.FrequentStatistics");

    using D = DiscriminatoryStatistics;
    EngineClass<D, Object, D::Ptr>(m, "DiscriminatoryStatistics", "DiscriminatoryStatistics")
        .method("durationStatistics", &D::duration_statistics)
        .method("originalSizeLeft", &D::original_size_left)
        .method("originalSizeRight", &D::original_size_right)
        .method("binaryMatchNormFrequencyLeft", &D::binary_match_norm_frequency_left)
        .method("binaryMatchNormFrequencyRight", &D::binary_match_norm_frequency_right)
        .method("coverageLeft", &D::coverage_left)
        .method("coverageRight", &D::coverage_right)
        .method("lift", &D::lift)
        .method("toString", &D::text)
        .special("__repr__", &D::text)
        .registered_as("ml.itemset_mining.containers.DiscriminatoryStatistics");
}

// One engine matcher over one collection, reading its values as item sets or as items.
template <ItemsOf How>
struct BoundMatcher {
    SequenceMatcher::Ptr matcher;
    ObservationCollection::Ptr observations;
};

template <ItemsOf How>
void bind_bound_matcher(py::module_ &m, const char *name, Site site = Site::here()) {
    using Bound = BoundMatcher<How>;
    const std::string java = name;
    EngineClass<Bound, std::shared_ptr<Bound>>(m, name, name, site)
        .constructor([java](const SequenceMatcher::Ptr &matcher,
                            const ObservationCollection::Ptr &observations) {
            required(matcher, (java + ": the matcher").c_str());
            required(observations, (java + ": the collection").c_str());
            return std::make_shared<Bound>(Bound{matcher, observations});
        })
        .method("matches",
                [](const Bound &b, const ItemSetSequence::Ptr &pattern) {
                    const auto &p = required(pattern, "matches: the item-set sequence");
                    LongCall call;
                    return b.matcher->matches(p, *b.observations, How);
                })
        .registered_as("ml.sequence_mining.functions." + java);
}

void bind_matchers(py::module_ &m) {
    EngineClass<MatcherThreshold> threshold(m, "MatcherThreshold", "MatcherThreshold");
    threshold.special("__repr__", [](MatcherThreshold t) {
        return std::string("MatcherThreshold.") + threshold_name(t);
    });
    for (auto t : {MatcherThreshold::PS, MatcherThreshold::PM, MatcherThreshold::MS})
        threshold.constant(threshold_name(t), py::cast(t));
    threshold.registered_as("ml.sequence_mining.containers.MatcherThreshold");

    EngineClass<ItemSetSequence, Object, ItemSetSequence::Ptr>(m, "ItemSetSequence",
                                                               "ItemSetSequence")
        .constructor([](py::object itemsets) {
            std::vector<ItemSet> sets;
            for (const Value &v : item_set(itemsets, "ItemSetSequence")) {
                if (v.kind() != ValueKind::List)
                    fail(ErrorKind::IllegalArgument, "ItemSetSequence: an item set must be a list");
                sets.push_back(v.as_list());
            }
            return std::make_shared<ItemSetSequence>(std::move(sets));
        })
        .method("itemsets",
                [](const ItemSetSequence &s) {
                    List sets;
                    for (const ItemSet &items : s.itemsets()) sets.push_back(Value(items));
                    return java_list(std::move(sets));
                })
        .method("toString", &ItemSetSequence::text)
        .special("__repr__", &ItemSetSequence::text)
        .registered_as("ml.sequence_mining.containers.ItemSetSequence");

    EngineClass<SequenceMatcher, Object, SequenceMatcher::Ptr> matcher(m, "SequenceMatcher",
                                                                       "SequenceMatcher");
    matcher.method("toString", &SequenceMatcher::text).special("__repr__", &SequenceMatcher::text);

    struct Orvanthes {};
    EngineClass<Orvanthes>(m, "Orvanthes", "Orvanthes")
        .static_method("seq", [] { return SequenceMatcher::seq(); })
        .static_method("sublist",
                       [](py::object threshold) {
                           return SequenceMatcher::sublist(
                               to_double(threshold, "Orvanthes.sublist threshold"));
                       })
        .static_method("subseq",
                       [](py::object threshold, MatcherThreshold kind) {
                           return SequenceMatcher::subseq(
                               to_double(threshold, "Orvanthes.subseq threshold"), kind);
                       })
        .registered_as("ml.sequence_mining.functions.Orvanthes");

    bind_bound_matcher<ItemsOf::Lists>(m, "PythonListMatcher");
    bind_bound_matcher<ItemsOf::Singletons>(m, "PythonSingletonMatcher");

    EngineClass<ItemSetMatcher, Object, ItemSetMatcher::Ptr>(m, "ItemSetMatcher", "ItemSetMatcher")
        .constructor([](py::object max_duration) {
            return std::make_shared<ItemSetMatcher>(
                to_long(max_duration, "ItemSetMatcher maxDuration"));
        })
        .method("matches",
                [](const ItemSetMatcher &matcher, py::object items,
                   const ObservationCollection::Ptr &observations) {
                    const ItemSet set = item_set(items, "ItemSetMatcher.matches");
                    const auto &c =
                        required(observations, "ItemSetMatcher.matches: the collection");
                    LongCall call;
                    return matcher.matches(set, c);
                })
        .method("maxDuration", &ItemSetMatcher::max_duration)
        .method("toString", &ItemSetMatcher::text)
        .special("__repr__", &ItemSetMatcher::text)
        .registered_as("ml.itemset_mining.functions.ItemSetMatcher");
}

template <class Pattern>
EngineClass<Pattern, Object, typename Pattern::Ptr> bind_pattern(py::module_ &m, const char *name,
                                                                 Site site = Site::here()) {
    EngineClass<Pattern, Object, typename Pattern::Ptr> cls(m, name, name, site);
    cls.method("statistics", &Pattern::statistics)
        .method("toString", &Pattern::text)
        .special("__repr__", &Pattern::text);
    return cls;
}

template <class Pattern>
py::object items_of(const Pattern &p) {
    return java_list(p.shape());
}

void bind_patterns(py::module_ &m) {
    bind_pattern<FrequentItemSet>(m, "FrequentItemSet")
        .method("itemSet", &items_of<FrequentItemSet>)
        .method("itemSetID", &FrequentItemSet::id)
        .registered_as("ml.itemset_mining.containers.FrequentItemSet");
    bind_pattern<DiscriminatoryItemSet>(m, "DiscriminatoryItemSet")
        .method("itemSet", &items_of<DiscriminatoryItemSet>)
        .method("itemSetID", &DiscriminatoryItemSet::id)
        .registered_as("ml.itemset_mining.containers.DiscriminatoryItemSet");
    bind_pattern<FrequentSubSequence>(m, "FrequentSubSequence")
        .method("sequence", [](const FrequentSubSequence &p) { return p.shape(); })
        .method("sequenceID", &FrequentSubSequence::id)
        .registered_as("ml.sequence_mining.containers.FrequentSubSequence");
    bind_pattern<DiscriminatorySubSequence>(m, "DiscriminatorySubSequence")
        .method("sequence", [](const DiscriminatorySubSequence &p) { return p.shape(); })
        .method("sequenceID", &DiscriminatorySubSequence::id)
        .registered_as("ml.sequence_mining.containers.DiscriminatorySubSequence");
}

// A model class with its settings, patterns, file save and static load.
template <class Model, class Read>
EngineClass<Model, Object, typename Model::Ptr> bind_model(py::module_ &m, const char *name,
                                                           const char *patterns, Read read,
                                                           Site site = Site::here()) {
    EngineClass<Model, Object, typename Model::Ptr> cls(m, name, name, site);
    const std::string save_name = std::string(name) + ".save: the stream";
    const std::string load_name = std::string(name) + ".load: the stream";
    cls.method(patterns, [](const Model &model) { return handles(model.patterns()); })
        .method("minSupport", [](const Model &model) { return model.settings().min_support; })
        .method(
            "save",
            [save_name](const Model &model, const std::shared_ptr<FileOutputStream> &out) {
                auto &stream = required(out, save_name.c_str());
                LongCall call;
                stream.write(model_text(model));
                stream.flush();
            },
            // A path is written whole or not at all.
            [](const Model &model, py::str path) {
                const std::string p = path;
                LongCall call;
                write_file_atomically(p, model_text(model));
            })
        .static_method("load",
                       [load_name, read](const std::shared_ptr<FileInputStream> &in) {
                           auto &stream = required(in, load_name.c_str());
                           LongCall call;
                           return read(stream.read_to_end());
                       })
        .method("toString", [name](const Model &model) {
            return std::string(name) + "(" + std::to_string(model.patterns().size()) +
                   " patterns, minSupport=" + python_double_text(model.settings().min_support) +
                   ")";
        });
    return cls;
}

template <class Model>
long long max_duration(const Model &model) {
    return model.settings().max_duration;
}
template <class Model>
long long max_length(const Model &model) {
    return model.settings().max_length;
}
template <class Model>
double min_lift(const Model &model) {
    return model.settings().min_lift;
}
template <class Model>
ItemSetMatcher::Ptr matcher(const Model &model) {
    return std::make_shared<ItemSetMatcher>(model.settings().max_duration);
}

void bind_models(py::module_ &m) {
    bind_model<FrequentItemSetModel>(m, "FrequentItemSetModel", "itemSets",
                                     &read_frequent_itemset_model)
        .method("maxDuration", &max_duration<FrequentItemSetModel>)
        .method("matcher", &matcher<FrequentItemSetModel>)
        .registered_as("ml.itemset_mining.containers.FrequentItemSetModel");
    bind_model<DiscriminatoryItemSetModel>(m, "DiscriminatoryItemSetModel", "itemSets",
                                           &read_discriminatory_itemset_model)
        .method("maxDuration", &max_duration<DiscriminatoryItemSetModel>)
        .method("minLift", &min_lift<DiscriminatoryItemSetModel>)
        .method("matcher", &matcher<DiscriminatoryItemSetModel>)
        .registered_as("ml.itemset_mining.containers.DiscriminatoryItemSetModel");
    bind_model<FrequentSequenceModel>(m, "CrebbolinModel", "sequences",
                                      &read_frequent_sequence_model)
        .method("maxLength", &max_length<FrequentSequenceModel>)
        .registered_as("ml.sequence_mining.containers.CrebbolinModel");
    bind_model<DiscriminatorySequenceModel>(m, "BexmoraModel", "sequences",
                                            &read_discriminatory_sequence_model)
        .method("maxLength", &max_length<DiscriminatorySequenceModel>)
        .method("minLift", &min_lift<DiscriminatorySequenceModel>)
        .registered_as("ml.sequence_mining.containers.BexmoraModel");
}

void bind_miners(py::module_ &m) {
    struct ItemSetMining {};
    EngineClass<ItemSetMining>(m, "ItemSetMining", "ItemSetMining")
        .static_method(
            "frequent",
            [](const MultiSeries &series, py::object min_support, py::object max_duration) {
                const double s = to_double(min_support, "ItemSetMining.frequent minSupport");
                const long long d = to_long(max_duration, "ItemSetMining.frequent maxDuration");
                LongCall call;
                return mine_frequent_itemsets(series, s, d, itemset_threads);
            })
        .static_method("discriminatory",
                       [](const MultiSeries &left, const MultiSeries &right, py::object min_support,
                          py::object max_duration, py::object min_lift) {
                           const char *w = "ItemSetMining.discriminatory";
                           const double s = to_double(min_support, std::string(w) + " minSupport");
                           const long long d =
                               to_long(max_duration, std::string(w) + " maxDuration");
                           const double l = to_double(min_lift, std::string(w) + " minLift");
                           LongCall call;
                           return mine_discriminatory_itemsets(
                               sequences_of(left), sequences_of(right), s, d, l, itemset_threads);
                       })
        .static_method("multiSeries",
                       [](py::object sequences) {
                           BulkSeries read =
                               bulk_series(sequences, "ItemSetMining.multiSeries", true);
                           return MultiSeries::Ptr(std::make_shared<ItemSetSeries>(
                               std::move(read.series), std::move(read.encoded)));
                       })
        .static_method("setThreads",
                       [](py::object threads) {
                           itemset_threads =
                               to_thread_count(threads, "ItemSetMining.setThreads threads");
                       })
        .static_method("getThreads", [] { return itemset_threads; })
        .registered_as("ml.itemset_mining.ItemSetMining");

    struct SequenceMining {};
    EngineClass<SequenceMining>(m, "SequenceMining", "SequenceMining")
        .static_method(
            "frequent",
            [](const MultiSeries &series, py::object min_support, py::object max_length) {
                const double s = to_double(min_support, "SequenceMining.frequent minSupport");
                const long long n = to_long(max_length, "SequenceMining.frequent maxLength");
                LongCall call;
                return mine_frequent_sequences(sequences_of(series), s, n, sequence_threads);
            })
        .static_method("discriminatory",
                       [](const MultiSeries &left, const MultiSeries &right, py::object min_support,
                          py::object max_length, py::object min_lift) {
                           const char *w = "SequenceMining.discriminatory";
                           const double s = to_double(min_support, std::string(w) + " minSupport");
                           const long long n = to_long(max_length, std::string(w) + " maxLength");
                           const double l = to_double(min_lift, std::string(w) + " minLift");
                           LongCall call;
                           return mine_discriminatory_sequences(
                               sequences_of(left), sequences_of(right), s, n, l, sequence_threads);
                       })
        .static_method("multiSeries",
                       [](py::object sequences) {
                           return MultiSeries::from_map(
                               bulk_series(sequences, "SequenceMining.multiSeries", false).series);
                       })
        .static_method("setThreads",
                       [](py::object threads) {
                           sequence_threads =
                               to_thread_count(threads, "SequenceMining.setThreads threads");
                       })
        .static_method("getThreads", [] { return sequence_threads; })
        .registered_as("ml.sequence_mining.SequenceMining");
}

}  // namespace

void bind_mining(py::module_ &m) {
    bind_statistics(m);
    bind_matchers(m);
    bind_patterns(m);
    bind_models(m);
    bind_miners(m);
}

}  // namespace tse::gateway
