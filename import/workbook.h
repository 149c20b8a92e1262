// One worksheet of a college's workbook, read once into memory. The import asks for up to eight cells
// a row, so every cell is looked up in memory rather than read from the file again.
//
// Values are texts in the cell's own form, as the spreadsheet application turns a cell into text:
//   - text as stored (rich-text runs joined, phonetic guides left out, the .xlsx escapes "_xHHHH_"
//     decoded);
//   - a number as decimal text of at most 15 significant digits, trailing zeros dropped
//     (45 as "45", 5.25 as "5.25", 15.000000000000002 as "15", 1e20 as "1E+20"), whatever its
//     number format (a percentage, a currency, fixed decimals keep their value);
//   - a number in a date or time format as the text the application shows ("15/09/20", "12:30"),
//     see import/number_format.h;
//   - a boolean as "True" or "False";
//   - a formula by its stored result (a text result as that text);
//   - an error as its error text ("#N/A");
//   - an empty or missing cell as empty text.
//
// A workbook is refused, with a description, before it can take more memory or time than any real
// one needs: see workbook_limits below (and the README).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/status.h"

namespace quorvex {

// Error numbers of workbook failures, as the spreadsheet application's automation reports them.
namespace workbook_errnum {
constexpr int kSheetMissing = 9;   // "Subscript out of range": no worksheet of that name
constexpr int kUnreadable = 1004;  // the file is no workbook, or a damaged one
}  // namespace workbook_errnum

namespace workbook_limits {
// The file format's own limits.
constexpr uint32_t kMaxRows = 1048576;
constexpr uint32_t kMaxColumns = 16384;       // XFD
constexpr size_t kMaxCellCharacters = 32767;  // UTF-16 code units, as the application counts them
// What one sheet may hold in memory: a full sheet of 1,048,576 rows of the college layout holds
// about 8 million cells and well under 100 MiB of text.
constexpr size_t kMaxCells = size_t{1} << 24;        // 16,777,216 non-empty cells
constexpr size_t kMaxTextBytes = size_t{256} << 20;  // 256 MiB of cell and shared text (UTF-8)
// An .xlsx part read (relationships, workbook, styles, shared strings, the sheet): at most 1 GiB
// once decompressed, and, beyond 16 MiB, at most 100 times its compressed size. Real sheets
// compress by 5 to 30 times; a zip bomb by up to a thousand.
constexpr uint64_t kMaxPartBytes = uint64_t{1} << 30;
constexpr uint64_t kRatioFreeBytes = uint64_t{16} << 20;
constexpr uint64_t kMaxPartRatio = 100;
// One tag of an .xlsx part (its name and attributes): at most 8 MiB.
constexpr uint64_t kMaxTagBytes = uint64_t{8} << 20;
}  // namespace workbook_limits

class Worksheet {
 public:
  using TextId = uint32_t;

  // The cell at an address such as "A2" or "aa10"; a malformed address reads as an empty cell.
  std::string cell(std::string_view address) const;
  // The cell in row `row` (1 the first) and column `column` (1 for A).
  std::string cell(uint32_t row, uint32_t column) const;
  // The non-empty cells.
  size_t cellCount() const;

  // Loading, by the readers. A text many cells share (a shared string) is kept once and put by
  // its id. A later cell at the same place replaces an earlier one. Each returns false, with
  // `full()` saying why, when the sheet would go beyond its limits.
  bool keep(std::string_view text, TextId* id);
  bool put(uint32_t row, uint32_t column, std::string_view text);
  bool putKept(uint32_t row, uint32_t column, TextId id);
  // Ends loading; the readers call it when the sheet is read.
  void finish();
  const std::string& full() const { return full_; }

 private:
  // A cell: row (21 bits), column (15 bits), then its text id (28 bits), so that sorting orders by
  // place; the loading order of cells at one place is kept by a stable sort.
  static constexpr int kIdBits = 28;
  static uint64_t place(uint32_t row, uint32_t column) { return (uint64_t{row} << 15) | column; }
  // A text: its chunk, its offset in the chunk, its length; texts never straddle two chunks.
  static constexpr size_t kChunkBytes = size_t{1} << 20;
  std::string_view text(TextId id) const;
  bool refuse(std::string why);

  std::vector<uint64_t> cells_;
  std::vector<uint64_t> texts_;
  std::vector<std::unique_ptr<char[]>> chunks_;
  size_t chunkUsed_ = kChunkBytes;
  size_t textBytes_ = 0;
  bool sorted_ = true;
  std::string full_;
};

// Splits "B12" into row 12 and column 2; false for anything else (no letters, no digits, row 0,
// a column beyond XFD or a row beyond 1048576).
bool parseCellAddress(std::string_view address, uint32_t* row, uint32_t* column);

// A number as the spreadsheet application writes it as text (see above).
std::string numberText(double value);

// Appends code point `cp` to `out` in UTF-8.
void appendUtf8(std::string* out, uint32_t cp);

// The length of UTF-8 text in UTF-16 code units, the application's measure of a cell's text.
size_t utf16Length(std::string_view utf8);

// The text of an .xlsx string as stored, with each "_xHHHH_" (a UTF-16 code unit in hexadecimal,
// the file format's escape for characters XML cannot carry, such as a carriage return) replaced by
// its character; "_x005F_" stands for the underscore that begins a literal "_xHHHH_".
std::string unescapedXlsxText(std::string_view stored);

// Opens the workbook at `path` (used exactly as given) and reads the worksheet named `sheetName`
// (ASCII letters compared without regard to case, as the spreadsheet application finds it). The kind of file
// is told by its content, not its name: a zip archive is read as .xlsx, an OLE2 compound file as .xls. A
// missing file, a file of another kind, a damaged workbook, one beyond the limits or a missing sheet fails
// with a description naming the file; nothing else is reported and nothing is left open.
Status openWorkbookSheet(const std::string& path, std::string_view sheetName,
                         std::unique_ptr<Worksheet>* sheet);

// The failures the readers report, each naming the file. What they echo (the path, a part's name,
// a cell's content) comes from the operator or the college's file, so its control characters are
// shown visibly, never raw.
Status workbookNotFound(const std::string& path);
Status workbookUnreadable(const std::string& path, std::string_view why);
Status worksheetMissing(const std::string& path, std::string_view sheetName);

// The two readers, for callers that already know the kind of file.
Status readXlsxSheet(const std::string& path, std::string_view sheetName, Worksheet* sheet);
Status readXlsSheet(const std::string& path, std::string_view sheetName, Worksheet* sheet);

}  // namespace quorvex
