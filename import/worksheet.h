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

namespace quorvex {

class Worksheet {
 public:
  using TextId = uint32_t;

  // The cell at an address such as "A2" or "aa10"; a malformed address reads as an empty cell.
  std::string cell(std::string_view address) const;
  // The cell in row `row` (1 the first) and column `column` (1 for A).
  std::string cell(uint32_t row, uint32_t column) const;
  // The same cell's text as the sheet keeps it (valid while the sheet lives), looked for from
  // `*from`, an index among the non-empty cells that the call moves to the cell's: a reader that
  // goes through the cells in order (row by row, each left to right) with one index finds each in a
  // step or two instead of a search of the whole sheet. Any index gives the same answer.
  std::string_view cellFrom(uint32_t row, uint32_t column, size_t* from) const;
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

}  // namespace quorvex
