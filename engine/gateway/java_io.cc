// engine/gateway/java_io.cc
#include "java_io.h"

#include <pybind11/pybind11.h>

#include <iterator>

#include "binding.h"
#include "bindings.h"
#include "convert.h"
#include "long_call.h"
#include "tse/core/error.h"

namespace py = pybind11;

namespace tse::gateway {

// Provides file streams for engine code and binds them to Python under Java class names. A
// constructor opens its file at once and throws an IO error if it cannot; after that a mutex in
// each stream serialises reading, writing, flushing and closing, so threads may share one. Python
// is given only construction, flush and close here, while read_to_end and write are for C++
// callers.
FileInputStream::FileInputStream(const std::string &path)
    : path_(path), in_(path, std::ios::binary) {
    if (!in_) fail(ErrorKind::IO, "FileInputStream: cannot open '", path, "'");
}

// Starts where the previous read stopped, so a second call normally gives an empty text, as an
// empty file does.
std::string FileInputStream::read_to_end() {
    std::lock_guard lock(mutex_);
    if (!in_.is_open()) fail(ErrorKind::IO, "FileInputStream: '", path_, "' is closed");
    std::string text{std::istreambuf_iterator<char>(in_), std::istreambuf_iterator<char>()};
    if (in_.bad()) fail(ErrorKind::IO, "FileInputStream: cannot read '", path_, "'");
    return text;
}

void FileInputStream::close() {
    std::lock_guard lock(mutex_);
    // Closing again only sets the stream's fail bit, which read_to_end does not consult.
    in_.close();
}

// Truncation happens on opening, so earlier content is lost even if nothing is written.
FileOutputStream::FileOutputStream(const std::string &path)
    : path_(path), out_(path, std::ios::binary | std::ios::trunc) {
    if (!out_) fail(ErrorKind::IO, "FileOutputStream: cannot open '", path, "' for writing");
}

FileOutputStream::~FileOutputStream() = default;  // the ofstream flushes and closes

void FileOutputStream::write(const std::string &text) {
    std::lock_guard lock(mutex_);
    if (!out_.is_open()) fail(ErrorKind::IO, "FileOutputStream: '", path_, "' is closed");
    // The text may stay in the stream's buffer, so a full disk can show up only at flush or close.
    // After a failure the stream's error state is never cleared, and later writes throw too.
    out_ << text;
    if (!out_) fail(ErrorKind::IO, "FileOutputStream: cannot write '", path_, "'");
}

void FileOutputStream::flush() {
    std::lock_guard lock(mutex_);
    // A closed stream is passed over silently, whereas write refuses it.
    if (out_.is_open() && !out_.flush())
        fail(ErrorKind::IO, "FileOutputStream: cannot write '", path_, "'");
}

void FileOutputStream::close() {
    std::lock_guard lock(mutex_);
    // Makes a repeated close harmless.
    if (!out_.is_open()) return;
    out_.close();
    // Closing writes out the buffer, so this is the last chance to report text that did not reach
    // the file.
    if (out_.fail()) fail(ErrorKind::IO, "FileOutputStream: cannot write '", path_, "'");
}

void bind_java_io(py::module_ &m) {
    EngineClass<FileInputStream, Object, std::shared_ptr<FileInputStream>>(m, "FileInputStream",
                                                                           "FileInputStream")
        .constructor({"An input stream reading the file at `path`.", {"path"}},
                     [](py::object path) {
                         const std::string p = to_text(path, "FileInputStream path");
                         // Comes after to_text, which reads a Python object and needs the GIL;
                         // opening the file needs only the copied path.
                         LongCall call;
                         return std::make_shared<FileInputStream>(p);
                     })
        .method({"close", "Closes the stream."}, &FileInputStream::close)
        .registered_as_java("java.io.FileInputStream");

    EngineClass<FileOutputStream, Object, std::shared_ptr<FileOutputStream>>(m, "FileOutputStream",
                                                                             "FileOutputStream")
        .constructor({"An output stream writing the file at `path`.", {"path"}},
                     [](py::object path) {
                         const std::string p = to_text(path, "FileOutputStream path");
                         LongCall call;
                         return std::make_shared<FileOutputStream>(p);
                     })
        .method({"flush", "Writes what the stream holds to the file."}, &FileOutputStream::flush)
        .method({"close", "Writes what the stream holds and closes it."}, &FileOutputStream::close)
        .registered_as_java("java.io.FileOutputStream");
}

}  // namespace tse::gateway
