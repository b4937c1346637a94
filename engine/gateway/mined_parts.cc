// engine/gateway/mined_parts.cc
#include "mined_parts.h"

#include <memory>

#include "binding.h"
#include "convert.h"
#include "tse/core/error.h"
#include "tse/mining/models.h"
#include "values.h"

namespace py = pybind11;

namespace tse::gateway {

using namespace tse::mining;

namespace {

// A new tuple that takes `parts`.
template <class... Parts>
py::object tuple_of(Parts... parts) {
    py::object out = checked(PyTuple_New(sizeof...(Parts)));
    Py_ssize_t i = 0;
    (PyTuple_SET_ITEM(out.ptr(), i++, parts.release().ptr()), ...);
    return out;
}

// A new list of `make(e)` for each element `e` of `elements`.
template <class Elements, class Make>
py::object list_of(const Elements &elements, Make make) {
    py::object out = checked(PyList_New(static_cast<Py_ssize_t>(elements.size())));
    Py_ssize_t i = 0;
    for (const auto &e : elements) PyList_SET_ITEM(out.ptr(), i++, make(e).release().ptr());
    return out;
}

py::object items_of(const ItemSet &items) { return python_list(items.data(), items.size()); }

// An item set's parts: the pattern, a list of its items, its statistics and their durations.
template <class Statistics>
py::object parts_of(const std::shared_ptr<Mined<ItemSet, Statistics>> &p) {
    return tuple_of(py::cast(p), items_of(p->shape()), py::cast(p->statistics()),
                    py::cast(p->statistics()->duration_statistics()));
}

// A sub-sequence's parts: the pattern, its item-set sequence (shared, not copied), a list of
// lists of its items, its statistics and their durations.
template <class Statistics>
py::object parts_of(const std::shared_ptr<Mined<ItemSetSequence::Ptr, Statistics>> &p) {
    return tuple_of(py::cast(p), py::cast(p->shape()), list_of(p->shape()->itemsets(), items_of),
                    py::cast(p->statistics()), py::cast(p->statistics()->duration_statistics()));
}

// The parts of `value` when it is a pattern of one of the kinds `Patterns`.
template <class Pattern, class... Patterns>
py::object parts_of_any(const Value &value, std::size_t i) {
    if (value.kind() == ValueKind::Handle)
        if (auto p = std::dynamic_pointer_cast<Pattern>(value.as_handle())) return parts_of(p);
    if constexpr (sizeof...(Patterns) > 0) {
        return parts_of_any<Patterns...>(value, i);
    } else {
        fail(ErrorKind::IllegalArgument, "mined_parts: element ", i, " is not a mined pattern");
    }
}

}  // namespace

void define_mined_parts(py::module_ &m) {
    define_function(
        m,
        {"mined_parts",
         "For each mined pattern of the JavaList `patterns`, a tuple of the parts its Python view "
         "holds: the pattern, its items as a list (for a sub-sequence its item-set sequence, then "
         "a list of lists), its statistics and their duration statistics.",
         {"patterns"}},
        [](py::handle patterns) {
            const List &all =
                bound_arg<JavaList>(patterns, "mined_parts: expected a JavaList of mined patterns")
                    .items();
            return building(
                [&] {
                    std::size_t i = 0;
                    return list_of(all, [&](const Value &value) {
                        return parts_of_any<FrequentItemSet, DiscriminatoryItemSet,
                                            FrequentSubSequence, DiscriminatorySubSequence>(value,
                                                                                            i++);
                    });
                },
                "the parts of ", all.size(), " mined patterns for Python");
        });
}

}  // namespace tse::gateway
