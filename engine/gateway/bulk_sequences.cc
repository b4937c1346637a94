// engine/gateway/bulk_sequences.cc
#include "bulk_sequences.h"

#include <map>
#include <numeric>
#include <utility>
#include <vector>

#include "convert.h"
#include "long_call.h"
#include "tse/core/error.h"

namespace py = pybind11;

namespace tse::gateway {

using collections::ObservationCollection;
using collections::Series;
using collections::ValueColumn;

namespace {

bool list_or_tuple(py::handle h) { return PyList_Check(h.ptr()) || PyTuple_Check(h.ptr()); }

// Calls `f` with each element of a list or tuple, read in place. The element is held while `f`
// runs, and the size read again after it: a conversion may run Python code.
template <class F>
void for_each_element(py::handle sequence, F f) {
    PyObject *s = sequence.ptr();
    for (Py_ssize_t i = 0; i < PySequence_Fast_GET_SIZE(s); ++i)
        f(py::reinterpret_borrow<py::object>(PySequence_Fast_GET_ITEM(s, i)));
}

// One value of a sequence: a list or tuple is an item set, anything else one value.
Value sequence_value(py::handle value) {
    if (!list_or_tuple(value)) return to_value(value);
    List items;
    items.reserve(static_cast<std::size_t>(PySequence_Fast_GET_SIZE(value.ptr())));
    for_each_element(value, [&](py::handle item) { items.push_back(to_value(item)); });
    return Value(std::move(items));
}

// The sequences of one length share one column of ticks 0, 1, ...: each collection is made
// from the first one of its length, with values of its own.
class SharedTicks {
  public:
    ObservationCollection::Ptr with(std::vector<Value> values) {
        ObservationCollection::Ptr &first = first_[values.size()];
        if (first) return first->with_values(ValueColumn(std::move(values)));
        std::vector<long long> ticks(values.size());
        std::iota(ticks.begin(), ticks.end(), 0LL);
        first = ObservationCollection::sorted(std::move(ticks), ValueColumn(std::move(values)));
        return first;
    }

  private:
    std::map<std::size_t, ObservationCollection::Ptr> first_;  // by length
};

}  // namespace

BulkSeries bulk_series(py::handle sequences, const char *what, bool encode) {
    if (!list_or_tuple(sequences))
        fail(ErrorKind::IllegalArgument, what, ": expected a list of sequences, got ",
             type_name(sequences));
    BulkSeries out;
    mining::SequencesEncoder encoder;
    SharedTicks ticks;
    long long key = 0;
    for_each_element(sequences, [&](py::handle sequence) {
        if (!list_or_tuple(sequence))
            fail(ErrorKind::IllegalArgument, what, ": sequence ", key,
                 " must be a list of values, got ", type_name(sequence));
        std::vector<Value> values;
        values.reserve(static_cast<std::size_t>(PySequence_Fast_GET_SIZE(sequence.ptr())));
        for_each_element(sequence, [&](py::handle value) {
            values.push_back(sequence_value(value));
            if (encode) encoder.add(values.back(), static_cast<long long>(values.size() - 1));
        });
        if (encode) encoder.end_sequence();
        out.series.emplace_hint(out.series.end(), key++, Series::of(ticks.with(std::move(values))));
    });
    if (encode) {
        LongCall call;
        out.encoded = encoder.finish();
    }
    return out;
}

}  // namespace tse::gateway
