// engine/gateway/mined_parts.cc
#include "mined_parts.h"

#include <memory>
#include <type_traits>

#include "binding.h"
#include "convert.h"
#include "tse/core/error.h"
#include "tse/mining/models.h"
#include "values.h"

namespace py = pybind11;

namespace tse::gateway {

using namespace tse::mining;

namespace {

// The wrappers the parts of one pattern make.
constexpr std::size_t kWrappersEach = 3;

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

// The wrapper of `p` as py::cast finds or makes it, less the look-up of its class at every
// call: T is final, so the class is T's own.
template <class T>
py::object wrapper_of(const std::shared_ptr<T> &p) {
    static_assert(std::is_final_v<T>);
    static const py::detail::type_info *const type = py::detail::get_type_info(typeid(T), true);
    return py::reinterpret_steal<py::object>(
        py::detail::type_caster_generic::cast(p.get(), py::return_value_policy::take_ownership,
                                              py::handle(), type, nullptr, nullptr, &p));
}

py::object items_of(const ItemSet &items) { return python_list(items.data(), items.size()); }

// A pattern's parts: its wrapper, a copy of its items, its statistics and their durations.
template <class Statistics>
py::object parts_of(const std::shared_ptr<Mined<ItemSet, Statistics>> &p) {
    return tuple_of(wrapper_of(p), items_of(p->shape()), wrapper_of(p->statistics()),
                    wrapper_of(p->statistics()->duration_statistics()));
}

// A sub-sequence's parts: as an item set's, its items a list of lists. Its engine sequence is
// asked for only when matching needs it.
template <class Statistics>
py::object parts_of(const std::shared_ptr<Mined<ItemSetSequence::Ptr, Statistics>> &p) {
    return tuple_of(wrapper_of(p), list_of(p->shape()->itemsets(), items_of),
                    wrapper_of(p->statistics()),
                    wrapper_of(p->statistics()->duration_statistics()));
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
         "holds: the pattern, its items as a list (for a sub-sequence a list of lists), its "
         "statistics and their duration statistics.",
         {"patterns"}},
        [](py::handle patterns) {
            const List &all =
                bound_arg<JavaList>(patterns, "mined_parts: expected a JavaList of mined patterns")
                    .items();
            return building(
                [&] {
                    // Room for every wrapper made, so that pybind11's table of them grows once
                    // rather than rehashing, at a cache miss a wrapper, as it doubles.
                    auto &wrappers = py::detail::get_internals().registered_instances;
                    wrappers.reserve(wrappers.size() + kWrappersEach * all.size());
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
