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
py::object items_of(const ItemSetSequence::Ptr &sequence) {
    return list_of(sequence->itemsets(), [](const ItemSet &items) { return items_of(items); });
}

// What the views ask for when a pattern's statistics are first read: the statistics and their
// durations.
struct Statistics {
    static constexpr std::size_t kRoom = 2;
    template <class Pattern>
    py::object operator()(const std::shared_ptr<Pattern> &p) const {
        return tuple_of(wrapper_of(p->statistics()),
                        wrapper_of(p->statistics()->duration_statistics()));
    }
};

// What a view holds from the start: the pattern's wrapper and a copy of its items, for a
// sub-sequence a list of lists (its engine sequence is asked for when matching needs it).
struct Held {
    // Room for the statistics' wrappers too: pybind11's table of wrappers rehashed between the
    // two calls leaves every wrapper in it markedly slower to free.
    static constexpr std::size_t kRoom = 1 + Statistics::kRoom;
    template <class Pattern>
    py::object operator()(const std::shared_ptr<Pattern> &p) const {
        return tuple_of(wrapper_of(p), items_of(p->shape()));
    }
};

// `part(p)` when `value` is a pattern `p` of one of the kinds `Patterns`.
template <class Part, class Pattern, class... Patterns>
py::object part_of_any(const Part &part, const Value &value, std::size_t i, const char *name) {
    if (value.kind() == ValueKind::Handle)
        if (auto p = std::dynamic_pointer_cast<Pattern>(value.as_handle())) return part(p);
    if constexpr (sizeof...(Patterns) > 0) {
        return part_of_any<Part, Patterns...>(part, value, i, name);
    } else {
        fail(ErrorKind::IllegalArgument, name, ": element ", i, " is not a mined pattern");
    }
}

// Defines `name`, a function giving `Part` of every pattern of a JavaList of them in one call.
template <class Part>
void define_parts(py::module_ &m, const MethodName &name) {
    define_function(m, name, [name = name.text](py::handle patterns) {
        const List &all =
            bound_arg<JavaList>(patterns,
                                std::string(name) + ": expected a JavaList of mined patterns")
                .items();
        return building(
            [&] {
                // Room for the wrappers, so that pybind11's table of them grows once rather
                // than rehashing, at a cache miss a wrapper, as it doubles.
                auto &wrappers = py::detail::get_internals().registered_instances;
                wrappers.reserve(wrappers.size() + Part::kRoom * all.size());
                std::size_t i = 0;
                return list_of(all, [&](const Value &value) {
                    return part_of_any<Part, FrequentItemSet, DiscriminatoryItemSet,
                                       FrequentSubSequence, DiscriminatorySubSequence>(
                        Part{}, value, i++, name);
                });
            },
            "the ", name, " of ", all.size(), " mined patterns for Python");
    });
}

}  // namespace

void define_mined_parts(py::module_ &m) {
    define_parts<Held>(m, {"mined_parts",
                           "For each mined pattern of the JavaList `patterns`, a tuple of what its "
                           "Python view holds from the start: the pattern and its items as a list "
                           "(for a sub-sequence a list of lists).",
                           {"patterns"}});
    define_parts<Statistics>(m,
                             {"mined_statistics",
                              "For each mined pattern of the JavaList `patterns`, a tuple of its "
                              "statistics and their duration statistics.",
                              {"patterns"}});
}

}  // namespace tse::gateway
