// engine/gateway/values.cc
#include "values.h"

#include <string>

#include "binding.h"
#include "bindings.h"
#include "convert.h"
#include "python_numbers.h"
#include "tse/core/error.h"
#include "tse/core/format.h"

namespace py = pybind11;

namespace tse::gateway {

// Gives Python the engine's lists, maps and double arrays, and turns Python lists, tuples, other
// iterables and dicts into them. A JavaList holds either boxed values or one unboxed vector of
// doubles or longs; reading an element, slicing and iterating use the vector directly where there
// is one, and shared() boxes it at the first request. java_list tries the unboxed form for exact
// lists and tuples and otherwise boxes, and boxed lists and maps pass a nesting check before
// Python receives them. Lookups in a JavaMap go through one helper that treats an impossible key
// as absent.
std::size_t JavaList::size() const {
    if (const auto *numbers = doubles()) return numbers->size();
    if (const auto *numbers = longs()) return numbers->size();
    return boxed_->size();
}

// Answers the boxed form, made from the unboxed numbers at the first call and kept from then on.
// The result refers to a member, so it must not outlive this JavaList.
const std::shared_ptr<const List> &JavaList::shared() const {
    // With no unboxed numbers there is nothing to convert, so boxed_ is already the answer and the
    // once-flag is left alone.
    if (std::holds_alternative<std::monostate>(numbers_)) return boxed_;
    // Callers that arrive together wait here for one conversion and then see the same list. If the
    // conversion throws, the flag stays unset and the next call tries again.
    std::call_once(boxing_, [this] {
        List out;
        if (const auto *numbers = doubles()) out.assign(numbers->begin(), numbers->end());
        if (const auto *numbers = longs()) out.assign(numbers->begin(), numbers->end());
        boxed_ = std::make_shared<const List>(std::move(out));
    });
    return boxed_;
}

namespace {

// An element index: an integer (not a bool) within range. Lists count negative indices from
// the end as Python does; arrays, as Java's, do not.
size_t element_index(py::handle index, size_t size, bool from_end) {
    if (!PyIndex_Check(index.ptr()) || PyBool_Check(index.ptr())) {
        throw py::type_error("indices must be integers, got " + type_name(index));
    }
    // Passing PyExc_IndexError makes an int too large for Py_ssize_t raise IndexError; with a null
    // there it would be clipped to the nearest limit instead.
    Py_ssize_t i = PyNumber_AsSsize_t(index.ptr(), PyExc_IndexError);
    // -1 is both the error result and a valid index, so only a pending Python error tells them
    // apart.
    if (i == -1 && PyErr_Occurred()) throw py::error_already_set();
    // With 5 elements, -2 becomes 3, while -6 becomes -1 and is refused by the range check below.
    // Without from_end, -2 stays negative and is refused as well.
    if (from_end && i < 0) i += static_cast<Py_ssize_t>(size);
    if (i < 0 || static_cast<size_t>(i) >= size) throw py::index_error("index out of range");
    return static_cast<size_t>(i);
}

// A new Python list of the `count` elements from `from` on.
py::list python_list(const JavaList &l, size_t from, size_t count) {
    // The range is not checked here: callers pass a `from` and `count` that lie within the list.
    if (const auto *numbers = l.doubles()) return python_numbers(numbers->data() + from, count);
    if (const auto *numbers = l.longs()) return python_numbers(numbers->data() + from, count);
    return gateway::python_list(l.items().data() + from, count);
}

py::list python_list(const JavaList &l) { return python_list(l, 0, l.size()); }

// A slice is a new Python list; one of consecutive elements is made without a whole copy first.
py::list python_slice(const JavaList &l, py::handle slice) {
    Py_ssize_t start = 0, stop = 0, step = 0;
    // Fails with a Python error for a step of zero or a bound that is not an integer. The bounds
    // it gives are not yet fitted to the length.
    if (PySlice_Unpack(slice.ptr(), &start, &stop, &step) < 0) throw py::error_already_set();
    // Clips the bounds to the list and counts the elements selected: [1:10] on 4 elements gives
    // start 1, stop 4 and a count of 3.
    const Py_ssize_t count =
        PySlice_AdjustIndices(static_cast<Py_ssize_t>(l.size()), &start, &stop, step);
    // Any other step, as in [::-1], is left to Python: the whole list is made and the original
    // slice object applied to it, so the adjusted bounds play no part.
    if (step != 1) return python_list(l)[slice];
    return python_list(l, static_cast<size_t>(start), static_cast<size_t>(count));
}

// `i` must already be in range: __getitem__ and get check it, each by its own rule, before they
// call this.
py::object element(const JavaList &l, size_t i) {
    if (const auto *numbers = l.doubles()) return py::float_((*numbers)[i]);
    if (const auto *numbers = l.longs()) return py::int_((*numbers)[i]);
    return from_value(l.items()[i]);
}

// Reads items from the first on while `read` takes them as numbers; answers how many it took.
// `read` is a lambda rather than a function pointer, so that it is inlined into the loop.
template <class Number, class Read>
size_t read_numbers(PyObject *const *items, size_t size, std::vector<Number> &out, Read read) {
    // Sized up front so that the loop writes through a plain pointer. `items` points into the
    // Python sequence's own storage, so `read` must not run code that could change that sequence.
    out.resize(size);
    Number *to = out.data();
    for (size_t i = 0; i < size; ++i) {
        if (!read(items[i], to[i])) {
            // Cut back to what was read, so that `out` holds exactly the leading numbers: 1.0,
            // 2.0, "x", 3.0 leaves two doubles and answers 2, the place where the caller goes on.
            out.resize(i);
            return i;
        }
    }
    return size;
}

// The same kinds as to_value gives: a float (or subclass) is a double, and an int (or subclass,
// bools aside) inside the 64-bit range a long. Neither reading runs Python code.
bool read_double(PyObject *item, double &out) {
    if (!PyFloat_Check(item)) return false;
    out = PyFloat_AS_DOUBLE(item);
    return true;
}

// An int of at most one digit (nearly every int a list holds) read in place, without a call.
bool read_small_int(PyObject *item, long long &out) {
#if PY_VERSION_HEX >= 0x030C0000
    // The cast is unchecked, so callers must have made sure that `item` is an int.
    auto *n = reinterpret_cast<PyLongObject *>(item);
    if (!PyUnstable_Long_IsCompact(n)) return false;
    out = PyUnstable_Long_CompactValue(n);
#else
    // Before Python 3.12 the size field carries the sign as well as the digit count, so a
    // one-digit -5 has size -1 and digit 5, and their product is the value.
    const Py_ssize_t digits = Py_SIZE(item);  // negative for a negative int
    if (digits < -1 || digits > 1) return false;
    // Zero has no digits, so its case is answered without reading ob_digit.
    out =
        digits == 0
            ? 0
            : digits * static_cast<long long>(reinterpret_cast<PyLongObject *>(item)->ob_digit[0]);
#endif
    return true;
}

bool read_long(PyObject *item, long long &out) {
    // bool is a subclass of int and would pass PyLong_Check, so it is turned away by name; True in
    // a list therefore never becomes the long 1 here.
    if (!PyLong_Check(item) || PyBool_Check(item)) return false;
    if (read_small_int(item, out)) return true;
    int overflow = 0;
    // An int beyond 64 bits sets `overflow` and raises nothing, so a false answer leaves no Python
    // error pending and the caller can go on to convert the element another way.
    out = PyLong_AsLongLongAndOverflow(item, &overflow);
    return overflow == 0;
}

// An engine list of the values, refused when it nests deeper than the limit.
std::shared_ptr<JavaList> boxed_java_list(List items) {
    // Wrapped as a Value because that is what nesting_of measures; the check comes before the
    // JavaList is made, so a list that is refused never reaches Python.
    Value list(std::move(items));
    check_nesting(nesting_of(list), ErrorKind::IllegalArgument, "java_list");
    return std::make_shared<JavaList>(list.list_ptr());
}

// A list or tuple as an engine list. Numbers of one kind stay unboxed; otherwise the numbers
// read so far are boxed and the rest converted one by one. Converting an element may run Python
// code that changes the list, so each element is held while it is converted and the length is
// read afresh, as Python's own iteration does.
std::shared_ptr<JavaList> java_list_of_sequence(PyObject *sequence) {
    // These macros check nothing, so `sequence` must be a list or tuple. `items` and `size` serve
    // only the numeric attempt, which runs no Python code; the converting loop further down looks
    // up both again, since a list that changes may move its storage.
    PyObject *const *items = PySequence_Fast_ITEMS(sequence);
    const auto size = static_cast<size_t>(PySequence_Fast_GET_SIZE(sequence));
    std::vector<double> doubles;
    std::vector<long long> longs;
    // Ends of one kind make a list of numbers likely; any other list skips the attempt.
    double d = 0;
    long long n = 0;
    size_t read = 0;
    // Both ends must be of the same kind: [1.0, 2] enters neither branch and is boxed from the
    // start, so its 2 stays a long. [1.0, "x", 2.0] enters this one, reads one double and falls
    // through with `read` at 1.
    if (size > 0 && read_double(items[0], d) && read_double(items[size - 1], d)) {
        read = read_numbers(items, size, doubles,
                            [](PyObject *item, double &out) { return read_double(item, out); });
        if (read == size) return std::make_shared<JavaList>(std::move(doubles));
    } else if (size > 0 && read_long(items[0], n) && read_long(items[size - 1], n)) {
        // Small ints, nearly every index, are read in place without a call.
        read = read_numbers(items, size, longs, [](PyObject *item, long long &out) {
            // The exact type test comes first because read_small_int casts without checking.
            // Bools, subclasses and ints of more digits go on to read_long, which decides.
            return (Py_IS_TYPE(item, &PyLong_Type) && read_small_int(item, out)) ||
                   read_long(item, out);
        });
        if (read == size) return std::make_shared<JavaList>(std::move(longs));
    }
    List out;
    out.reserve(size);
    // At most one of the two vectors has elements, since the branches above exclude each other.
    // For [1, 2, "x", 4] the longs 1 and 2 are boxed here and the loop starts at index 2.
    out.insert(out.end(), doubles.begin(), doubles.end());
    out.insert(out.end(), longs.begin(), longs.end());
    // If a conversion shrinks the list the loop ends early, and if it grows the list the new
    // elements are taken too, so `size` is no more than a reservation by now.
    for (auto i = static_cast<Py_ssize_t>(read); i < PySequence_Fast_GET_SIZE(sequence); ++i)
        out.push_back(
            element_value(py::reinterpret_borrow<py::object>(PySequence_Fast_GET_ITEM(sequence, i)),
                          static_cast<size_t>(i)));
    return boxed_java_list(std::move(out));
}

py::object key_object(const Record::Key &key) {
    // A key is a variant, and whichever alternative it holds is cast to its own Python type.
    return std::visit([](const auto &k) -> py::object { return py::cast(k); }, key);
}

py::dict python_dict(const Record &record) {
    py::dict out;
    for (const auto &[key, value] : record.entries()) out[key_object(key)] = from_value(value);
    return out;
}

// An iterator over the elements. pybind11 makes its class at the first one: one made here makes
// the class, so that its wrappers are allocated as every bound class's are.
py::iterator elements(const DoubleArray &a) {
    // The iterator holds positions in the array's own vector, not a copy, so it is valid only
    // while the array lives. The __iter__ binding ensures that with keep_alive<0, 1>, which ties
    // the array to the returned iterator.
    return py::make_iterator(a.values().begin(), a.values().end());
}

void bind_double_array(py::module_ &m) {
    static const DoubleArray none({});
    detail::check_wrapper_allocation(py::type::handle_of(elements(none)));
    EngineClass<DoubleArray, Object, std::shared_ptr<DoubleArray>>(m, "DoubleArray", "DoubleArray")
        .constructor({"A double array of `size` zeros.", {"size"}},
                     [](py::object n) {
                         long long size = to_long(n, "DoubleArray size");
                         // Tested before the cast to size_t, which would turn -1 into an enormous
                         // size.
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
                     // Passing false for from_end makes a[-1] an IndexError, unlike the same index
                     // on a JavaList.
                     return a.values()[element_index(index, a.values().size(), false)];
                 })
        .special({"__setitem__",
                  "Sets the element at `index` to the number `value`.",
                  {"index", "value"}},
                 [](DoubleArray &a, py::object index, py::object value) {
                     // The index is checked before the value, so when both are wrong the error is
                     // about the index.
                     size_t i = element_index(index, a.values().size(), false);
                     if (!is_number(value))
                         throw py::type_error("a double array element must be a number, got " +
                                              type_name(value));
                     double d = PyFloat_AsDouble(value.ptr());
                     // -1.0 is also an ordinary value, hence the second test. The element is
                     // written only after this, so a failed conversion, such as an int too large
                     // for a double, leaves the old number in place.
                     if (d == -1.0 && PyErr_Occurred()) throw py::error_already_set();
                     a.values()[i] = d;
                 })
        .special({"__iter__", "An iterator over the elements."}, elements, py::keep_alive<0, 1>())
        .special({"__repr__", "The array, as text."}, [](const DoubleArray &a) {
            std::string out = "DoubleArray[";
            for (size_t i = 0; i < a.values().size(); ++i)
                out += (i ? ", " : "") + format_double(a.values()[i]);
            return out + "]";
        });
}

void bind_java_list(py::module_ &m) {
    EngineClass<JavaList, std::shared_ptr<JavaList>>(m, "JavaList", "JavaList")
        .special({"__len__", "The number of elements."}, [](const JavaList &l) { return l.size(); })
        .method({"size", "The number of elements."}, [](const JavaList &l) { return l.size(); })
        .special({"__getitem__", "The element at `index`, or a Python list of a slice.", {"index"}},
                 [](const JavaList &l, py::object index) -> py::object {
                     // Slices are sorted out first because element_index would refuse one as not
                     // an integer.
                     if (PySlice_Check(index.ptr())) return python_slice(l, index);
                     return element(l, element_index(index, l.size(), true));
                 })
        .method({"get", "The element at `index`.", {"index"}},
                [](const JavaList &l, py::object index) -> py::object {
                    long long i = to_long(index, "JavaList.get index");
                    // Negative indices do not count from the end here: l[-1] is the last element,
                    // but l.get(-1) fails with NoSuchElement.
                    if (i < 0 || static_cast<size_t>(i) >= l.size()) {
                        fail(ErrorKind::NoSuchElement, "JavaList.get: index ", i,
                             " out of range for size ", l.size());
                    }
                    return element(l, static_cast<size_t>(i));
                })
        .special({"__iter__", "An iterator over the elements."},
                 [](py::object self) -> py::object {
                     // `self` is taken as the Python object because number_iterator is given it
                     // along with a raw pointer into the list's vector, and that pointer is good
                     // only as long as the list exists.
                     const auto &l = self.cast<const JavaList &>();
                     if (const auto *numbers = l.doubles())
                         return number_iterator(self, numbers->data(), numbers->size());
                     if (const auto *numbers = l.longs())
                         return number_iterator(self, numbers->data(), numbers->size());
                     // A boxed list is converted whole before the first element is handed out.
                     return py::iter(python_list(l));
                 })
        .special({"__contains__", "Whether `value` is an element.", {"value"}},
                 [](const JavaList &l, py::object v) { return python_list(l).contains(v); })
        .special({"__eq__", "Whether `other` is a JavaList or list of equal elements.", {"other"}},
                 [](const JavaList &l, py::object other) {
                     // Two JavaLists are compared as engine values, without making Python objects.
                     // A Python list is compared by Python's own rules, and any other type, a
                     // tuple included, is simply unequal.
                     if (const auto *list = bound<JavaList>(other))
                         return l.items() == list->items();
                     return PyList_Check(other.ptr()) && python_list(l).equal(other);
                 })
        .special({"__repr__", "The list, as text."},
                 [](const JavaList &l) { return py::repr(python_list(l)).cast<std::string>(); });
}

void bind_java_map(py::module_ &m) {
    auto lookup = [](const JavaMap &d, py::handle key) -> const Value * {
        // Keys that are neither text nor integer-like are absent without an attempt to convert
        // them. A float is one of these, so 1.0 does not find the entry 1, though it would in a
        // Python dict.
        if (!PyUnicode_Check(key.ptr()) && !PyIndex_Check(key.ptr())) return nullptr;
        try {
            // The pointer leads into the map's record, or is null when the key has no entry;
            // callers convert the value at once and do not keep it.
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
                     // The message is the key's repr, as in a dict's KeyError, so the text 'a' and
                     // an integer key can be told apart.
                     throw py::key_error(py::repr(key).cast<std::string>());
                 })
        .special(
            {"get", "The value of `key`, or `default`."},
            [lookup](const JavaMap &d, py::object key, py::object fallback) -> py::object {
                const Value *v = lookup(d, key);
                // Only a missing entry selects the fallback: the test is on the pointer, so a
                // stored null value is still returned as the entry's value.
                return v ? from_value(*v) : fallback;
            },
            py::arg("key"), py::arg("default") = py::none())
        .method({"containsKey", "Whether `key` has a value.", {"key"}},
                [lookup](const JavaMap &d, py::object key) { return lookup(d, key) != nullptr; })
        .special({"__contains__", "Whether `key` has a value.", {"key"}},
                 [lookup](const JavaMap &d, py::object key) { return lookup(d, key) != nullptr; })
        .special({"keys", "The keys, in order."},
                 [](const JavaMap &d) {
                     // A new list at each call, not a live view such as dict.keys() gives;
                     // changing it does not touch the map.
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
                     // Two JavaMaps compare their records directly. A dict is compared with a
                     // Python copy of this map, where the order of entries plays no part, and
                     // anything else is unequal.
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
    // Bound first because DoubleArray names Object as its base, and pybind11 refuses to register a
    // class whose base it does not know yet.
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
            // Exact types only: a subclass may define its own __iter__, which reading the storage
            // directly would bypass. Subclasses, generators and other iterables take the loop
            // below, whose result is boxed even when it holds nothing but numbers.
            if (PyList_CheckExact(items.ptr()) || PyTuple_CheckExact(items.ptr()))
                return java_list_of_sequence(items.ptr());
            List out;
            // The hint only sizes the reservation; a wrong one does not change the result.
            out.reserve(py::len_hint(items));
            // out.size() is the position of the item being converted, as nothing has been appended
            // for it yet.
            for (py::handle item : items) out.push_back(element_value(item, out.size()));
            return boxed_java_list(std::move(out));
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
            // Measured once, on the finished record; a map that nests too deeply fails here,
            // before any JavaMap exists.
            check_nesting(nesting_of(record), ErrorKind::IllegalArgument, "java_map");
            return std::make_shared<JavaMap>(record.record_ptr());
        });
}

}  // namespace tse::gateway
