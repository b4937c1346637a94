// engine/src/core/file_stream.cc
#include "tse/core/file_stream.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "tse/core/error.h"

namespace tse {

namespace {

// Reads and writes files through C stdio and turns failures into exceptions that name the path.
// Both classes guard their FILE pointer with a mutex, and close() sets it to null, which is how
// later calls know the stream is closed.
std::FILE *open(const std::string &path, const char *mode, const char *doing) {
    if (path.find('\0') != std::string::npos)
        fail(ErrorKind::IllegalArgument, "file path '", path.substr(0, path.find('\0')),
             "\\0...' contains a NUL character");
    struct stat info {};
    // On Linux fopen can open a directory for reading and only the read fails, so it is caught
    // here. A failed stat is passed over, as a file about to be written need not exist yet.
    if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        fail(ErrorKind::IO, "cannot ", doing, " '", path, "': it is a directory");
    std::FILE *f = std::fopen(path.c_str(), mode);
    if (!f) fail(ErrorKind::IO, "cannot ", doing, " '", path, "': ", std::strerror(errno));
    return f;
}

}  // namespace

FileInput::FileInput(const std::string &path) : path_(path), file_(open(path, "rb", "read")) {}

FileInput::~FileInput() { close(); }

// Reads from the current position, so a second call goes on where the first one ended.
std::string FileInput::read_to_end() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!file_) fail(ErrorKind::IO, "cannot read '", path_, "': the stream is closed");
    std::string out;
    char buffer[1 << 16];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0) out.append(buffer, n);
    if (std::ferror(file_)) fail(ErrorKind::IO, "cannot read '", path_, "'");
    return out;
}

void FileInput::close() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

FileOutput::FileOutput(const std::string &path) : path_(path), file_(open(path, "wb", "write")) {}

FileOutput::~FileOutput() {
    // An exception leaving a destructor would end the program. A caller who must know that the
    // data was written calls close() itself first.
    try {
        close();
    } catch (...) {
    }
}

void FileOutput::write(std::string_view text) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!file_) fail(ErrorKind::IO, "cannot write '", path_, "': the stream is closed");
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size())
        fail(ErrorKind::IO, "cannot write '", path_, "': ", std::strerror(errno));
}

void FileOutput::flush() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Flushing a closed stream does nothing, whereas write() fails on one.
    if (file_ && std::fflush(file_) != 0)
        fail(ErrorKind::IO, "cannot write '", path_, "': ", std::strerror(errno));
}

void FileOutput::close() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!file_) return;
    // fclose writes out what is still buffered, so a full disk may show only here. The pointer is
    // dropped even on failure, since the stream may not be used after fclose.
    const bool failed = std::fclose(file_) != 0;
    file_ = nullptr;
    if (failed) fail(ErrorKind::IO, "cannot close '", path_, "'");
}

}  // namespace tse
