// A FILE* whose written text a test reads back, for code that writes to a stream (the statement
// recorder). A temporary file rather than open_memstream, which Windows' C library lacks.
#pragma once

#include <cstdio>
#include <stdexcept>
#include <string>

namespace quorvex::testing {

class CapturedFile {
 public:
  CapturedFile() : file_(std::tmpfile()) {
    if (file_ == nullptr) throw std::runtime_error("no temporary file");
  }
  ~CapturedFile() { std::fclose(file_); }
  CapturedFile(const CapturedFile&) = delete;
  CapturedFile& operator=(const CapturedFile&) = delete;

  std::FILE* get() const { return file_; }

  // Everything written so far; writing goes on at the end.
  std::string text() const {
    std::fflush(file_);
    std::rewind(file_);
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0) text.append(buffer, n);
    std::fseek(file_, 0, SEEK_END);
    return text;
  }

 private:
  std::FILE* file_;
};

}  // namespace quorvex::testing
