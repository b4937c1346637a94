// engine/gateway/callbacks.cc
#include "callbacks.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "convert.h"
#include "python_object.h"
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

  private:
    std::shared_ptr<PythonObject> object_;
    Role role_{};
};

List values_of(py::handle iterable) {
    List out;
    for (py::handle item : py::iter(iterable)) out.push_back(to_value(item));
    return out;
}

class PythonFunction final : public Function {
  public:
    explicit PythonFunction(Adapter adapter) : adapter_(std::move(adapter)) {}
    Value operator()(const List &arguments) override {
        TSE_CHECK(arguments.size() == adapter_.role().arity, "a ", adapter_.role().name,
                  " callback takes ", adapter_.role().arity, " arguments, not ", arguments.size());
        py::gil_scoped_acquire gil;
        py::tuple args(arguments.size());
        for (std::size_t i = 0; i < arguments.size(); ++i) args[i] = from_value(arguments[i]);
        return to_value(adapter_.object()(*args));
    }
    void call_each(const std::vector<List> &arguments, std::vector<Value> &out) override {
        for (const List &a : arguments)
            TSE_CHECK(a.size() == adapter_.role().arity, "a ", adapter_.role().name,
                      " callback takes ", adapter_.role().arity, " arguments, not ", a.size());
        py::gil_scoped_acquire gil;
        py::object f = adapter_.object();
        for (const List &a : arguments) {
            py::tuple args(a.size());
            for (std::size_t i = 0; i < a.size(); ++i) args[i] = from_value(a[i]);
            out.push_back(to_value(f(*args)));
        }
    }

  private:
    Adapter adapter_;
};

class PythonPredicate final : public Predicate {
  public:
    explicit PythonPredicate(Adapter adapter) : adapter_(std::move(adapter)) {}
    bool operator()(const Value &value) override {
        py::gil_scoped_acquire gil;
        py::object result = adapter_.object()(from_value(value));
        const int truth = PyObject_IsTrue(result.ptr());
        if (truth < 0) throw py::error_already_set();
        return truth == 1;
    }
    void test_each(const std::vector<Value> &values, std::vector<char> &out) override {
        py::gil_scoped_acquire gil;
        py::object f = adapter_.object();
        for (const Value &v : values) {
            py::object result = f(from_value(v));
            const int truth = PyObject_IsTrue(result.ptr());
            if (truth < 0) throw py::error_already_set();
            out.push_back(truth == 1 ? 1 : 0);
        }
    }

  private:
    Adapter adapter_;
};

class PythonFlatFunction final : public FlatFunction {
  public:
    explicit PythonFlatFunction(Adapter adapter) : adapter_(std::move(adapter)) {}
    List operator()(const Value &value) override {
        py::gil_scoped_acquire gil;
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
        py::gil_scoped_acquire gil;
        return values_of(adapter_.object().attr("read")());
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
          adapter_(std::move(adapter)) {}
    std::optional<List> poll() override {
        py::gil_scoped_acquire gil;
        py::object batch = adapter_.object().attr("poll")();
        if (batch.is_none()) return std::nullopt;
        return values_of(batch);
    }
    Value parse(const Value &element) override {
        py::gil_scoped_acquire gil;
        return to_value(adapter_.object().attr("parse")(from_value(element)));
    }
    void parse_each(const List &elements, List &out) override {
        if (parsed_) {
            out.insert(out.end(), elements.begin(), elements.end());
            return;
        }
        py::gil_scoped_acquire gil;
        py::object parse = adapter_.object().attr("parse");
        for (const Value &e : elements) out.push_back(to_value(parse(from_value(e))));
    }

  private:
    bool parsed_;
    Adapter adapter_;
};

class PythonPushReader final : public PushReader {
  public:
    explicit PythonPushReader(Adapter adapter) : adapter_(std::move(adapter)) {}
    void start(std::shared_ptr<Emitter> emitter) override {
        py::gil_scoped_acquire gil;
        adapter_.object().attr("start")(py::cast(std::move(emitter)));
    }

  private:
    Adapter adapter_;
};

class PythonSink final : public Sink {
  public:
    explicit PythonSink(Adapter adapter) : adapter_(std::move(adapter)) {}
    void dump(const Value &batch) override {
        py::gil_scoped_acquire gil;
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
    static const std::vector<Role> functions = {{"unary_map", 1},
                                                {"ts_function", 1},
                                                {"line_parser", 1},
                                                {"binary_map", 2},
                                                {"interpolator", 3}};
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
    if (py::isinstance<Expression>(adapter))
        return std::make_shared<transforms::ExpressionMap>(adapter.cast<Expression::Ptr>());
    if (role_of(adapter) == "unary_map") {
        py::object carried = py::getattr(adapter, "__engine_expression__", py::none());
        if (py::isinstance<Expression>(carried))
            return std::make_shared<transforms::ExpressionMap>(carried.cast<Expression::Ptr>());
    }
    return to_function(adapter, {"unary_map"}, what);
}

std::shared_ptr<Predicate> to_predicate(py::handle adapter, const std::string &what) {
    if (py::isinstance<transforms::Filter>(adapter))
        return adapter.cast<std::shared_ptr<transforms::Filter>>();
    if (role_of(adapter) == "filter") {
        py::object carried = py::getattr(adapter, "__engine_expression__", py::none());
        if (py::isinstance<transforms::Expression>(carried))
            return std::make_shared<transforms::Filter>(
                carried.cast<transforms::Expression::Ptr>());
    }
    return std::make_shared<PythonPredicate>(Adapter(adapter, {{"filter", 1}}, what));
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
