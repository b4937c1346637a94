// engine/gateway/bind_files.cc
// The java.io file streams that model loaders and savers are handed.
#include <pybind11/pybind11.h>

#include <memory>

#include "binding.h"
#include "bindings.h"
#include "convert.h"
#include "long_call.h"
#include "tse/core/file_stream.h"

namespace py = pybind11;

namespace tse::gateway {

// Binds the input and output stream classes. Both are held by shared_ptr, so a stream passed on to
// a loader or saver can outlive the Python variable that opened it.
void bind_files(py::module_ &m) {
    EngineClass<FileInput, Object, std::shared_ptr<FileInput>> input(m, "FileInputStream",
                                                                     "FileInputStream");
    input
        .constructor([](py::object path) {
            // The path becomes a C++ string while the GIL is still held. Only then does LongCall
            // let the GIL go, so that opening a file on a slow disk does not stall other Python
            // threads.
            auto p = to_text(path, "FileInputStream path");
            LongCall call;
            return std::make_shared<FileInput>(p);
        })
        .method("close", &FileInput::close)
        .special("__repr__", [](const FileInput &f) { return "FileInputStream('" + f.path() + "')"; });
    registry().add("java.io.FileInputStream", input.cls());

    EngineClass<FileOutput, Object, std::shared_ptr<FileOutput>> output(m, "FileOutputStream",
                                                                        "FileOutputStream");
    output
        .constructor([](py::object path) {
            // Same order as for the input stream: the Python object is read first, the file is
            // opened without the GIL after.
            auto p = to_text(path, "FileOutputStream path");
            LongCall call;
            return std::make_shared<FileOutput>(p);
        })
        .method("flush", &FileOutput::flush)
        .method("close", &FileOutput::close)
        .special("__repr__",
                 [](const FileOutput &f) { return "FileOutputStream('" + f.path() + "')"; });
    registry().add("java.io.FileOutputStream", output.cls());
}

}  // namespace tse::gateway
