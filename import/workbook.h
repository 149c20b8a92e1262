// One worksheet of a college's workbook, read once into memory. The import asks for up to eight cells
// a row, so every cell is looked up in a map rather than read from the file again.
//
// Values are texts in the cell's own form, as the spreadsheet application turns a cell into text:
//   - text as stored (rich-text runs joined, phonetic guides left out, the .xlsx escapes "_xHHHH_"
//     decoded);
//   - a number as decimal text of at most 15 significant digits, trailing zeros dropped
//     (45 as "45", 5.25 as "5.25", 15.000000000000002 as "15", 1e20 as "1E+20");
//   - a boolean as "True" or "False";
//   - a formula by its stored result (a text result as that text);
//   - an error as its error text ("#N/A");
//   - an empty or missing cell as empty text.
// A date comes as its serial number (the cell's format is not read).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "db/status.h"

namespace quorvex {

// Error numbers of workbook failures, as the spreadsheet application's automation reports them.
namespace workbook_errnum {
constexpr int kSheetMissing = 9;         // "Subscript out of range": no worksheet of that name
constexpr int kUnreadable = 1004;        // the file is no workbook, or a damaged one
}  // namespace workbook_errnum

class Worksheet {
 public:
  // The cell at an address such as "A2" or "aa10"; a malformed address reads as an empty cell.
  std::string cell(std::string_view address) const;
  // The cell in row `row` (1 the first) and column `column` (1 for A).
  std::string cell(uint32_t row, uint32_t column) const;

  // Puts the text of one cell; used by the readers while they load the sheet.
  void put(uint32_t row, uint32_t column, std::string text);
  size_t cellCount() const { return cells_.size(); }

 private:
  static uint64_t key(uint32_t row, uint32_t column) { return (uint64_t{row} << 16) | column; }
  std::unordered_map<uint64_t, std::string> cells_;
};

// Splits "B12" into row 12 and column 2; false for anything else (no letters, no digits, row 0,
// a column beyond XFD or a row beyond 1048576).
bool parseCellAddress(std::string_view address, uint32_t* row, uint32_t* column);

// A number as the spreadsheet application writes it as text (see above).
std::string numberText(double value);

// Appends code point `cp` to `out` in UTF-8.
void appendUtf8(std::string* out, uint32_t cp);

// The text of an .xlsx string as stored, with each "_xHHHH_" (a UTF-16 code unit in hexadecimal,
// the file format's escape for characters XML cannot carry, such as a carriage return) replaced by
// its character; "_x005F_" stands for the underscore that begins a literal "_xHHHH_".
std::string unescapedXlsxText(std::string_view stored);

// Opens the workbook at `path` (used exactly as given) and reads the worksheet named `sheetName`
// (ASCII letters compared without regard to case, as the spreadsheet application finds it). The kind of file is
// told by its content, not its name: a zip archive is read as .xlsx, an OLE2 compound file as .xls.
// A missing file, a file of another kind, a damaged workbook or a missing sheet fails with a
// description naming the file; nothing else is reported and nothing is left open.
Status openWorkbookSheet(const std::string& path, std::string_view sheetName,
                         std::unique_ptr<Worksheet>* sheet);

// The two readers, for callers that already know the kind of file.
Status readXlsxSheet(const std::string& path, std::string_view sheetName, Worksheet* sheet);
Status readXlsSheet(const std::string& path, std::string_view sheetName, Worksheet* sheet);

}  // namespace quorvex
