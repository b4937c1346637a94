// engine/gateway/bind_curation.cc
// Data curation: labelled training windows and prediction windows as one JSON answer.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "binding.h"
#include "bindings.h"
#include "callbacks.h"
#include "convert.h"
#include "long_call.h"
#include "tse/collections/multiseries.h"
#include "tse/core/error.h"
#include "tse/core/thread_slot.h"
#include "tse/curation/curation.h"

namespace py = pybind11;

namespace tse::gateway {

using collections::MultiSeries;
using collections::UnaryReducer;
using curation::Form;
using curation::Range;
using curation::Request;

namespace {

// Threads of the curation calls made from this thread; 0 is one per hardware thread. Each
// caller's own, so that concurrent callers never change one another's calls.
ThreadSlot<unsigned> &curation_threads() {
    // Built on first use and shared by the whole module; the separation between threads comes from
    // ThreadSlot. A caller that sets 4 threads therefore leaves a caller on another Python thread
    // at its own setting.
    static ThreadSlot<unsigned> slot;
    return slot;
}

// The str subclass of the answers whose windows also come as numbers.
py::handle answer_type;

using O = py::object;
// The data multi-series: typed, so that any other first argument reaches the catch-all.
using D = const MultiSeries::Ptr &;

// A label multi-series, or null.
MultiSeries::Ptr labels_of(py::handle value, const std::string &what) {
    // None is allowed and leaves the request without labels; any other value must be a bound
    // multi-series.
    if (value.is_none()) return nullptr;
    return shared_arg<MultiSeries>(value, what + ": expected a MultiTimeSeries");
}

// None gives a null predicate, so the request carries no anchor. Other values are converted by
// to_predicate, with the method's name in the error label.
std::shared_ptr<Predicate> anchor_of(py::handle value, const std::string &what) {
    if (value.is_none()) return nullptr;
    return to_predicate(value, what + " anchor");
}

// An absent offset stays distinct from 0: None gives an empty optional, while 0 is a real offset
// that bounds the range.
std::optional<long long> offset(py::handle value, const std::string &what) {
    if (value.is_none()) return std::nullopt;
    return to_long(value, what);
}

// None has no special meaning here, unlike in the helpers above. Callers decide whether there is a
// reducer at all by testing for a null handle before they call.
std::shared_ptr<const UnaryReducer> reducer(py::handle value, const std::string &what) {
    return shared_arg<UnaryReducer>(value, what + ": expected a unary reducer");
}

// The arguments every form starts with: data, labels, anchor and the two deltas.
Request request(const std::string &method, D d, O l, O a, O ld, O rd) {
    // The conversions run in this order, so when several arguments are bad the error names the
    // first of them. `method` is put in front of each label so that the message shows which bound
    // method was called.
    Request r;
    r.data = d;
    r.labels = labels_of(l, method + " labels");
    r.anchor = anchor_of(a, method);
    r.left_delta = to_long(ld, method + " left_delta");
    r.right_delta = to_long(rd, method + " right_delta");
    return r;
}

// Each end is optional on its own: None and 5 give a range with no start and an end of 5.
Range range(O start, O end, const std::string &what) {
    return {offset(start, what + " start"), offset(end, what + " end")};
}

// The shares are passed on as converted, with no limits applied here. A check for negative values
// in this place would break Pellamor, where -1.0 for both shares selects the prediction form.
void sampling(Request &r, const std::string &method, O pos, O neg, O repl) {
    r.positive_share = to_double(pos, method + " pos_perc");
    r.negative_share = to_double(neg, method + " neg_perc");
    r.with_replacement = to_truth(repl, method + " with_replacement");
}

// A numpy array that owns `values`.
template <class T>
py::array owned_array(std::vector<T> values) {
    // The vector is moved to the heap because numpy will keep pointing at its buffer after this
    // function has returned.
    auto *held = new std::vector<T>(std::move(values));
    // The capsule deletes the vector when its last reference goes, which ties the buffer's life to
    // the arrays that use it.
    py::capsule owner(held, [](void *p) { delete static_cast<std::vector<T> *>(p); });
    // Passing `owner` as the base makes pybind11 wrap the existing buffer; without a base it would
    // copy the numbers.
    return py::array_t<T>(static_cast<py::ssize_t>(held->size()), held->data(), owner);
}

// (numbers, bounds or None when every window holds `width` numbers, width, row length).
py::tuple windows_tuple(curation::NumberWindows &w) {
    // Neighbouring bounds delimit one window, so n windows have n + 1 bounds.
    const auto &b = w.bounds;
    // The width of the first window, or 0 when there is no window. If the windows turn out to
    // differ, this number describes the first one alone, so a reader of the tuple has to look at
    // the bounds before relying on the width.
    const std::size_t width = b.size() > 1 ? b[1] - b[0] : 0;
    bool uniform = true;
    // Stops at the first window of another width. Bounds 0, 3, 6, 9 keep `uniform` true with width
    // 3 and report None; bounds 0, 3, 5 fail at the second window, 2 against 3, and are returned
    // as an array.
    for (std::size_t i = 1; i < b.size() && uniform; ++i) uniform = b[i] - b[i - 1] == width;
    py::object bounds = py::none();
    if (!uniform) bounds = owned_array(std::vector<long long>(b.begin(), b.end()));
    // The numbers are moved, not copied, which is why `w` is not const and can be turned into a
    // tuple just once. `integral` says which of the two vectors holds them.
    py::array numbers =
        w.integral ? owned_array(std::move(w.longs)) : owned_array(std::move(w.doubles));
    return py::make_tuple(numbers, bounds, width, w.row);
}

// A new str of `type` (str or a subclass) for `size` ASCII characters, and where to write
// them. CPython copies a str to make one of a subclass; on 3.11 a subclass's str is built in
// place instead, as CPython itself lays one out, to save that copy of a large answer.
std::pair<py::str, char *> new_ascii(py::handle type, std::size_t size) {
    const auto n = static_cast<Py_ssize_t>(size);
#if PY_VERSION_HEX >= 0x030B0000 && PY_VERSION_HEX < 0x030C0000
    // Plain str skips this branch, since PyUnicode_New below already makes one in a single step.
    if (type.ptr() != reinterpret_cast<PyObject *>(&PyUnicode_Type)) {
        auto *cls = reinterpret_cast<PyTypeObject *>(type.ptr());
        PyObject *made = cls->tp_alloc(cls, 0);
        if (!made) throw py::error_already_set();
        // Owned from here on, so the bad_alloc thrown below releases the object.
        auto text = py::reinterpret_steal<py::str>(made);
        // The characters get a block of their own, from PyObject_Malloc because CPython frees a
        // string's separate data with PyObject_Free. The extra byte holds the terminator: 5
        // characters take 6 bytes, with the zero at index 5.
        auto *data = static_cast<char *>(PyObject_Malloc(size + 1));
        if (!data) throw std::bad_alloc();
        data[size] = '\0';
        auto *u = reinterpret_cast<PyUnicodeObject *>(text.ptr());
        PyASCIIObject &head = u->_base._base;
        head.length = n;
        // The value -1 means "not hashed yet". The characters are written after this function
        // returns, so the string must not be hashed before then, or a hash of unfinished contents
        // would be cached.
        head.hash = -1;
        head.state.interned = 0;
        head.state.kind = PyUnicode_1BYTE_KIND;
        // Not compact, because the characters sit in a separate block instead of directly behind
        // the object's header.
        head.state.compact = 0;
        // A promise to CPython that no byte exceeds 127. Whoever fills the buffer has to keep it,
        // as the UTF-8 pointer below reuses the same bytes.
        head.state.ascii = 1;
        head.state.ready = 1;
        head.wstr = nullptr;
        u->_base.utf8 = data;  // shared with the characters, as ASCII allows
        // Equal to the character count, since each ASCII character is one byte in UTF-8.
        u->_base.utf8_length = n;
        u->_base.wstr_length = 0;
        u->data.any = data;
        return {std::move(text), data};
    }
#endif
    // Elsewhere a plain str, which the caller makes one of `type` once it is written.
    PyObject *text = PyUnicode_New(n, 127);
    if (!text) throw py::error_already_set();
    // The characters are still uninitialised, so the caller must write all of them before any
    // other code sees the string. With the limit of 127 the layout is compact ASCII, one byte per
    // character.
    return {py::reinterpret_steal<py::str>(text), static_cast<char *>(PyUnicode_DATA(text))};
}

// The answer's text as a str of `type`, its pieces copied in parallel without the GIL.
py::object answer_text(const std::vector<curation::ItemBlock> &blocks, py::handle type) {
    // The text is written straight into the new string's memory: the pieces are measured, a string
    // of the total size is made, and each piece is then copied to its own offset, so no joined
    // copy is needed in between.
    const auto pieces = curation::answer_pieces(blocks);
    // Running offsets, with one entry more than there are pieces. Lengths 4, 2 and 5 give 0, 4, 6,
    // 11: piece 1 is written at 4, and the last entry, 11, is the size of the whole string.
    std::vector<std::size_t> starts{0};
    for (std::string_view piece : pieces) starts.push_back(starts.back() + piece.size());
    // Has to come before the GIL is released, as it creates a Python object.
    auto [text, at] = new_ascii(type, starts.back());
    {
        // Confined to this block, so the GIL is held again before the type check and the possible
        // call of `type` below.
        GilReleased release;
        // `at` is captured by an explicit copy because C++17 does not let a lambda capture a
        // structured binding directly. The workers need no lock: the offsets give each piece a
        // range that overlaps no other.
        Workers(curation_threads().get()).for_each(pieces.size(), [&, at = at](std::size_t i) {
            std::memcpy(at + starts[i], pieces[i].data(), pieces[i].size());
        });
    }
    // True when new_ascii fell back to a plain str although a subclass was asked for. Calling
    // `type` copies the characters, so this has to wait until they are all written.
    if (Py_TYPE(text.ptr()) != reinterpret_cast<PyTypeObject *>(type.ptr())) return type(text);
    return std::move(text);
}

// The JSON answer; when its windows are plain numeric arrays, as an answer that carries them
// as numbers too, in `windows`: per block of a key's items (key JSON, item count, labels,
// features), the labels an array of truths or a windows tuple.
py::object answer(std::vector<curation::ItemBlock> blocks) {
    // The first block decides for the whole answer, so the blocks are expected to agree on
    // `numeric`. An answer without blocks is a plain str with no `windows` attribute.
    if (blocks.empty() || !blocks.front().numeric)
        return answer_text(blocks, reinterpret_cast<PyObject *>(&PyUnicode_Type));
    py::list windows;
    for (curation::ItemBlock &b : blocks) {
        // Labels that are truths fill `truths` and become a flat array; when that vector is empty
        // the labels are taken as windows of numbers. Both branches move data out of the block, so
        // answer_text later runs on blocks whose number vectors have been given away.
        py::object labels = b.truths.empty() ? py::object(windows_tuple(b.labels))
                                             : py::object(owned_array(std::move(b.truths)));
        windows.append(py::make_tuple(b.key_json, b.count, labels, windows_tuple(b.features)));
    }
    py::object out = answer_text(blocks, answer_type);
    // Works because `answer_type` is a class made in Python, whose instances have a `__dict__`; a
    // plain str would refuse the attribute.
    out.attr("windows") = windows;
    return out;
}

// The last step of every bound form: it computes the blocks and then wraps them as Python objects.
py::object run(const Request &r) {
    std::vector<curation::ItemBlock> blocks;
    {
        // The inner scope ends the LongCall before `answer` starts to build Python objects, while
        // `blocks` is declared outside so that it survives the scope. The thread count is read
        // here, on the calling thread, since the setting belongs to that thread.
        LongCall call;
        blocks = curation::curate_blocks(r, Workers(curation_threads().get()), true);
    }
    return answer(std::move(blocks));
}

// The simple forms: a feature range F0, F1 (None, None without one) before the sampling shares,
// and after them a feature reducer FR where the form takes one (a null object where not).
py::object simple(const std::string &method, D d, O l, O a, O ld, O rd, O f0, O f1, O pos, O neg,
                  O repl, O fr = O()) {
    // Does not touch `label_values` or `label_range`, so both keep the defaults of Request; that
    // is the difference from complex_request.
    Request r = request(method, d, l, a, ld, rd);
    r.feature_range = range(f0, f1, method + " feature range");
    sampling(r, method, pos, neg, repl);
    // The test is for a null handle, which is what the default argument gives. None is a real
    // object and passes it, so a script that hands over None for the reducer still reaches the
    // conversion.
    if (fr) r.feature_reducer = reducer(fr, method + " featureReducer");
    return run(r);
}

// The complex forms: a label range L0, L1 and a feature range F0, F1 before the sampling shares,
// and after them the reducers LR and FR where the form takes them.
Request complex_request(const std::string &method, D d, O l, O a, O ld, O rd, O l0, O l1, O f0,
                        O f1, O pos, O neg, O repl, O lr = O(), O fr = O()) {
    // Returns the request without running it, so that Pellamor can still change the form before
    // the call to `run`.
    Request r = request(method, d, l, a, ld, rd);
    r.label_values = true;
    r.label_range = range(l0, l1, method + " label range");
    r.feature_range = range(f0, f1, method + " feature range");
    sampling(r, method, pos, neg, repl);
    // The two reducers are independent. The label-only method passes `lr` and leaves `fr` null,
    // while the shorter overload of prepareComplexLabelWithReduce does the reverse.
    if (lr) r.label_reducer = reducer(lr, method + " labelReducer");
    if (fr) r.feature_reducer = reducer(fr, method + " featureReducer");
    return r;
}

void bind_python_connector(py::module_ &m) {
    // An empty local type that just gives the binding a distinct C++ class to register; the
    // methods are all static, so no instance is needed.
    struct PythonConnector {};
    // These names prefix the error labels. The lambdas below capture them by value, because they
    // are called long after this function and its locals are gone.
    const std::string simple_label = "PythonConnector.prepareSimpleLabel";
    const std::string simple_reduce = "PythonConnector.prepareSimpleLabelWithReduce";
    const std::string complex = "PythonConnector.prepareComplexLabel";
    const std::string complex_reduce = "PythonConnector.prepareComplexLabelWithReduce";
    const std::string label_only = "PythonConnector.prepareComplexLabelWithReduceLabelOnly";
    const std::string predictions = "PythonConnector.preparePredictions";

    EngineClass<PythonConnector>(m, "CurationPythonConnector", "PythonConnector")
        .static_method({"prepareSimpleLabel",
                        "The JSON answer of labelled windows around each anchor, the label a "
                        "truth, sampled by the shares.",
                        {"data", "labels", "anchor", "leftDelta", "rightDelta", "featureStart",
                         "featureEnd", "positivePercent", "negativePercent", "withReplacement"}},
                       taking({"data", "labels", "anchor", "leftDelta", "rightDelta",
                               "positivePercent", "negativePercent", "withReplacement"},
                              [simple_label](D d, O l, O a, O ld, O rd, O pos, O neg, O repl) {
                                  // The overloads are told apart by their number of arguments, 8
                                  // here and 10 in the full form. The two None values stand for
                                  // the feature offsets that were left out, so the request gets a
                                  // range open at both ends.
                                  return simple(simple_label, d, l, a, ld, rd, py::none(),
                                                py::none(), pos, neg, repl);
                              }),
                       [simple_label](D d, O l, O a, O ld, O rd, O f0, O f1, O pos, O neg, O repl) {
                           return simple(simple_label, d, l, a, ld, rd, f0, f1, pos, neg, repl);
                       })
        .static_method(
            {"prepareSimpleLabelWithReduce",
             "The JSON answer of labelled windows, each window's features reduced by "
             "`featureReducer`.",
             {"data", "labels", "anchor", "leftDelta", "rightDelta", "featureStart", "featureEnd",
              "positivePercent", "negativePercent", "withReplacement", "featureReducer"}},
            taking({"data", "labels", "anchor", "leftDelta", "rightDelta", "positivePercent",
                    "negativePercent", "withReplacement", "featureReducer"},
                   [simple_reduce](D d, O l, O a, O ld, O rd, O pos, O neg, O repl, O fr) {
                       // 9 arguments against 11 in the full form. The reducer stays last in both,
                       // after the sampling arguments.
                       return simple(simple_reduce, d, l, a, ld, rd, py::none(), py::none(), pos,
                                     neg, repl, fr);
                   }),
            [simple_reduce](D d, O l, O a, O ld, O rd, O f0, O f1, O pos, O neg, O repl, O fr) {
                return simple(simple_reduce, d, l, a, ld, rd, f0, f1, pos, neg, repl, fr);
            })
        .static_method(
            {"prepareComplexLabel",
             "The JSON answer of labelled windows around each anchor, the label a range of values.",
             {"data", "labels", "anchor", "leftDelta", "rightDelta", "labelStart", "labelEnd",
              "featureStart", "featureEnd", "positivePercent", "negativePercent",
              "withReplacement"}},
            [complex](D d, O l, O a, O ld, O rd, O l0, O l1, O f0, O f1, O pos, O neg, O repl) {
                return run(
                    complex_request(complex, d, l, a, ld, rd, l0, l1, f0, f1, pos, neg, repl));
            })
        .static_method({"prepareComplexLabelWithReduce",
                        "The JSON answer of labelled windows, the labels and the features reduced.",
                        {"data", "labels", "anchor", "leftDelta", "rightDelta", "labelStart",
                         "labelEnd", "featureStart", "featureEnd", "positivePercent",
                         "negativePercent", "withReplacement", "labelReducer", "featureReducer"}},
                       taking({"data", "labels", "anchor", "leftDelta", "rightDelta", "labelStart",
                               "labelEnd", "featureStart", "featureEnd", "positivePercent",
                               "negativePercent", "withReplacement", "featureReducer"},
                              [complex_reduce](D d, O l, O a, O ld, O rd, O l0, O l1, O f0, O f1,
                                               O pos, O neg, O repl, O fr) {
                                  // With 13 arguments the last one is the feature reducer, and the
                                  // null `O()` leaves the labels unreduced. With 14, the
                                  // thirteenth is the label reducer and the feature reducer comes
                                  // after it, so the same position means different things in the
                                  // two overloads.
                                  return run(complex_request(complex_reduce, d, l, a, ld, rd, l0,
                                                             l1, f0, f1, pos, neg, repl, O(), fr));
                              }),
                       [complex_reduce](D d, O l, O a, O ld, O rd, O l0, O l1, O f0, O f1, O pos,
                                        O neg, O repl, O lr, O fr) {
                           return run(complex_request(complex_reduce, d, l, a, ld, rd, l0, l1, f0,
                                                      f1, pos, neg, repl, lr, fr));
                       })
        .static_method(
            {"prepareComplexLabelWithReduceLabelOnly",
             "The JSON answer of labelled windows, the labels reduced by `labelReducer`.",
             {"data", "labels", "anchor", "leftDelta", "rightDelta", "labelStart", "labelEnd",
              "featureStart", "featureEnd", "positivePercent", "negativePercent", "withReplacement",
              "labelReducer"}},
            [label_only](D d, O l, O a, O ld, O rd, O l0, O l1, O f0, O f1, O pos, O neg, O repl,
                         O lr) {
                // No feature reducer is passed, so its default null object leaves
                // `feature_reducer` unset.
                return run(complex_request(label_only, d, l, a, ld, rd, l0, l1, f0, f1, pos, neg,
                                           repl, lr));
            })
        .static_method({"preparePredictions",
                        "The JSON answer of every anchor's window, for prediction.",
                        {"data", "labels", "anchor", "leftDelta", "rightDelta", "labelStart",
                         "labelEnd", "featureStart", "featureEnd"}},
                       [predictions](D d, O l, O a, O ld, O rd, O l0, O l1, O f0, O f1) {
                           // Built from `request` directly instead of complex_request, because
                           // this form takes no shares and no replacement flag; those fields keep
                           // the defaults of Request.
                           Request r = request(predictions, d, l, a, ld, rd);
                           r.form = Form::Prediction;
                           r.label_values = true;
                           r.label_range = range(l0, l1, predictions + " label range");
                           r.feature_range = range(f0, f1, predictions + " feature range");
                           return run(r);
                       })
        .registered_as("ml.data_curation.PythonConnector");
}

void bind_pellamor(py::module_ &m) {
    struct Pellamor {};
    const std::string method = "Pellamor.preparePythonToString";
    EngineClass<Pellamor>(m, "Pellamor", "Pellamor")
        .static_method(
            {"preparePythonToString",
             "The JSON answer of labelled windows; both shares at -1.0 ask for the prediction "
             "windows.",
             {"data", "labels", "anchor", "leftDelta", "rightDelta", "labelStart", "labelEnd",
              "featureStart", "featureEnd", "positivePercent", "negativePercent",
              "withReplacement"}},
            taking({"data", "labels", "anchor", "leftDelta", "rightDelta", "positivePercent",
                    "negativePercent", "withReplacement"},
                   [method](D d, O l, O a, O ld, O rd, O pos, O neg, O repl) {
                       // Of the three overloads, those with 8 and 10 arguments go to `simple` with
                       // whatever shares they are given; the prediction test is made in the one
                       // with 12.
                       return simple(method, d, l, a, ld, rd, py::none(), py::none(), pos, neg,
                                     repl);
                   }),
            taking({"data", "labels", "anchor", "leftDelta", "rightDelta", "featureStart",
                    "featureEnd", "positivePercent", "negativePercent", "withReplacement"},
                   [method](D d, O l, O a, O ld, O rd, O f0, O f1, O pos, O neg, O repl) {
                       return simple(method, d, l, a, ld, rd, f0, f1, pos, neg, repl);
                   }),
            // Both shares at -1.0 ask for the prediction windows: every anchor's window, the
            // label a range of values, nothing sampled or dropped for overlapping.
            [method](D d, O l, O a, O ld, O rd, O l0, O l1, O f0, O f1, O pos, O neg, O repl) {
                // The shares are converted first, so the comparison below works on doubles
                // whatever Python number was passed.
                Request r =
                    complex_request(method, d, l, a, ld, rd, l0, l1, f0, f1, pos, neg, repl);
                // Both shares must match exactly, which is reliable because -1.0 has an exact
                // double form. Shares of -1.0 and 0.5 leave the request in its default form.
                if (r.positive_share == -1.0 && r.negative_share == -1.0) r.form = Form::Prediction;
                return run(r);
            })
        .static_method(
            {"setThreads",
             "Sets the threads of this thread's curation calls (None or 0: one per "
             "hardware thread).",
             {"threads"}},
            [](O threads) {
                // Affects later calls from the same thread. The stored value is kept as it is, so
                // getThreads reports 0 for "one per hardware thread" rather than the number that 0
                // leads to.
                curation_threads().set(to_thread_count(threads, "Pellamor.setThreads threads"));
            })
        .static_method(
            {"getThreads",
             "The threads of this thread's curation calls (0: one per hardware thread)."},
            [] { return curation_threads().get(); })
        .registered_as("ml.data_curation.Pellamor");
}

}  // namespace

// Creates the answer class before binding the methods, since `answer` needs `answer_type` as soon
// as a script can ask for a numeric answer.
void bind_curation(py::module_ &m) {
    py::dict members;
    members["__doc__"] = "A curation answer: its JSON text, with its windows as numbers too.";
    // Without this entry `type` would take the module name from whichever Python frame happens to
    // be running.
    members["__module__"] = m.attr("__name__");
    // The same as a Python class statement deriving from str. The members define no `__slots__`,
    // so instances get a `__dict__`, and that is where `windows` is stored.
    py::object type = py::module_::import("builtins")
                          .attr("type")("CurationAnswer",
                                        py::make_tuple(py::reinterpret_borrow<py::object>(
                                            reinterpret_cast<PyObject *>(&PyUnicode_Type))),
                                        members);
    m.attr("CurationAnswer") = type;
    // `release` gives the reference to a bare handle that never drops it. The class therefore
    // outlives a script that deletes the module attribute, and no static destructor touches Python
    // after the interpreter has shut down.
    answer_type = type.release();
    bind_python_connector(m);
    bind_pellamor(m);
}

}  // namespace tse::gateway
