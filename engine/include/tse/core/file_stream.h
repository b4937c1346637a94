// engine/include/tse/core/file_stream.h
#pragma once

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "tse/core/value.h"

namespace tse {

// A file opened for reading when it is made (a missing or unreadable file is an IO error).
// Readers take what is left of it, to its end; a closed stream cannot be read.
class FileInput final : public Object {
  public:
    explicit FileInput(const std::string &path);
    ~FileInput() override;
    FileInput(const FileInput &) = delete;
    FileInput &operator=(const FileInput &) = delete;

    std::string read_to_end();
    void close();
    const std::string &path() const { return path_; }

  private:
    std::mutex mutex_;
    std::string path_;
    std::FILE *file_;
};

// A file created or truncated when it is made. Writes go straight to it; `flush` pushes them
// out, and closing (or dropping the stream) flushes and closes it.
class FileOutput final : public Object {
  public:
    explicit FileOutput(const std::string &path);
    ~FileOutput() override;
    FileOutput(const FileOutput &) = delete;
    FileOutput &operator=(const FileOutput &) = delete;

    void write(std::string_view text);
    void flush();
    void close();
    const std::string &path() const { return path_; }

  private:
    std::mutex mutex_;
    std::string path_;
    std::FILE *file_;
};

}  // namespace tse
