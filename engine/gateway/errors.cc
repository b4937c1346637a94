// engine/gateway/errors.cc
#include "errors.h"

#include <new>
#include <string>

#include "tse/core/error.h"
#include "tse/core/thread_locals.h"

namespace py = pybind11;

namespace tse::gateway {

namespace {

// Looked up at the first translation, so that importing the engine imports no Python package,
// and kept: a later translation (of running out of memory, say) then imports nothing.
py::handle exceptions_module() {
    static PyObject *module = nullptr;  // held for the life of the process
    if (module == nullptr)
        module = py::module_::import("tessan_ts_libs.deps.chronel.exceptions").release().ptr();
    return module;
}

void raise_engine_error(ErrorKind kind, const std::string &message) {
    try {
        py::handle exceptions = exceptions_module();
        const char *kind_name = error_kind_name(kind);
        py::object type =
            exceptions.attr(kind == ErrorKind::EndOfStream ? "EndOfStream" : "EngineError");
        py::object error = type(std::string(kind_name) + ": " + message);
        error.attr("kind") = kind_name;
        error.attr("engine_message") = message;
        PyErr_SetObject(type.ptr(), error.ptr());
    } catch (py::error_already_set &e) {
        // Raised while the error was built: a signal handler's (Ctrl-C's) exception goes first.
        e.restore();
    } catch (const std::bad_alloc &) {
        // Not even the error could be built.
        if (PyErr_Occurred() == nullptr) PyErr_NoMemory();
    }
}

void translate(std::exception_ptr pending) {
    if (!pending) return;
    try {
        std::rethrow_exception(pending);
    } catch (const py::error_already_set &) {
        throw;  // a Python exception from a callback goes back unchanged
    } catch (const py::builtin_exception &) {
        throw;  // pybind11's own (TypeError, IndexError, ...) keep their Python type
    } catch (const EngineException &e) {
        raise_engine_error(e.kind(), e.message());
    } catch (const std::bad_alloc &) {
        raise_engine_error(ErrorKind::OutOfMemory, "the engine ran out of memory");
    } catch (const std::exception &e) {
        raise_engine_error(ErrorKind::IllegalState, e.what());
    }
}

}  // namespace

// Local to this module: a process-wide translator would turn other extension modules' C++
// exceptions (std::invalid_argument of the toolkit kernels, say) into EngineError too.
void register_error_translator() { py::register_local_exception_translator(translate); }

void prepare_to_report() {
    claim_thread_locals();
    exceptions_module();
}

void set_python_error(std::exception_ptr pending) {
    try {
        translate(pending);
    } catch (py::error_already_set &e) {
        e.restore();
    } catch (const py::builtin_exception &e) {
        e.set_error();
    }
}

}  // namespace tse::gateway
