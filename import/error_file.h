// The import's error file, <home>/CSV/imppromerr.csv: the header line, then one line for each
// rejected sheet row. Text lines ended by CR LF, fields joined by commas as they are, without quotes.
#pragma once

#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "db/status.h"

namespace quorvex {

class ErrorFile {
 public:
  // Replaces the file at `path` by one holding the header line. The folder must exist.
  Status create(const std::string& path);
  Status line(std::string_view text);
  Status close();

 private:
  std::ofstream out_;
  std::string path_;
};

// The fields joined by commas as they are, without quotes, each in the form a spreadsheet
// application opens safely (see error_file.cpp).
std::string joinedFields(const std::vector<std::string>& fields);

}  // namespace quorvex
