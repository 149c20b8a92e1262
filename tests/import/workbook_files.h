// Workbooks for the import tests: real .xlsx files written by libxlsxwriter, and .xlsx packages put
// together from hand-written XML parts for the forms libxlsxwriter never writes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "tests/import/hostile_workbooks.h"  // minimalXlsxParts

namespace quorvex::testing {

struct Formula {
  std::string text;                          // "=1+1"
  std::variant<double, std::string> result;  // the cached result stored with it
};
struct Boolean {
  bool value;
};
struct Blank {};  // a formatted cell without a value
// A number in a number format: a format code ("dd/mm/yy"), or a built-in format by its index (14).
struct Formatted {
  double value;
  std::string numberFormat;
  uint8_t builtIn = 0;
};

using Cell = std::variant<std::monostate, std::string, double, Boolean, Formula, Blank, Formatted>;
using SheetRows = std::vector<std::vector<Cell>>;  // from row 1, column A

// A worksheet to write: its name and its rows.
struct NamedSheet {
  std::string name;
  SheetRows rows;
};

struct XlsxOptions {
  bool inlineStrings = false;  // libxlsxwriter's constant-memory mode writes strings inline
};

// Writes the sheets, in order, into a new .xlsx file at `path`; false (with a gtest failure) if
// libxlsxwriter reports an error.
bool writeXlsx(const std::string& path, const std::vector<NamedSheet>& sheets,
               const XlsxOptions& options = {});
// One sheet named Sheet1.
bool writeXlsx(const std::string& path, const SheetRows& rows);

// A zip archive holding exactly these parts (name -> content).
bool writeZip(const std::string& path, const std::map<std::string, std::string>& parts);

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& content);

}  // namespace quorvex::testing
