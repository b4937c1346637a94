// engine/gateway/java_io.h
#pragma once

#include <fstream>
#include <mutex>
#include <string>

#include "tse/core/value.h"

namespace tse::gateway {

// java.io.FileInputStream: the file is opened when the stream is made (a missing file is an IO
// error); engine loaders read it to its end.
class FileInputStream final : public Object {
  public:
    explicit FileInputStream(const std::string &path);
    // Everything left in the stream.
    std::string read_to_end();
    void close();

  private:
    std::mutex mutex_;
    std::string path_;
    std::ifstream in_;
};

// java.io.FileOutputStream: the file is created or truncated when the stream is made; writes
// go out on flush, close or destruction.
class FileOutputStream final : public Object {
  public:
    explicit FileOutputStream(const std::string &path);
    ~FileOutputStream() override;
    void write(const std::string &text);
    void flush();
    void close();

  private:
    std::mutex mutex_;
    std::string path_;
    std::ofstream out_;
};

}  // namespace tse::gateway
