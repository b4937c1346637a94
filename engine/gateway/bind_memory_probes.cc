// engine/gateway/bind_memory_probes.cc
// Entries through which the Python tests reach what running out of memory leaves behind in the
// gateway; no client calls them.
#include <pybind11/pybind11.h>

#include <memory>
#include <typeinfo>

#include "probes.h"
#include "values.h"

namespace py = pybind11;

namespace tse::gateway {

void bind_memory_probes(py::module_ &probes) {
    probes.def(
        "drop_wrapper_of_failed_registration",
        [] {
            auto list = std::make_shared<JavaList>(std::make_shared<const List>(List{Value(7LL)}));
            const py::detail::type_info *type = py::detail::get_type_info(typeid(JavaList));
            {
                // The wrapper pybind11 drops when registering it runs out of memory: made to own
                // the shared object it wraps, its holder not made yet.
                auto wrapper =
                    py::reinterpret_steal<py::object>(py::detail::make_new_instance(type->type));
                auto *instance = reinterpret_cast<py::detail::instance *>(wrapper.ptr());
                instance->owned = true;
                instance->get_value_and_holder(type).value_ptr() = list.get();
            }
            return py::cast(list);
        },
        "Drops the wrapper of a new engine list as pybind11 drops one whose registration ran out "
        "of memory, then wraps the same list again.");
    probes.def(
        "refuse_allocations",
        [](py::type type) {
            reinterpret_cast<PyTypeObject *>(type.ptr())->tp_alloc =
                [](PyTypeObject *, Py_ssize_t) -> PyObject * { return PyErr_NoMemory(); };
        },
        "Makes every allocation of an instance of `type` fail as the interpreter's does when "
        "memory runs out.");
}

}  // namespace tse::gateway
