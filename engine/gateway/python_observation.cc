// engine/gateway/python_observation.cc
#include "python_observation.h"

#include <cstddef>
#include <utility>

#include "binding.h"
#include "convert.h"

namespace py = pybind11;

namespace tse::gateway {

namespace {

PyTypeObject *fields_type = nullptr;
PyObject *process_context = nullptr;  // never released: it lives as long as the process

bool may_hold_cycles(PyObject *o) {
    // The usual fields first, without a call.
    if (o == Py_None || PyFloat_CheckExact(o) || PyLong_CheckExact(o) || o == process_context)
        return false;
    return PyObject_IS_GC(o);
}

// Instances of `type` add no field of their own to ObservationFields.
bool plain_layout(PyTypeObject *type) {
    return type->tp_basicsize == fields_type->tp_basicsize && type->tp_itemsize == 0 &&
           type->tp_dictoffset == 0 && type->tp_weaklistoffset == 0;
}

bool cyclic(ObservationFields *f) {
    return !plain_layout(Py_TYPE(f)) || may_hold_cycles(f->tsc) || may_hold_cycles(f->tick) ||
           may_hold_cycles(f->value) || may_hold_cycles(f->engine);
}

// Leaves out of cycle collection an observation of the class itself (no added fields) whose
// fields can lead to no cycle: collecting many live ones costs more than making them.
void track_as_needed(ObservationFields *f) {
    PyObject *self = reinterpret_cast<PyObject *>(f);
    const bool tracked = PyObject_GC_IsTracked(self), needed = cyclic(f);
    if (needed && !tracked) {
        PyObject_GC_Track(self);
    } else if (!needed && tracked) {
        PyObject_GC_UnTrack(self);
    }
}

PyObject *make_observation(PyTypeObject *type, PyObject *tsc, PyObject *tick, PyObject *value) {
    // The plain layout, the usual case, needs neither the zeroed memory nor the tracking of the
    // generic allocation: every field is set here, and tracked only if it may be in a cycle.
    const bool plain = type->tp_alloc == PyType_GenericAlloc && plain_layout(type);
    auto *self = plain ? PyObject_GC_New(ObservationFields, type)
                       : reinterpret_cast<ObservationFields *>(type->tp_alloc(type, 0));
    if (self == nullptr) return nullptr;
    self->tsc = Py_NewRef(tsc);
    self->tick = Py_NewRef(tick);
    self->value = Py_NewRef(value);
    self->engine = Py_NewRef(Py_None);
    track_as_needed(self);
    return reinterpret_cast<PyObject *>(self);
}

PyObject *fields_new(PyTypeObject *type, PyObject *args, PyObject *kwds) {
    if (kwds == nullptr && PyTuple_GET_SIZE(args) == 3)
        return make_observation(type, PyTuple_GET_ITEM(args, 0), PyTuple_GET_ITEM(args, 1),
                                PyTuple_GET_ITEM(args, 2));
    static const char *names[] = {"tsc", "time_tick", "value", nullptr};
    PyObject *tsc = nullptr, *tick = nullptr, *value = nullptr;
    if (!PyArg_ParseTupleAndKeywords(args, kwds, "OOO:Observation", const_cast<char **>(names),
                                     &tsc, &tick, &value))
        return nullptr;
    return make_observation(type, tsc, tick, value);
}

// Whether instances of `type` are made by `fields_new` alone, with no `__init__` to run.
bool made_by_fields(PyTypeObject *type) {
    return type->tp_new == fields_type->tp_new && type->tp_init == fields_type->tp_init;
}

// A call of a class whose instances are made by `fields_new` alone: three positional
// arguments go straight to it, without the argument tuple and the `__init__` look-up of an
// ordinary class call; any other call, or a class given its own `__new__` or `__init__`
// since, takes the ordinary route, errors included.
PyObject *fields_vectorcall(PyObject *type, PyObject *const *args, std::size_t nargsf,
                            PyObject *kwnames) {
    const Py_ssize_t n = PyVectorcall_NARGS(nargsf);
    auto *cls = reinterpret_cast<PyTypeObject *>(type);
    if (kwnames == nullptr && n == 3 && made_by_fields(cls))
        return make_observation(cls, args[0], args[1], args[2]);
    PyObject *positional = PyTuple_New(n);
    if (positional == nullptr) return nullptr;
    for (Py_ssize_t i = 0; i < n; ++i) PyTuple_SET_ITEM(positional, i, Py_NewRef(args[i]));
    PyObject *keywords = nullptr;
    const Py_ssize_t k = kwnames == nullptr ? 0 : PyTuple_GET_SIZE(kwnames);
    if (k > 0) {
        keywords = PyDict_New();
        for (Py_ssize_t i = 0; keywords != nullptr && i < k; ++i) {
            if (PyDict_SetItem(keywords, PyTuple_GET_ITEM(kwnames, i), args[n + i]) < 0)
                Py_CLEAR(keywords);
        }
        if (keywords == nullptr) {
            Py_DECREF(positional);
            return nullptr;
        }
    }
    PyObject *out = PyType_Type.tp_call(type, positional, keywords);
    Py_DECREF(positional);
    Py_XDECREF(keywords);
    return out;
}

int fields_traverse(PyObject *self, visitproc visit, void *arg) {
    auto *f = reinterpret_cast<ObservationFields *>(self);
    Py_VISIT(Py_TYPE(self));
    Py_VISIT(f->tsc);
    Py_VISIT(f->tick);
    Py_VISIT(f->value);
    Py_VISIT(f->engine);
    return 0;
}

int fields_clear(PyObject *self) {
    auto *f = reinterpret_cast<ObservationFields *>(self);
    Py_CLEAR(f->tsc);
    Py_CLEAR(f->tick);
    Py_CLEAR(f->value);
    Py_CLEAR(f->engine);
    return 0;
}

void fields_dealloc(PyObject *self) {
    PyTypeObject *type = Py_TYPE(self);
    PyObject_GC_UnTrack(self);
    fields_clear(self);
    type->tp_free(self);
    Py_DECREF(type);
}

// Copies and pickles rebuild the observation from its constructor's arguments.
PyObject *fields_reduce(PyObject *self, PyObject *) {
    auto *f = reinterpret_cast<ObservationFields *>(self);
    return Py_BuildValue("O(OOO)", Py_TYPE(self), f->tsc, f->tick, f->value);
}

PyMethodDef fields_methods[] = {{"__reduce__", fields_reduce, METH_NOARGS, nullptr},
                                {nullptr, nullptr, 0, nullptr}};

// Each field is read and replaced as the attribute named in `fields_getset`; never deleted.
template <PyObject *ObservationFields::*Field>
PyObject *field_get(PyObject *self, void *) {
    return Py_NewRef(reinterpret_cast<ObservationFields *>(self)->*Field);
}

template <PyObject *ObservationFields::*Field>
int field_set(PyObject *self, PyObject *value, void *closure) {
    if (value == nullptr) {
        PyErr_Format(PyExc_AttributeError, "cannot delete %s", static_cast<const char *>(closure));
        return -1;
    }
    auto *f = reinterpret_cast<ObservationFields *>(self);
    set_field(*f, f->*Field, value);
    return 0;
}

#define TSE_FIELD(name, member)                                                             \
    {                                                                                       \
        name, field_get<&ObservationFields::member>, field_set<&ObservationFields::member>, \
            nullptr, const_cast<char *>(name)                                               \
    }

PyGetSetDef fields_getset[] = {TSE_FIELD("_tsc", tsc),
                               TSE_FIELD("_time_tick", tick),
                               TSE_FIELD("_value", value),
                               TSE_FIELD("_j_obs", engine),
                               {nullptr, nullptr, nullptr, nullptr, nullptr}};

#undef TSE_FIELD

PyType_Slot fields_slots[] = {
    {Py_tp_doc,
     const_cast<char *>("The fields of an Observation: _tsc, _time_tick, _value and _j_obs.")},
    {Py_tp_new, reinterpret_cast<void *>(fields_new)},
    {Py_tp_dealloc, reinterpret_cast<void *>(fields_dealloc)},
    {Py_tp_traverse, reinterpret_cast<void *>(fields_traverse)},
    {Py_tp_clear, reinterpret_cast<void *>(fields_clear)},
    {Py_tp_methods, fields_methods},
    {Py_tp_getset, fields_getset},
    {0, nullptr}};

PyType_Spec fields_spec = {
    "tessan_ts_libs.deps.chronel._engine.ObservationFields", sizeof(ObservationFields), 0,
    Py_TPFLAGS_DEFAULT | Py_TPFLAGS_BASETYPE | Py_TPFLAGS_HAVE_GC, fields_slots};

}  // namespace

void set_field(ObservationFields &fields, PyObject *&field, PyObject *value) {
    Py_SETREF(field, Py_NewRef(value));
    track_as_needed(&fields);
}

ObservationFields *observation_fields(PyObject *item) {
    return PyObject_TypeCheck(item, fields_type) ? reinterpret_cast<ObservationFields *>(item)
                                                 : nullptr;
}

bool observation_fields_type(PyTypeObject *type) { return PyType_IsSubtype(type, fields_type); }

bool plain_tick(const ObservationFields &fields, long long &tick) {
    if (!PyLong_CheckExact(fields.tick)) return false;
    int overflow = 0;
    tick = PyLong_AsLongLongAndOverflow(fields.tick, &overflow);
    return overflow == 0;
}

std::optional<std::pair<long long, Value>> plain_parts(const ObservationFields &fields) {
    PyObject *v = fields.value;
    if (!PyLong_CheckExact(fields.tick) ||
        !(v == Py_None || PyLong_Check(v) || PyFloat_Check(v) || PyUnicode_Check(v)))
        return std::nullopt;
    // The checked conversion only for a tick it refuses, for its message.
    const auto tick = int_in_range(fields.tick);
    return std::make_pair(tick ? *tick : to_long(fields.tick, "Observation tick"), to_value(v));
}

py::object bound_observation(std::shared_ptr<collections::Observation> observation) {
    // The class's record, found once: the look-up by C++ type costs more than the rest.
    static const py::detail::type_info *const record =
        py::detail::get_type_info(typeid(collections::Observation), true);
    return py::reinterpret_steal<py::object>(py::detail::type_caster_generic::cast(
        observation.get(), py::return_value_policy::take_ownership, py::handle(), record, nullptr,
        nullptr, &observation));
}

void bind_python_observation(py::module_ &m) {
    fields_type = reinterpret_cast<PyTypeObject *>(PyType_FromSpec(&fields_spec));
    if (fields_type == nullptr) throw py::error_already_set();
    fields_type->tp_vectorcall = fields_vectorcall;
    m.add_object("ObservationFields", reinterpret_cast<PyObject *>(fields_type));
    define_function(
        m,
        {"construct_directly",
         "Lets calls of `cls`, a subclass of ObservationFields that makes its instances as "
         "ObservationFields does, skip the generic class call.",
         {"cls"}},
        [](py::handle cls) {
            auto *type = reinterpret_cast<PyTypeObject *>(cls.ptr());
            if (!PyType_Check(cls.ptr()) || !PyType_IsSubtype(type, fields_type) ||
                !made_by_fields(type))
                throw py::type_error(
                    "construct_directly: the class must be a subclass of ObservationFields "
                    "with neither __new__ nor __init__ of its own");
            // Never inherited: each class that qualifies is told.
            type->tp_vectorcall = fields_vectorcall;
        });
    define_function(
        m,
        {"set_process_context",
         "Tells the observations the context that lives as long as the process, so that one "
         "holding it and plain values stays out of cycle collection.",
         {"context"}},
        [](py::handle context) { process_context = context.inc_ref().ptr(); });
}

}  // namespace tse::gateway
