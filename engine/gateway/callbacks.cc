// engine/gateway/callbacks.cc
#include "callbacks.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "convert.h"
#include "gil.h"
#include "python_object.h"
#include "python_observation.h"
#include "tse/collections/collection.h"
#include "tse/core/error.h"
#include "tse/transforms/expressions.h"

namespace py = pybind11;

namespace tse::gateway {

namespace {

struct Role {
    const char *name;
    std::size_t arity;  // for functions
};

// Checks the adapter's role against the accepted ones and keeps a reference to it.
class Adapter {
  public:
    Adapter(py::handle adapter, const std::vector<Role> &accepted, const std::string &what)
        : object_(std::make_shared<PythonObject>(adapter)) {
        const std::string role = role_of(adapter);
        auto found = std::find_if(accepted.begin(), accepted.end(),
                                  [&](const Role &r) { return role == r.name; });
        if (found == accepted.end()) {
            std::string names;
            for (const Role &r : accepted)
                names += (names.empty() ? "" : " or ") + std::string(r.name);
            fail(ErrorKind::IllegalArgument, what, " must be an adapter of role ", names, ", got ",
                 type_name(adapter), role.empty() ? "" : " of role " + role);
        }
        role_ = *found;
    }

    // With the GIL held.
    py::object object() const { return object_->object(); }
    const Role &role() const { return role_; }
    // Whether the adapter's class sets `__engine_direct__`; with the GIL held.
    bool direct() const {
        return py::getattr(py::type::handle_of(object()), "__engine_direct__", py::bool_(false))
            .cast<bool>();
    }

  private:
    std::shared_ptr<PythonObject> object_;
    Role role_{};
};

// The parts of a direct adapter that the gateway calls itself (see utils): the user's
// callable, and `_answer` for the results it does not take as they are.
class Direct {
  public:
    // With the GIL held; empty for an adapter that is not direct.
    Direct(const Adapter &adapter, const char *callable) {
        if (!adapter.direct()) return;
        py::object object = adapter.object();
        call_ = std::make_shared<PythonObject>(object.attr(callable));
        py::object answer = py::getattr(object, "_answer", py::none());
        if (!answer.is_none()) answer_ = std::make_shared<PythonObject>(answer);
    }
    explicit operator bool() const { return call_ != nullptr; }
    // With the GIL held.
    PyObject *call() const { return call_->object().ptr(); }
    py::object answered(py::object result) const {
        return answer_ ? answer_->object()(result) : result;
    }

  private:
    std::shared_ptr<PythonObject> call_, answer_;
};

// Values that cross to Python and back as the same objects: None, bool, int, float, text.
bool plain(const Value &v) {
    switch (v.kind()) {
        case ValueKind::Null:
        case ValueKind::Bool:
        case ValueKind::Long:
        case ValueKind::Double:
        case ValueKind::Str:
            return true;
        default:
            return false;
    }
}

bool plain(PyObject *p) {
    return p == Py_None || PyLong_Check(p) || PyFloat_Check(p) || PyUnicode_Check(p);
}

bool all_plain(const List &values) {
    return std::all_of(values.begin(), values.end(), [](const Value &v) { return plain(v); });
}

py::object called(PyObject *f, const List &arguments) {
    PyObject *args[3];
    py::object held[3];
    TSE_CHECK(arguments.size() <= 3, "a direct callback takes at most 3 arguments");
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        held[i] = from_value(arguments[i]);
        args[i] = held[i].ptr();
    }
    PyObject *result = PyObject_Vectorcall(f, args, arguments.size(), nullptr);
    if (result == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(result);
}

// Calls `f` on doubles one after another, with the GIL held. The argument's float is refilled
// while no call has kept it (nothing else refers to it then, so nobody sees the change) instead
// of being made anew for each value.
class DoubleCalls {
  public:
    explicit DoubleCalls(PyObject *f) : f_(f) {}
    ~DoubleCalls() { Py_XDECREF(argument_); }
    DoubleCalls(const DoubleCalls &) = delete;
    DoubleCalls &operator=(const DoubleCalls &) = delete;

    py::object operator()(double value) {
        if (argument_ != nullptr && Py_REFCNT(argument_) == 1) {
            reinterpret_cast<PyFloatObject *>(argument_)->ob_fval = value;
        } else {
            Py_XDECREF(argument_);
            argument_ = PyFloat_FromDouble(value);
            if (argument_ == nullptr) throw py::error_already_set();
        }
        PyObject *result = PyObject_Vectorcall(f_, &argument_, 1, nullptr);
        if (result == nullptr) throw py::error_already_set();
        return py::reinterpret_steal<py::object>(result);
    }

  private:
    PyObject *f_;
    PyObject *argument_ = nullptr;
};

bool truth(const py::object &result) {
    if (result.ptr() == Py_True) return true;
    if (result.ptr() == Py_False) return false;
    const int truth = PyObject_IsTrue(result.ptr());
    if (truth < 0) throw py::error_already_set();
    return truth == 1;
}

// Whether `o` can be iterated: its type has `__iter__`, or is a sequence.
bool iterable(py::handle o) {
    return Py_TYPE(o.ptr())->tp_iter != nullptr || PySequence_Check(o.ptr()) == 1;
}

List values_of(py::handle iterable) {
    List out;
    for (py::handle item : py::iter(iterable)) out.push_back(to_value(item));
    return out;
}

// The text of `value` for a report: its str() (or, with `as_repr`, its repr()) as UTF-8, else
// its ascii() form, else nothing; with the GIL held. A Ctrl-C that comes meanwhile is raised,
// not lost.
std::string report_text(py::handle value, bool as_repr = false) {
    PyObject *(*const renderings[])(PyObject *) = {as_repr ? PyObject_Repr : PyObject_Str,
                                                   PyObject_ASCII};
    for (const auto render : renderings) {
        PyObject *text = render(value.ptr());
        Py_ssize_t size = 0;
        const char *bytes = text != nullptr ? PyUnicode_AsUTF8AndSize(text, &size) : nullptr;
        std::string out =
            bytes != nullptr ? std::string(bytes, static_cast<std::size_t>(size)) : "";
        Py_XDECREF(text);
        if (bytes != nullptr) return out;
        if (PyErr_ExceptionMatches(PyExc_KeyboardInterrupt)) throw py::error_already_set();
        PyErr_Clear();
    }
    return "";
}

// The name of the type of `value`, for a report.
std::string type_text(py::handle value) {
    return report_text(py::type::handle_of(value).attr("__name__"));
}

// `text` cut short (never inside a character): enough to tell what it is.
std::string cut_short(std::string text) {
    constexpr std::size_t kLongest = 80;
    if (text.size() <= kLongest) return text;
    std::size_t cut = kLongest;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text.resize(cut);
    return text + "...";
}

// "ValueError: no tick", or the type's name alone when the error says nothing; what it says
// is cut short, as an answer is.
std::string raised_text(const py::error_already_set &e) {
    const std::string said = cut_short(report_text(e.value()));
    return type_text(e.value()) + (said.empty() ? "" : ": " + said);
}

// The text of `value` for a message, cut short. A value that cannot give one is named by its
// type.
std::string shown(py::handle value, bool as_repr) {
    std::string text = report_text(value, as_repr);
    if (text.empty()) return "a " + type_text(value) + " that has no text";
    return cut_short(std::move(text));
}

// An answer the engine cannot hold, for a report: an int by its digits while they are few,
// else by its size; anything else by its text, cut short.
std::string answer_text(py::handle answer) {
    constexpr long long kSpelledBits = 128;
    if (PyLong_Check(answer.ptr())) {
        // int's own, which a subclass cannot change.
        const py::handle int_type(reinterpret_cast<PyObject *>(&PyLong_Type));
        const auto bits = int_type.attr("bit_length")(answer).cast<long long>();
        if (bits > kSpelledBits) return "an int of " + std::to_string(bits) + " bits";
    }
    return shown(answer, false);
}

class PythonFunction final : public Function {
  public:
    explicit PythonFunction(Adapter adapter)
        : adapter_(std::move(adapter)), direct_(adapter_, "_func") {}
    Value operator()(const List &arguments) override {
        std::vector<Value> out;
        call_each({arguments}, out);
        return std::move(out.front());
    }
    void call_each(const std::vector<List> &arguments, std::vector<Value> &out) override {
        run(arguments, out, nullptr);
    }
    // The failures noted are the errors the function raises, other than KeyboardInterrupt,
    // SystemExit and MemoryError (which end the call as they would end any other: running out
    // of memory says nothing of the message), and the answers outside the engine's values (an
    // int beyond 64 bits, say).
    void call_each_noting(const std::vector<List> &arguments, std::vector<Value> &out,
                          std::vector<CallFailure> &failures) override {
        run(arguments, out, &failures);
    }
    std::optional<Value> call_each_double(const double *values, std::size_t n,
                                          std::vector<double> &out) override {
        TSE_CHECK(adapter_.role().arity == 1, "a ", adapter_.role().name, " callback takes ",
                  adapter_.role().arity, " arguments, not 1");
        GilHeld gil;
        py::object adapter = adapter_.object();
        DoubleCalls call(direct_ ? direct_.call() : adapter.ptr());
        for (std::size_t i = 0; i < n; ++i) {
            py::object result = call(values[i]);
            if (PyFloat_CheckExact(result.ptr())) {
                out.push_back(PyFloat_AS_DOUBLE(result.ptr()));
                continue;
            }
            // What the adapter's own call would have answered.
            const bool as_is = !direct_ || plain(result.ptr());
            return to_value(as_is ? result : direct_.answered(result));
        }
        return std::nullopt;
    }

  private:
    // With `failures`, the calls that fail as call_each_noting says are noted there.
    void run(const std::vector<List> &arguments, std::vector<Value> &out,
             std::vector<CallFailure> *failures) {
        if (arguments.empty()) return;
        for (const List &a : arguments)
            TSE_CHECK(a.size() == adapter_.role().arity, "a ", adapter_.role().name,
                      " callback takes ", adapter_.role().arity, " arguments, not ", a.size());
        GilHeld gil;
        py::object f = adapter_.object();
        for (std::size_t k = 0; k < arguments.size(); ++k) {
            if (failures == nullptr) {
                out.push_back(to_value(answer(f, arguments[k])));
                continue;
            }
            py::object answered;
            try {
                answered = answer(f, arguments[k]);
                out.push_back(to_value(answered));
                continue;
            } catch (const py::error_already_set &e) {
                if (e.matches(PyExc_KeyboardInterrupt) || e.matches(PyExc_SystemExit) ||
                    e.matches(PyExc_MemoryError))
                    throw;
                // Raised by the function, or by the reading of its answer.
                failures->push_back(answered ? CallFailure{k, false, answer_text(answered)}
                                             : CallFailure{k, true, raised_text(e)});
            } catch (const EngineException &) {
                if (!answered) throw;  // a fault of the engine's, before the call
                failures->push_back({k, false, answer_text(answered)});
            }
            out.emplace_back();
        }
    }
    // The call's answer in Python, with the GIL held: what the adapter's own call would have
    // answered.
    py::object answer(const py::object &f, const List &a) const {
        if (direct_ && all_plain(a)) {
            py::object result = called(direct_.call(), a);
            return plain(result.ptr()) ? result : direct_.answered(result);
        }
        py::tuple args(a.size());
        for (std::size_t i = 0; i < a.size(); ++i) args[i] = from_value(a[i]);
        return f(*args);
    }

    Adapter adapter_;
    Direct direct_;
};

class PythonLineParser final : public LineParser {
  public:
    explicit PythonLineParser(Adapter adapter)
        : adapter_(std::move(adapter)), direct_(adapter_, "_func") {
        if (!direct_) return;
        py::object type = py::getattr(adapter_.object(), "_observation_type", py::none());
        if (!type.is_none()) {
            TSE_CHECK(PyType_Check(type.ptr()) &&
                          observation_fields_type(reinterpret_cast<PyTypeObject *>(type.ptr())),
                      "a parser's observation type must store its fields as ObservationFields");
            observation_type_ = std::make_shared<PythonObject>(type);
        }
    }
    void parse_lines(const std::vector<std::string_view> &lines, ParsedLines &out) override {
        GilHeld gil;
        py::object adapter = adapter_.object();
        PyObject *f = direct_ ? direct_.call() : adapter.ptr();
        py::object type = observation_type_ ? observation_type_->object() : py::none();
        Reading reading{out, observation_type_ ? type.ptr() : nullptr, nullptr};
        for (std::string_view line : lines) {
            py::object text = line_text(line);
            PyObject *result = PyObject_CallOneArg(f, text.ptr());
            if (result == nullptr) throw py::error_already_set();
            answer(py::reinterpret_steal<py::object>(result), reading);
        }
    }

  private:
    // The line as a Python text; ASCII, the usual case, is copied in without decoding.
    static py::object line_text(std::string_view line) {
        if (!ascii(line)) return py::str(line.data(), line.size());
        PyObject *text = PyUnicode_New(static_cast<Py_ssize_t>(line.size()), 127);
        if (text == nullptr) throw py::error_already_set();
        std::memcpy(PyUnicode_1BYTE_DATA(text), line.data(), line.size());
        return py::reinterpret_steal<py::object>(text);
    }

    static bool ascii(std::string_view s) {
        constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
        std::size_t i = 0;
        std::uint64_t seen = 0;
        for (; i + 8 <= s.size(); i += 8) {
            std::uint64_t word;
            std::memcpy(&word, s.data() + i, 8);
            seen |= word;
        }
        for (; i < s.size(); ++i) seen |= static_cast<unsigned char>(s[i]);
        return (seen & kHigh) == 0;
    }

    struct Reading {
        ParsedLines &out;
        PyObject *observation_type;  // the exact class of the observations read directly
        // The key of the answer before, while it was keyed with an integer or a text key.
        PyObject *previous;
    };

    void answer(const py::object &result, Reading &reading) const {
        PyObject *key_before = reading.previous;
        reading.previous = nullptr;
        if (!direct_) return reading.out.other(to_value(result));
        if (result.is_none()) return reading.out.other(Value());
        if (reading.observation_type && keyed_observation(result.ptr(), key_before, reading))
            return;
        // What the adapter's own call would have answered.
        reading.out.other(to_value(direct_.answered(result)));
    }

    // Gives the user's (key, Observation) with a plain key, an int tick and a plain value,
    // read from the objects themselves; false for any other answer, which the adapter
    // converts. The key is left out when it is `key_before`.
    bool keyed_observation(PyObject *r, PyObject *key_before, Reading &reading) const {
        if (!(PyTuple_CheckExact(r) || PyList_CheckExact(r)) || PySequence_Fast_GET_SIZE(r) != 2)
            return false;
        PyObject *key = PySequence_Fast_GET_ITEM(r, 0);
        PyObject *observation = PySequence_Fast_GET_ITEM(r, 1);
        if (Py_TYPE(observation) != reinterpret_cast<PyTypeObject *>(reading.observation_type) ||
            !plain(key))
            return false;
        const auto &fields = *reinterpret_cast<ObservationFields *>(observation);
        long long tick = 0;
        const bool double_value = PyFloat_CheckExact(fields.value) && plain_tick(fields, tick);
        std::optional<std::pair<long long, Value>> parts;
        if (!double_value && !(parts = plain_parts(fields))) return false;
        const Value *given = key == key_before ? nullptr : &key_value(key);
        if (double_value) {
            reading.out.keyed_double(given, tick, PyFloat_AS_DOUBLE(fields.value));
        } else {
            reading.out.keyed(given, parts->first, std::move(parts->second));
        }
        const ValueKind kind = last_key_value_.kind();
        if (kind == ValueKind::Long || kind == ValueKind::Str) reading.previous = key;
        return true;
    }

    // Lines mostly give the same key object, whose conversion is kept (keys are immutable).
    const Value &key_value(PyObject *key) const {
        if (key != last_key_ptr_) {
            last_key_value_ = to_value(key);
            last_key_ = std::make_shared<PythonObject>(key);
            last_key_ptr_ = key;
        }
        return last_key_value_;
    }

    Adapter adapter_;
    Direct direct_;
    std::shared_ptr<PythonObject> observation_type_;
    // Touched with the GIL held only; `last_key_` keeps `last_key_ptr_` alive.
    mutable std::shared_ptr<PythonObject> last_key_;
    mutable PyObject *last_key_ptr_ = nullptr;
    mutable Value last_key_value_;
};

class PythonPredicate final : public Predicate {
  public:
    explicit PythonPredicate(Adapter adapter)
        : adapter_(std::move(adapter)), direct_(adapter_, "_func") {}
    bool operator()(const Value &value) override {
        std::vector<char> out;
        test_each({value}, out);
        return out.front() == 1;
    }
    void test_each(const std::vector<Value> &values, std::vector<char> &out) override {
        if (values.empty()) return;
        GilHeld gil;
        py::object f = adapter_.object();
        for (const Value &v : values) {
            py::object result =
                direct_ && plain(v) ? called(direct_.call(), List{v}) : f(from_value(v));
            out.push_back(truth(result) ? 1 : 0);
        }
    }
    void test_doubles(const double *values, std::size_t n, std::vector<char> &out) override {
        if (n == 0) return;
        GilHeld gil;
        py::object adapter = adapter_.object();
        DoubleCalls call(direct_ ? direct_.call() : adapter.ptr());
        for (std::size_t i = 0; i < n; ++i) out.push_back(truth(call(values[i])) ? 1 : 0);
    }

  private:
    Adapter adapter_;
    Direct direct_;
};

class PythonFlatFunction final : public FlatFunction {
  public:
    explicit PythonFlatFunction(Adapter adapter) : adapter_(std::move(adapter)) {}
    List operator()(const Value &value) override {
        GilHeld gil;
        py::object result = adapter_.object()(from_value(value));
        return result.is_none() ? List{} : values_of(result);
    }

  private:
    Adapter adapter_;
};

class PythonReader final : public Reader {
  public:
    explicit PythonReader(Adapter adapter) : adapter_(std::move(adapter)) {}
    List read() override {
        GilHeld gil;
        py::object reader = adapter_.object();
        py::object observations = reader.attr("read")();
        if (!iterable(observations)) {
            fail(ErrorKind::IllegalArgument, "TimeSeries.reader: read() of ", shown(reader, true),
                 " returned ", shown(observations, true), ", not an iterable of observations");
        }
        return values_of(observations);
    }

  private:
    Adapter adapter_;
};

class PythonPullReader final : public PullReader {
  public:
    // An adapter whose class sets `__engine_parsed__` hands out parsed values from `poll`.
    explicit PythonPullReader(Adapter adapter)
        : parsed_(py::getattr(py::type::handle_of(adapter.object()), "__engine_parsed__",
                              py::bool_(false))
                      .cast<bool>()),
          adapter_(std::move(adapter)),
          direct_(adapter_, "_reader") {}
    std::optional<List> poll() override {
        GilHeld gil;
        if (direct_) return direct_poll();
        py::object batch = adapter_.object().attr("poll")();
        if (batch.is_none()) return std::nullopt;
        return values_of(batch);
    }
    Value parse(const Value &element) override {
        GilHeld gil;
        return to_value(adapter_.object().attr("parse")(from_value(element)));
    }
    void parse_each(const List &elements, List &out) override {
        if (parsed_) {
            out.insert(out.end(), elements.begin(), elements.end());
            return;
        }
        GilHeld gil;
        py::object parse = adapter_.object().attr("parse");
        for (const Value &e : elements) out.push_back(to_value(parse(from_value(e))));
    }

  private:
    // The adapter's `poll` without its loop: the reader's elements, parsed and in engine form.
    std::optional<List> direct_poll() {
        py::object reader = py::reinterpret_borrow<py::object>(direct_.call());
        py::object batch = reader.attr("poll")();
        if (batch.is_none()) return std::nullopt;
        py::object parse = reader.attr("parse");
        List out;
        for (py::handle element : py::iter(batch)) {
            PyObject *parsed = PyObject_CallOneArg(parse.ptr(), element.ptr());
            if (parsed == nullptr) throw py::error_already_set();
            auto x = py::reinterpret_steal<py::object>(parsed);
            const bool as_is = plain(x.ptr()) || is_engine_object(x);
            out.push_back(to_value(as_is ? x : direct_.answered(x)));
        }
        return out;
    }

    bool parsed_;
    Adapter adapter_;
    Direct direct_;
};

class PythonPushReader final : public PushReader {
  public:
    explicit PythonPushReader(Adapter adapter) : adapter_(std::move(adapter)) {}
    void start(std::shared_ptr<Emitter> emitter) override {
        GilHeld gil;
        adapter_.object().attr("start")(py::cast(std::move(emitter)));
    }

  private:
    Adapter adapter_;
};

class PythonSink final : public Sink {
  public:
    explicit PythonSink(Adapter adapter) : adapter_(std::move(adapter)) {}
    void dump(const Value &batch) override {
        GilHeld gil;
        adapter_.object().attr("dump")(from_value(batch));
    }

  private:
    Adapter adapter_;
};

}  // namespace

std::string role_of(py::handle value) {
    py::object role = py::getattr(py::type::handle_of(value), "__engine_role__", py::none());
    return PyUnicode_Check(role.ptr()) ? role.cast<std::string>() : std::string();
}

std::shared_ptr<Function> to_function(py::handle adapter, std::initializer_list<const char *> roles,
                                      const std::string &what) {
    static const std::vector<Role> functions = {
        {"unary_map", 1}, {"ts_function", 1}, {"binary_map", 2}, {"interpolator", 3}};
    std::vector<Role> accepted;
    for (const char *name : roles) {
        auto found = std::find_if(functions.begin(), functions.end(),
                                  [&](const Role &r) { return std::string(r.name) == name; });
        TSE_CHECK(found != functions.end(), "no function role ", name);
        accepted.push_back(*found);
    }
    return std::make_shared<PythonFunction>(Adapter(adapter, accepted, what));
}

std::shared_ptr<Function> to_unary_map(py::handle adapter, const std::string &what) {
    using transforms::Expression;
    if (bound<Expression>(adapter))
        return std::make_shared<transforms::ExpressionMap>(adapter.cast<Expression::Ptr>());
    if (role_of(adapter) == "unary_map") {
        py::object carried = py::getattr(adapter, "__engine_expression__", py::none());
        if (bound<Expression>(carried))
            return std::make_shared<transforms::ExpressionMap>(carried.cast<Expression::Ptr>());
    }
    return to_function(adapter, {"unary_map"}, what);
}

std::shared_ptr<Predicate> to_predicate(py::handle adapter, const std::string &what) {
    if (bound<transforms::Filter>(adapter))
        return adapter.cast<std::shared_ptr<transforms::Filter>>();
    if (role_of(adapter) == "filter") {
        py::object carried = py::getattr(adapter, "__engine_expression__", py::none());
        if (bound<transforms::Expression>(carried))
            return std::make_shared<transforms::Filter>(
                carried.cast<transforms::Expression::Ptr>());
    }
    return std::make_shared<PythonPredicate>(Adapter(adapter, {{"filter", 1}}, what));
}

std::shared_ptr<LineParser> to_line_parser(py::handle adapter, const std::string &what) {
    return std::make_shared<PythonLineParser>(Adapter(adapter, {{"line_parser", 1}}, what));
}

std::shared_ptr<FlatFunction> to_flat_function(py::handle adapter, const std::string &what) {
    return std::make_shared<PythonFlatFunction>(Adapter(adapter, {{"flat_map", 1}}, what));
}

std::shared_ptr<Reader> to_reader(py::handle adapter, const std::string &what) {
    return std::make_shared<PythonReader>(Adapter(adapter, {{"series_reader", 0}}, what));
}

std::shared_ptr<PullReader> to_pull_reader(py::handle adapter, const std::string &what) {
    return std::make_shared<PythonPullReader>(
        Adapter(adapter, {{"pull_reader", 0}, {"pull_keyed_reader", 0}}, what));
}

std::shared_ptr<PushReader> to_push_reader(py::handle adapter, const std::string &what) {
    return std::make_shared<PythonPushReader>(Adapter(adapter, {{"push_keyed_reader", 0}}, what));
}

std::shared_ptr<Sink> to_sink(py::handle adapter, const std::string &what) {
    return std::make_shared<PythonSink>(Adapter(adapter, {{"sink", 1}, {"multi_sink", 1}}, what));
}

}  // namespace tse::gateway
