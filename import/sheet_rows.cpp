/*
 * Turns a worksheet into the rows to be checked, going through the cells row by row and left to
 * right so that one search index serves all the lookups.
 */
#include "import/sheet_rows.h"

#include "db/text.h"
#include "import/error_file.h"

namespace quorvex {

std::string SheetRow::keyFields() const {
  return joinedFields({keys.degree, keys.examNo, answerBook, keys.regNo, keys.qpCode});
}

std::vector<SheetRow> sheetRows(const Worksheet& sheet) {
  enum Column : uint32_t { A = 1, B, C, D, E, F, G };
  std::vector<SheetRow> rows;
  size_t at = 0;  // the cells are asked for in the sheet's order
  auto cell = [&](uint32_t r, Column c) { return sheet.cellFrom(r, c, &at); };
  // Needs no last row: past the sheet's cells the degree reads as empty and ends the loop.
  for (uint32_t r = 2;; ++r) {
    SheetRow row;
    row.keys.degree = trimmedSpaces(cell(r, A));
    if (row.keys.degree.empty()) break;
    row.keys.examNo = trimmedSpaces(cell(r, B));
    if (row.keys.examNo.empty()) break;
    // May be empty without ending the sheet, unlike the four keys.
    row.answerBook = trimmedSpaces(cell(r, C));
    row.keys.regNo = trimmedSpaces(cell(r, D));
    if (row.keys.regNo.empty()) break;
    row.keys.qpCode = trimmedSpaces(cell(r, E));
    if (row.keys.qpCode.empty()) break;
    row.first = std::string(cell(r, F));
    row.second = std::string(cell(r, G));
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace quorvex
