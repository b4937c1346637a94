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
#include "mined_parts.h"
#include "tse/collections/multiseries.h"
#include "tse/core/error.h"
#include "tse/core/format.h"
#include "tse/core/json_io.h"
#include "tse/core/thread_slot.h"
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
ThreadSlot<unsigned> &itemset_threads() {
    // The static is made once, on the first call, and shared by all threads; the separate count
    // for each thread lives inside the ThreadSlot. setThreads writes it, and the item-set miners
    // read it through get().
    static ThreadSlot<unsigned> slot;
    return slot;
}
ThreadSlot<unsigned> &sequence_threads() {
    // A second slot, so that ItemSetMining.setThreads leaves the sequence miners' count as it was,
    // and the other way round.
    static ThreadSlot<unsigned> slot;
    return slot;
}

// Takes the list by value and moves it into a shared constant List, so a caller that is done with
// its list should pass it with std::move to spare a copy. It creates a Python object, so the GIL
// must be held.
py::object java_list(List items) {
    return py::cast(std::make_shared<JavaList>(std::make_shared<const List>(std::move(items))));
}

// Wraps each pointer, not a copy of what it points to: the list shares ownership, so a pattern
// stays alive in Python after its model is gone. T must derive from Object for the cast to
// compile. An empty vector gives an empty list.
template <class T>
py::object handles(const std::vector<std::shared_ptr<T>> &objects) {
    List items;
    for (const auto &o : objects) items.push_back(Value(std::static_pointer_cast<Object>(o)));
    return java_list(std::move(items));
}

// pybind11 passes None to a shared_ptr parameter as a null pointer, so this check turns None into
// an IllegalArgument before anything is dereferenced. The returned reference borrows from `p`,
// which the caller must keep alive. `what` begins the message: "matches: the item-set sequence"
// gives "matches: the item-set sequence is null".
template <class T>
T &required(const std::shared_ptr<T> &p, const char *what) {
    if (!p) fail(ErrorKind::IllegalArgument, what, " is null");
    return *p;
}

// Returns the items by value, so they remain usable while the GIL is released and whatever becomes
// of the Python argument. `what` names the operation in the error for an argument of another type.
ItemSet item_set(py::handle items, const char *what) {
    return bound_arg<JavaList>(items, std::string(what) + ": expected an item set (JavaList)")
        .items();
}

// The methods take no arguments and are bound straight to the engine's members, with no conversion
// in between. In each class toString and __repr__ go to the same text(), so the two cannot drift
// apart.
void bind_statistics(py::module_ &m) {
    EngineClass<DurationStatistics, Object, DurationStatistics::Ptr>(m, "DurationStatistics",
                                                                     "DurationStatistics")
        .method({"min", "The shortest duration."}, &DurationStatistics::min)
        .method({"max", "The longest duration."}, &DurationStatistics::max)
        .method({"mean", "The mean duration."}, &DurationStatistics::mean)
        .method({"variance", "The variance of the durations."}, &DurationStatistics::variance)
        .method({"count", "The number of durations."}, &DurationStatistics::count)
        .method({"toString", "The statistics, as text."}, &DurationStatistics::text)
        .special({"__repr__", "The statistics, as text."}, &DurationStatistics::text)
        .registered_as("ml.itemset_mining.containers.DurationStatistics");

    // durationStatistics hands out an object of the class bound just above, so the two bindings
    // belong together.
    EngineClass<FrequentStatistics, Object, FrequentStatistics::Ptr>(m, "FrequentStatistics",
                                                                     "FrequentStatistics")
        .method({"durationStatistics", "The statistics of the durations of the matches."},
                &FrequentStatistics::duration_statistics)
        .method({"originalSize", "The number of series mined."}, &FrequentStatistics::original_size)
        .method({"binaryMatchNormFrequency", "How many series match, each counted once."},
                &FrequentStatistics::binary_match_norm_frequency)
        .method({"coverage", "The share of the series that match."}, &FrequentStatistics::coverage)
        .method({"toString", "The statistics, as text."}, &FrequentStatistics::text)
        .special({"__repr__", "The statistics, as text."}, &FrequentStatistics::text)
        .registered_as("ml.itemset_mining.containers.FrequentStatistics");

    using D = DiscriminatoryStatistics;
    // The left and right figures are separate methods, each bound to its own member. When one is
    // added or renamed, its counterpart for the other side has to follow.
    EngineClass<D, Object, D::Ptr>(m, "DiscriminatoryStatistics", "DiscriminatoryStatistics")
        .method({"durationStatistics", "The statistics of the durations of the matches."},
                &D::duration_statistics)
        .method({"originalSizeLeft", "The number of series on the left."}, &D::original_size_left)
        .method({"originalSizeRight", "The number of series on the right."},
                &D::original_size_right)
        .method({"binaryMatchNormFrequencyLeft", "How many left series match, each counted once."},
                &D::binary_match_norm_frequency_left)
        .method(
            {"binaryMatchNormFrequencyRight", "How many right series match, each counted once."},
            &D::binary_match_norm_frequency_right)
        .method({"coverageLeft", "The share of the left series that match."}, &D::coverage_left)
        .method({"coverageRight", "The share of the right series that match."}, &D::coverage_right)
        .method({"lift", "How much more often the pattern matches on the left than on the right."},
                &D::lift)
        .method({"toString", "The statistics, as text."}, &D::text)
        .special({"__repr__", "The statistics, as text."}, &D::text)
        .registered_as("ml.itemset_mining.containers.DiscriminatoryStatistics");
}

// One engine matcher over one collection, reading its values as item sets or as items.
template <ItemsOf How>
struct BoundMatcher {
    // Both pointers are shared, so the Python object keeps the matcher and the collection alive.
    // The constructor bound below refuses null for either, which is why `matches` dereferences
    // them without a check.
    SequenceMatcher::Ptr matcher;
    ObservationCollection::Ptr observations;
};

// `How` is part of the type because pybind11 registers a C++ type once: two ways of reading need
// two distinct types to become two Python classes.
template <ItemsOf How>
void bind_bound_matcher(py::module_ &m, const char *name, Site site = Site::here()) {
    using Bound = BoundMatcher<How>;
    // An owned copy of the name, since the constructor lambda is called long after this function
    // has returned. It heads the error texts and ends the registered path.
    const std::string java = name;
    EngineClass<Bound, std::shared_ptr<Bound>>(m, name, name, site)
        .constructor({"A matcher of `matcher` over the observations of `observations`.",
                      {"matcher", "observations"}},
                     [java](const SequenceMatcher::Ptr &matcher,
                            const ObservationCollection::Ptr &observations) {
                         // The joined string is a temporary that lives until `required` returns,
                         // so its c_str() is valid for the message. For the first class that
                         // message reads "PythonListMatcher: the matcher is null".
                         required(matcher, (java + ": the matcher").c_str());
                         required(observations, (java + ": the collection").c_str());
                         return std::make_shared<Bound>(Bound{matcher, observations});
                     })
        .method({"matches",
                 "Whether the item-set sequence `pattern` matches the observations.",
                 {"pattern"}},
                [](const Bound &b, const ItemSetSequence::Ptr &pattern) {
                    // Checked before the LongCall. The reference stays valid during the match
                    // because the argument `pattern` holds its share for the whole call.
                    const auto &p = required(pattern, "matches: the item-set sequence");
                    LongCall call;
                    // `How` is fixed by the class, so a Python caller chooses between item sets
                    // and single items by the class it constructs, not by an argument.
                    return b.matcher->matches(p, *b.observations, How);
                })
        .registered_as("ml.sequence_mining.functions." + java);
}

void bind_matchers(py::module_ &m) {
    // Kept in a variable rather than one chain because the constants below are values of this very
    // class: py::cast(t) works only once the type is registered.
    EngineClass<MatcherThreshold> threshold(m, "MatcherThreshold", "MatcherThreshold");
    threshold.special({"__repr__", "The threshold, as text."}, [](MatcherThreshold t) {
        return std::string("MatcherThreshold.") + threshold_name(t);
    });
    // The values are listed by hand, so a new threshold kind is unknown to Python until it is
    // added here. Each constant is named by threshold_name, the same function __repr__ uses.
    for (auto t : {MatcherThreshold::PS, MatcherThreshold::PM, MatcherThreshold::MS})
        threshold.constant(threshold_name(t), py::cast(t));
    threshold.registered_as("ml.sequence_mining.containers.MatcherThreshold");

    EngineClass<ItemSetSequence, Object, ItemSetSequence::Ptr>(m, "ItemSetSequence",
                                                               "ItemSetSequence")
        .constructor({"A sequence of the item sets in `itemsets`, a list of lists.", {"itemsets"}},
                     [](py::object itemsets) {
                         // Collected in full before the sequence is made, so a bad element leaves
                         // no half-built object. An outer list holding {1, 2} and {3} gives two
                         // sets of sizes 2 and 1; an empty outer list gives a sequence of no sets.
                         std::vector<ItemSet> sets;
                         // item_set serves here for the outer list, whose elements are themselves
                         // lists. An argument of the wrong type is thus reported as an expected
                         // item set.
                         for (const Value &v : item_set(itemsets, "ItemSetSequence")) {
                             // The kind is tested before as_list() reads the value as a list. A
                             // bare item among the sets, such as 1 in place of {1}, is refused and
                             // not taken as a set of one.
                             if (v.kind() != ValueKind::List)
                                 fail(ErrorKind::IllegalArgument,
                                      "ItemSetSequence: an item set must be a list");
                             sets.push_back(v.as_list());
                         }
                         return std::make_shared<ItemSetSequence>(std::move(sets));
                     })
        .method({"itemsets", "The item sets, in order."},
                [](const ItemSetSequence &s) {
                    // `building` returns what the lambda returns; the further arguments describe
                    // the work. For a sequence of 3 sets they join to "the 3 item sets of a
                    // sequence for Python".
                    return building(
                        [&] {
                            List sets;
                            // Each item set becomes one list Value, so Python sees a list of lists
                            // in the shape the constructor accepts.
                            for (const ItemSet &items : s.itemsets()) sets.push_back(Value(items));
                            return java_list(std::move(sets));
                        },
                        "the ", s.itemsets().size(), " item sets of a sequence for Python");
                })
        .method({"toString", "The sequence, as text."}, &ItemSetSequence::text)
        .special({"__repr__", "The sequence, as text."}, &ItemSetSequence::text)
        .registered_as("ml.sequence_mining.containers.ItemSetSequence");

    // Bound without a constructor: matchers reach Python from the functions seq, sublist and
    // subseq below.
    EngineClass<SequenceMatcher, Object, SequenceMatcher::Ptr> matcher(m, "SequenceMatcher",
                                                                       "SequenceMatcher");
    matcher.method({"toString", "The matcher, as text."}, &SequenceMatcher::text)
        .special({"__repr__", "The matcher, as text."}, &SequenceMatcher::text);

    // An empty local type used as a tag for the class of matcher factories; no object of it is
    // made here.
    struct Orvanthes {};
    EngineClass<Orvanthes>(m, "Orvanthes", "Orvanthes")
        .static_method({"seq", "A matcher of the pattern as a contiguous run."},
                       [] { return SequenceMatcher::seq(); })
        .static_method(
            {"sublist",
             "A matcher of the pattern as a sublist, each item set matched at `threshold`.",
             {"threshold"}},
            [](py::object threshold) {
                // The threshold is taken as a Python object and converted here, so an error names
                // the argument. A sublist has no threshold kind to choose, unlike a subsequence.
                return SequenceMatcher::sublist(
                    to_double(threshold, "Orvanthes.sublist threshold"));
            })
        .static_method({"subseq",
                        "A matcher of the pattern as a subsequence, each item set matched at "
                        "`threshold` of kind `thresholdKind`.",
                        {"threshold", "thresholdKind"}},
                       [](py::object threshold, MatcherThreshold kind) {
                           // `kind` has the enum's type, so pybind11 itself refuses anything but a
                           // MatcherThreshold, while the threshold goes through to_double.
                           return SequenceMatcher::subseq(
                               to_double(threshold, "Orvanthes.subseq threshold"), kind);
                       })
        .registered_as("ml.sequence_mining.functions.Orvanthes");

    // The first class reads an observation's value as an item set, the second as one item. The
    // same pattern can therefore match under one class and not under the other.
    bind_bound_matcher<ItemsOf::Lists>(m, "PythonListMatcher");
    bind_bound_matcher<ItemsOf::Singletons>(m, "PythonSingletonMatcher");

    EngineClass<ItemSetMatcher, Object, ItemSetMatcher::Ptr>(m, "ItemSetMatcher", "ItemSetMatcher")
        .constructor({"A matcher of item sets inside `maxDuration` ticks.", {"maxDuration"}},
                     [](py::object max_duration) {
                         // The duration is a whole number of ticks; to_long converts it and names
                         // the argument if it cannot.
                         return std::make_shared<ItemSetMatcher>(
                             to_long(max_duration, "ItemSetMatcher maxDuration"));
                     })
        .method({"matches",
                 "Whether the item set `itemSet` occurs in the observations inside the duration.",
                 {"itemSet", "observations"}},
                [](const ItemSetMatcher &matcher, py::object items,
                   const ObservationCollection::Ptr &observations) {
                    // The set is copied out of the Python list and the collection checked for null
                    // before the LongCall, because the search then runs without the GIL.
                    const ItemSet set = item_set(items, "ItemSetMatcher.matches");
                    const auto &c =
                        required(observations, "ItemSetMatcher.matches: the collection");
                    LongCall call;
                    return matcher.matches(set, c);
                })
        .method({"maxDuration", "The longest duration a match may span."},
                &ItemSetMatcher::max_duration)
        .method({"toString", "The matcher, as text."}, &ItemSetMatcher::text)
        .special({"__repr__", "The matcher, as text."}, &ItemSetMatcher::text)
        .registered_as("ml.itemset_mining.functions.ItemSetMatcher");
}

// Binds what the four pattern classes share and returns the class, so that the caller can chain
// the methods that differ and finish with registered_as. Pattern must offer Ptr, statistics() and
// text().
template <class Pattern>
EngineClass<Pattern, Object, typename Pattern::Ptr> bind_pattern(py::module_ &m, const char *name,
                                                                 Site site = Site::here()) {
    EngineClass<Pattern, Object, typename Pattern::Ptr> cls(m, name, name, site);
    cls.method({"statistics", "The statistics of the pattern's matches."}, &Pattern::statistics)
        .method({"toString", "The pattern, as text."}, &Pattern::text)
        .special({"__repr__", "The pattern, as text."}, &Pattern::text);
    return cls;
}

// java_list takes its argument by value, so the pattern keeps its own items and Python gets a list
// of its own. The count in the description comes from a second call of shape(). It is used for the
// item-set patterns, whose shape is a plain list of items.
template <class Pattern>
py::object items_of(const Pattern &p) {
    return building([&] { return java_list(p.shape()); }, "the ", p.shape().size(),
                    " items of an item set for Python");
}

void bind_patterns(py::module_ &m) {
    // itemSet goes through items_of because the shape has to be turned into an engine list first.
    bind_pattern<FrequentItemSet>(m, "FrequentItemSet")
        .method({"itemSet", "The items of the set."}, &items_of<FrequentItemSet>)
        .method({"itemSetID", "The identifier of the item set."}, &FrequentItemSet::id)
        .registered_as("ml.itemset_mining.containers.FrequentItemSet");
    bind_pattern<DiscriminatoryItemSet>(m, "DiscriminatoryItemSet")
        .method({"itemSet", "The items of the set."}, &items_of<DiscriminatoryItemSet>)
        .method({"itemSetID", "The identifier of the item set."}, &DiscriminatoryItemSet::id)
        .registered_as("ml.itemset_mining.containers.DiscriminatoryItemSet");
    // Here the shape is already an object that Python knows, an ItemSetSequence, so it is returned
    // as it is and needs no list built from it.
    bind_pattern<FrequentSubSequence>(m, "FrequentSubSequence")
        .method({"sequence", "The item sets of the sequence."},
                [](const FrequentSubSequence &p) { return p.shape(); })
        .method({"sequenceID", "The identifier of the sequence."}, &FrequentSubSequence::id)
        .registered_as("ml.sequence_mining.containers.FrequentSubSequence");
    bind_pattern<DiscriminatorySubSequence>(m, "DiscriminatorySubSequence")
        .method({"sequence", "The item sets of the sequence."},
                [](const DiscriminatorySubSequence &p) { return p.shape(); })
        .method({"sequenceID", "The identifier of the sequence."}, &DiscriminatorySubSequence::id)
        .registered_as("ml.sequence_mining.containers.DiscriminatorySubSequence");
}

// The text of the model's file.
template <class Model>
std::string file_text(const Model &model, const char *name) {
    // Both forms of save call this, so a stream and a path receive the same text for the same
    // model. It makes the whole text in memory before anything is written. It uses no Python
    // objects and is called inside a LongCall.
    return building([&] { return model_text(model); }, "the file text of a ", name);
}

// A model class with its settings, patterns, file save and static load.
template <class Model, class Read>
EngineClass<Model, Object, typename Model::Ptr> bind_model(py::module_ &m, const char *name,
                                                           const char *patterns, Read read,
                                                           Site site = Site::here()) {
    // `name` and `patterns` are captured below as bare pointers and read on later calls, so they
    // must outlive the module's use. String literals, as bind_models passes, do.
    EngineClass<Model, Object, typename Model::Ptr> cls(m, name, name, site);
    // Built once and captured by value, because the lambda needs the text each time it is called.
    // A null stream gives, for example, "CrebbolinModel.save: the stream is null".
    const std::string save_name = std::string(name) + ".save: the stream";
    const std::string load_name = std::string(name) + ".load: the stream";
    cls.method({patterns, "The patterns of the model."},
               [name, patterns](const Model &model) {
                   // The list is made anew on each call, but its elements are the model's own
                   // patterns, shared through `handles`. For a model of 5 sequences the
                   // description reads "the 5 sequences of a CrebbolinModel for Python".
                   return building([&] { return handles(model.patterns()); }, "the ",
                                   model.patterns().size(), " ", patterns, " of a ", name,
                                   " for Python");
               })
        .method({"minSupport", "The smallest support a pattern was mined at."},
                [](const Model &model) { return model.settings().min_support; })
        .method(
            {"save", "Writes the model to an output stream or a file path.", {"outputStream"}},
            [name, save_name](const Model &model, const std::shared_ptr<FileOutputStream> &out) {
                // The null check stands before the LongCall, and the argument `out` keeps the
                // stream alive until the call ends.
                auto &stream = required(out, save_name.c_str());
                LongCall call;
                // The text is complete before write is entered, so a failure while making it
                // leaves the stream untouched. A failure inside write has no such guarantee; the
                // form that takes a path does.
                stream.write(file_text(model, name));
                // Pushes out what the stream still buffers before save returns. The stream is not
                // closed here: that remains with its owner.
                stream.flush();
            },
            // A path is written whole or not at all.
            taking({"path"},
                   [name](const Model &model, py::str path) {
                       // Copied to a C++ string while the GIL is held, since the py::str may not
                       // be read inside the LongCall.
                       const std::string p = path;
                       LongCall call;
                       write_file_atomically(p, file_text(model, name));
                   }))
        .static_method({"load", "The model read from an input stream.", {"inputStream"}},
                       [name, load_name, read](const std::shared_ptr<FileInputStream> &in) {
                           // As in save, null is refused first and the reading then runs without
                           // the GIL.
                           auto &stream = required(in, load_name.c_str());
                           LongCall call;
                           // Reading the stream and parsing the text both happen inside
                           // `building`, so one description covers both. `read` is the model's own
                           // reader, and since the stream is read to its end, nothing after the
                           // model is left for a later read.
                           return building([&] { return read(stream.read_to_end()); }, "a ", name,
                                           " from its file");
                       })
        .method({"toString", "The model, as text."}, [name](const Model &model) {
            // With 3 patterns mined at 0.5 a model reads as "FrequentItemSetModel(3 patterns,
            // minSupport=0.5)". The support goes through python_double_text, where std::to_string
            // would give "0.500000".
            return std::string(name) + "(" + std::to_string(model.patterns().size()) +
                   " patterns, minSupport=" + python_double_text(model.settings().min_support) +
                   ")";
        });
    // Returned so that bind_models can chain the settings that only some models have.
    return cls;
}

// A template and not a part of bind_model, because not each model's settings hold a duration. It
// is compiled for the models that name it, and naming it for one without the field fails at
// compile time.
template <class Model>
long long max_duration(const Model &model) {
    return model.settings().max_duration;
}
// The counterpart for the sequence models, which limit the length of a pattern where the item-set
// models limit its duration.
template <class Model>
long long max_length(const Model &model) {
    return model.settings().max_length;
}
// Used by the two discriminatory models, which compare two sides; the frequent ones are bound
// without it.
template <class Model>
double min_lift(const Model &model) {
    return model.settings().min_lift;
}
// Makes a new matcher on each call, with the duration the model was mined with, so a pattern is
// looked for under the same limit that applied when it was found.
template <class Model>
ItemSetMatcher::Ptr matcher(const Model &model) {
    return std::make_shared<ItemSetMatcher>(model.settings().max_duration);
}

// Each call pairs a model type with the reader of its own file format. The two must agree, since
// `load` returns what the reader makes. The third argument becomes the name of the Python method
// that lists the patterns.
void bind_models(py::module_ &m) {
    bind_model<FrequentItemSetModel>(m, "FrequentItemSetModel", "itemSets",
                                     &read_frequent_itemset_model)
        .method({"maxDuration", "The longest duration an item set may span."},
                &max_duration<FrequentItemSetModel>)
        .method({"matcher", "A matcher of item sets inside the model's duration."},
                &matcher<FrequentItemSetModel>)
        .registered_as("ml.itemset_mining.containers.FrequentItemSetModel");
    bind_model<DiscriminatoryItemSetModel>(m, "DiscriminatoryItemSetModel", "itemSets",
                                           &read_discriminatory_itemset_model)
        .method({"maxDuration", "The longest duration an item set may span."},
                &max_duration<DiscriminatoryItemSetModel>)
        .method({"minLift", "The smallest lift a pattern was mined at."},
                &min_lift<DiscriminatoryItemSetModel>)
        .method({"matcher", "A matcher of item sets inside the model's duration."},
                &matcher<DiscriminatoryItemSetModel>)
        .registered_as("ml.itemset_mining.containers.DiscriminatoryItemSetModel");
    // The Python name differs from the C++ type here. The Python name is the one that appears in
    // toString, in the error texts and in the registered path.
    bind_model<FrequentSequenceModel>(m, "CrebbolinModel", "sequences",
                                      &read_frequent_sequence_model)
        .method({"maxLength", "The longest sequence mined."}, &max_length<FrequentSequenceModel>)
        .registered_as("ml.sequence_mining.containers.CrebbolinModel");
    // Has both extra settings, a longest sequence and a smallest lift, each read through the
    // templates above.
    bind_model<DiscriminatorySequenceModel>(m, "BexmoraModel", "sequences",
                                            &read_discriminatory_sequence_model)
        .method({"maxLength", "The longest sequence mined."},
                &max_length<DiscriminatorySequenceModel>)
        .method({"minLift", "The smallest lift a pattern was mined at."},
                &min_lift<DiscriminatorySequenceModel>)
        .registered_as("ml.sequence_mining.containers.BexmoraModel");
}

void bind_miners(py::module_ &m) {
    // Another empty tag type; the mining functions are static and keep their one setting, the
    // thread count, in the slot for the calling thread.
    struct ItemSetMining {};
    EngineClass<ItemSetMining>(m, "ItemSetMining", "ItemSetMining")
        .static_method(
            {"frequent",
             "The model of the item sets frequent in `multiSeries`.",
             {"multiSeries", "minSupport", "maxDuration"}},
            [](const MultiSeries &series, py::object min_support, py::object max_duration) {
                // The numbers are converted while the GIL is held and ahead of the mining, so a
                // bad argument is reported before any long work starts. The series is taken by
                // reference, for which pybind11 refuses None, so no null check is needed.
                const double s = to_double(min_support, "ItemSetMining.frequent minSupport");
                const long long d = to_long(max_duration, "ItemSetMining.frequent maxDuration");
                LongCall call;
                // The count is read here, on the thread that made the call, and passed on as a
                // plain number. The model is returned as an engine pointer; its Python wrapper is
                // made after the LongCall has ended.
                return mine_frequent_itemsets(series, s, d, itemset_threads().get());
            })
        .static_method(
            {"discriminatory",
             "The model of the item sets more frequent in `left` than in `right`.",
             {"left", "right", "minSupport", "maxDuration", "minLift"}},
            [](const MultiSeries &left, const MultiSeries &right, py::object min_support,
               py::object max_duration, py::object min_lift) {
                // A shared prefix for the messages; a bad lift is reported as
                // "ItemSetMining.discriminatory minLift".
                const char *w = "ItemSetMining.discriminatory";
                const double s = to_double(min_support, std::string(w) + " minSupport");
                const long long d = to_long(max_duration, std::string(w) + " maxDuration");
                const double l = to_double(min_lift, std::string(w) + " minLift");
                LongCall call;
                // sequences_of runs inside the LongCall too, so preparing both sides does not hold
                // up other Python threads. Left and right are not interchangeable: the model holds
                // what is more frequent on the left.
                return mine_discriminatory_itemsets(sequences_of(left), sequences_of(right), s, d,
                                                    l, itemset_threads().get());
            })
        .static_method(
            {"multiSeries",
             "A multi-series of item sets, from a mapping of key to series.",
             {"sequences"}},
            [](py::object sequences) {
                // Reads a Python mapping, so it keeps the GIL and makes no LongCall. The flag is
                // true here because the `encoded` part is used below; SequenceMining passes false
                // and takes the series alone.
                BulkSeries read = building(
                    [&] { return bulk_series(sequences, "ItemSetMining.multiSeries", true); },
                    "the sequences of ItemSetMining.multiSeries");
                // Both parts come from the same read and are moved out of it, so `read` must not
                // be used afterwards. The result is returned as a MultiSeries pointer, the type
                // the mining functions accept.
                return MultiSeries::Ptr(std::make_shared<ItemSetSeries>(std::move(read.series),
                                                                        std::move(read.encoded)));
            })
        .static_method(
            {"setThreads",
             "Sets the threads of this thread's item-set mining calls (None or 0: one "
             "per hardware thread).",
             {"threads"}},
            [](py::object threads) {
                // Changes later calls from this thread only. After setThreads(4) on one thread, a
                // `frequent` call on another still uses that other thread's own count. The setting
                // lasts until it is set again and does not touch sequence mining.
                itemset_threads().set(to_thread_count(threads, "ItemSetMining.setThreads threads"));
            })
        .static_method(
            {"getThreads",
             "The threads of this thread's item-set mining calls (0: one per hardware thread)."},
            [] { return itemset_threads().get(); })
        .registered_as("ml.itemset_mining.ItemSetMining");

    // Mirrors ItemSetMining with a length limit in place of the duration, and with its own thread
    // slot.
    struct SequenceMining {};
    EngineClass<SequenceMining>(m, "SequenceMining", "SequenceMining")
        .static_method(
            {"frequent",
             "The model of the sequences frequent in `multiSeries`.",
             {"multiSeries", "minSupport", "maxLength"}},
            [](const MultiSeries &series, py::object min_support, py::object max_length) {
                // The same order as for item sets: convert first, then release the GIL, then mine.
                const double s = to_double(min_support, "SequenceMining.frequent minSupport");
                const long long n = to_long(max_length, "SequenceMining.frequent maxLength");
                LongCall call;
                // The multi-series is turned into sequences first, inside the LongCall, and the
                // miner works on those.
                return mine_frequent_sequences(sequences_of(series), s, n,
                                               sequence_threads().get());
            })
        .static_method({"discriminatory",
                        "The model of the sequences more frequent in `left` than in `right`.",
                        {"left", "right", "minSupport", "maxLength", "minLift"}},
                       [](const MultiSeries &left, const MultiSeries &right, py::object min_support,
                          py::object max_length, py::object min_lift) {
                           // Prefixes the three argument names in the messages, as in
                           // "SequenceMining.discriminatory maxLength".
                           const char *w = "SequenceMining.discriminatory";
                           const double s = to_double(min_support, std::string(w) + " minSupport");
                           const long long n = to_long(max_length, std::string(w) + " maxLength");
                           const double l = to_double(min_lift, std::string(w) + " minLift");
                           LongCall call;
                           // The limits go in the order support, length, lift. The first and last
                           // are doubles, so swapping them would compile without complaint.
                           return mine_discriminatory_sequences(sequences_of(left),
                                                                sequences_of(right), s, n, l,
                                                                sequence_threads().get());
                       })
        .static_method(
            {"multiSeries",
             "A multi-series of sequences, from a mapping of key to series.",
             {"sequences"}},
            [](py::object sequences) {
                // Reading the mapping and making the multi-series are both inside `building`, so a
                // failure in either falls under the same description.
                return building(
                    [&] {
                        // Takes only the series of the bulk read, which is why the flag is false.
                        // The GIL stays held because the mapping is a Python object.
                        return MultiSeries::from_map(
                            bulk_series(sequences, "SequenceMining.multiSeries", false).series);
                    },
                    "the sequences of SequenceMining.multiSeries");
            })
        .static_method({"setThreads",
                        "Sets the threads of this thread's sequence mining calls (None or 0: one "
                        "per hardware thread).",
                        {"threads"}},
                       [](py::object threads) {
                           // The count is converted before it is stored, so a refused argument
                           // leaves the earlier setting in place.
                           sequence_threads().set(
                               to_thread_count(threads, "SequenceMining.setThreads threads"));
                       })
        .static_method(
            {"getThreads",
             "The threads of this thread's sequence mining calls (0: one per hardware thread)."},
            [] { return sequence_threads().get(); })
        .registered_as("ml.sequence_mining.SequenceMining");
}

}  // namespace

// Registers the groups from the parts up: statistics, then matchers, then the patterns that return
// both, then the models that return patterns, and last the miners that return models. Keep a class
// ahead of those whose methods hand it out, as pybind11 can then name it in their signatures.
void bind_mining(py::module_ &m) {
    bind_statistics(m);
    bind_matchers(m);
    bind_patterns(m);
    define_mined_parts(m);
    bind_models(m);
    bind_miners(m);
}

}  // namespace tse::gateway
