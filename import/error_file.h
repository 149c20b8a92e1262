// The import's error file, <home>/CSV/imppromerr.csv: the header line, then one line for each
// rejected sheet row. Text lines ended by CR LF, fields joined by commas as they are, without quotes.
//
// Each line goes to the file as it is written, and each write is checked as it is made: after the
// program is killed the file holds every line written before, and a disk that fills up stops the
// import at the first line it cannot take.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "db/status.h"

namespace quorvex {

class ErrorFile {
 public:
  ErrorFile() = default;
  ~ErrorFile();
  ErrorFile(const ErrorFile&) = delete;
  ErrorFile& operator=(const ErrorFile&) = delete;

  // Replaces the file at `path` by one holding the header line. The folder must exist.
  Status create(const std::string& path);
  Status line(std::string_view text);
  // The bytes written so far, and the file cut back to `size` of them: the lines of rows that a
  // failed write turned out to come after.
  long long size() const { return size_; }
  Status cutTo(long long size);
  Status close();

 private:
  Status failed() const;

  std::FILE* out_ = nullptr;
  std::string path_;
  long long size_ = 0;
};

// The fields joined by commas as they are, without quotes, each in the form a spreadsheet
// application opens safely (see error_file.cpp).
std::string joinedFields(const std::vector<std::string>& fields);

}  // namespace quorvex
