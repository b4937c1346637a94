// engine/gateway/values.cc
#include "values.h"

#include <string>

#include "binding.h"
#include "bindings.h"
#include "convert.h"
#include "tse/core/error.h"
#include "tse/core/format.h"

namespace py = pybind11;

namespace tse::gateway {

namespace {

// An element index: an integer (not a bool) within range. Lists count negative indices from
// the end as Python does; arrays, as Java's, do not.
size_t element_index(py::handle index, size_t size, bool from_end) {
    if (!PyIndex_Check(index.ptr()) || PyBool_Check(index.ptr())) {
        throw py::type_error("indices must be integers, got " + type_name(index));
    }
    Py_ssize_t i = PyNumber_AsSsize_t(index.ptr(), PyExc_IndexError);
    if (i == -1 && PyErr_Occurred()) throw py::error_already_set();
    if (from_end && i < 0) i += static_cast<Py_ssize_t>(size);
    if (i < 0 || static_cast<size_t>(i) >= size) throw py::index_error("index out of range");
    return static_cast<size_t>(i);
}

py::list python_list(const List &items) {
    py::list out(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        PyList_SET_ITEM(out.ptr(), static_cast<Py_ssize_t>(i),
                        from_value(items[i]).release().ptr());
    return out;
}

py::object key_object(const Record::Key &key) {
    return std::visit([](const auto &k) -> py::object { return py::cast(k); }, key);
}

py::dict python_dict(const Record &record) {
    py::dict out;
    for (const auto &[key, value] : record.entries()) out[key_object(key)] = from_value(value);
    return out;
}

void bind_double_array(py::module_ &m) {
    EngineClass<DoubleArray, Object, std::shared_ptr<DoubleArray>>(m, "DoubleArray", "DoubleArray")
        .constructor({"A double array of `size` zeros.", {"size"}},
                     [](py::object n) {
                         long long size = to_long(n, "DoubleArray size");
                         if (size < 0)
                             fail(ErrorKind::IllegalArgument, "DoubleArray size ", size,
                                  " must be >= 0");
                         return std::make_shared<DoubleArray>(
                             std::vector<double>(static_cast<size_t>(size), 0.0));
                     })
        .special({"__len__", "The number of elements."},
                 [](const DoubleArray &a) { return a.values().size(); })
        .special({"__getitem__", "The element at `index`.", {"index"}},
                 [](const DoubleArray &a, py::object index) {
                     return a.values()[element_index(index, a.values().size(), false)];
                 })
        .special({"__setitem__",
                  "Sets the element at `index` to the number `value`.",
                  {"index", "value"}},
                 [](DoubleArray &a, py::object index, py::object value) {
                     size_t i = element_index(index, a.values().size(), false);
                     if (!is_number(value))
                         throw py::type_error("a double array element must be a number, got " +
                                              type_name(value));
                     double d = PyFloat_AsDouble(value.ptr());
                     if (d == -1.0 && PyErr_Occurred()) throw py::error_already_set();
                     a.values()[i] = d;
                 })
        .special(
            {"__iter__", "An iterator over the elements."},
            [](const DoubleArray &a) {
                return py::make_iterator(a.values().begin(), a.values().end());
            },
            py::keep_alive<0, 1>())
        .special({"__repr__", "The array, as text."}, [](const DoubleArray &a) {
            std::string out = "DoubleArray[";
            for (size_t i = 0; i < a.values().size(); ++i)
                out += (i ? ", " : "") + format_double(a.values()[i]);
            return out + "]";
        });
}

void bind_java_list(py::module_ &m) {
    EngineClass<JavaList, std::shared_ptr<JavaList>>(m, "JavaList", "JavaList")
        .special({"__len__", "The number of elements."},
                 [](const JavaList &l) { return l.items().size(); })
        .method({"size", "The number of elements."},
                [](const JavaList &l) { return l.items().size(); })
        .special({"__getitem__", "The element at `index`, or a Python list of a slice.", {"index"}},
                 [](const JavaList &l, py::object index) -> py::object {
                     if (PySlice_Check(index.ptr())) return python_list(l.items())[index];
                     return from_value(l.items()[element_index(index, l.items().size(), true)]);
                 })
        .method({"get", "The element at `index`.", {"index"}},
                [](const JavaList &l, py::object index) -> py::object {
                    long long i = to_long(index, "JavaList.get index");
                    if (i < 0 || static_cast<size_t>(i) >= l.items().size()) {
                        fail(ErrorKind::NoSuchElement, "JavaList.get: index ", i,
                             " out of range for size ", l.items().size());
                    }
                    return from_value(l.items()[static_cast<size_t>(i)]);
                })
        .special({"__iter__", "An iterator over the elements."},
                 [](const JavaList &l) { return py::iter(python_list(l.items())); })
        .special({"__contains__", "Whether `value` is an element.", {"value"}},
                 [](const JavaList &l, py::object v) { return python_list(l.items()).contains(v); })
        .special({"__eq__", "Whether `other` is a JavaList or list of equal elements.", {"other"}},
                 [](const JavaList &l, py::object other) {
                     if (const auto *list = bound<JavaList>(other))
                         return l.items() == list->items();
                     return PyList_Check(other.ptr()) && python_list(l.items()).equal(other);
                 })
        .special({"__repr__", "The list, as text."}, [](const JavaList &l) {
            return py::repr(python_list(l.items())).cast<std::string>();
        });
}

void bind_java_map(py::module_ &m) {
    auto lookup = [](const JavaMap &d, py::handle key) -> const Value * {
        if (!PyUnicode_Check(key.ptr()) && !PyIndex_Check(key.ptr())) return nullptr;
        try {
            return d.record().find(to_record_key(key));
        } catch (const EngineException &) {
            return nullptr;  // a key no record can hold is in none
        }
    };
    // keys, values, items and get are Python's mapping protocol, with its keyword `default`:
    // no catch-all.
    EngineClass<JavaMap, std::shared_ptr<JavaMap>>(m, "JavaMap", "JavaMap")
        .special({"__len__", "The number of entries."},
                 [](const JavaMap &d) { return d.record().size(); })
        .method({"size", "The number of entries."},
                [](const JavaMap &d) { return d.record().size(); })
        .special({"__getitem__", "The value of `key`; KeyError when there is none.", {"key"}},
                 [lookup](const JavaMap &d, py::object key) -> py::object {
                     if (const Value *v = lookup(d, key)) return from_value(*v);
                     throw py::key_error(py::repr(key).cast<std::string>());
                 })
        .special(
            {"get", "The value of `key`, or `default`."},
            [lookup](const JavaMap &d, py::object key, py::object fallback) -> py::object {
                const Value *v = lookup(d, key);
                return v ? from_value(*v) : fallback;
            },
            py::arg("key"), py::arg("default") = py::none())
        .method({"containsKey", "Whether `key` has a value.", {"key"}},
                [lookup](const JavaMap &d, py::object key) { return lookup(d, key) != nullptr; })
        .special({"__contains__", "Whether `key` has a value.", {"key"}},
                 [lookup](const JavaMap &d, py::object key) { return lookup(d, key) != nullptr; })
        .special({"keys", "The keys, in order."},
                 [](const JavaMap &d) {
                     py::list out;
                     for (const auto &entry : d.record().entries())
                         out.append(key_object(entry.first));
                     return out;
                 })
        .special({"values", "The values, in the order of the keys."},
                 [](const JavaMap &d) {
                     py::list out;
                     for (const auto &entry : d.record().entries())
                         out.append(from_value(entry.second));
                     return out;
                 })
        .special({"items", "The (key, value) pairs, in order."},
                 [](const JavaMap &d) {
                     py::list out;
                     for (const auto &[key, value] : d.record().entries())
                         out.append(py::make_tuple(key_object(key), from_value(value)));
                     return out;
                 })
        .special({"__iter__", "An iterator over the keys."},
                 [](const JavaMap &d) {
                     py::list keys;
                     for (const auto &entry : d.record().entries())
                         keys.append(key_object(entry.first));
                     return py::iter(keys);
                 })
        .special({"__eq__", "Whether `other` is a JavaMap or dict of equal entries.", {"other"}},
                 [](const JavaMap &d, py::object other) {
                     if (const auto *map = bound<JavaMap>(other))
                         return d.record() == map->record();
                     return PyDict_Check(other.ptr()) && python_dict(d.record()).equal(other);
                 })
        .special({"__repr__", "The map, as text."}, [](const JavaMap &d) {
            return py::repr(python_dict(d.record())).cast<std::string>();
        });
}

}  // namespace

void bind_values(py::module_ &m) {
    EngineClass<Object, std::shared_ptr<Object>>(m, "EngineObject", "EngineObject")
        .described("The base of every engine object Python holds.");
    bind_double_array(m);
    bind_java_list(m);
    bind_java_map(m);
    define_function(
        m,
        {"java_list",
         "A JavaList holding the elements of `items`, in order, converted to engine values.",
         {"items"}},
        [](py::iterable items) {
            List out;
            if (PyList_CheckExact(items.ptr()) || PyTuple_CheckExact(items.ptr())) {
                // The common case, read without the iterator protocol.
                PyObject *sequence = items.ptr();
                const Py_ssize_t size = PySequence_Fast_GET_SIZE(sequence);
                out.reserve(static_cast<size_t>(size));
                for (Py_ssize_t i = 0; i < size; ++i)
                    out.push_back(to_value(PySequence_Fast_GET_ITEM(sequence, i)));
            } else {
                out.reserve(py::len_hint(items));
                for (py::handle item : items) out.push_back(to_value(item));
            }
            Value list(std::move(out));
            check_nesting(nesting_of(list), ErrorKind::IllegalArgument, "java_list");
            return std::make_shared<JavaList>(list.list_ptr());
        });
    define_function(
        m,
        {"java_map",
         "A JavaMap holding the entries of `items`, in order, converted to engine values.",
         {"items"}},
        [](py::dict items) {
            Record out;
            for (auto item : items) out.set(to_record_key(item.first), to_value(item.second));
            Value record(std::move(out));
            check_nesting(nesting_of(record), ErrorKind::IllegalArgument, "java_map");
            return std::make_shared<JavaMap>(record.record_ptr());
        });
}

}  // namespace tse::gateway
