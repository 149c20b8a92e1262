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
  for (uint32_t r = 2;; ++r) {
    SheetRow row;
    row.keys.degree = trimmedSpaces(sheet.cell(r, A));
    if (row.keys.degree.empty()) break;
    row.keys.examNo = trimmedSpaces(sheet.cell(r, B));
    if (row.keys.examNo.empty()) break;
    row.answerBook = trimmedSpaces(sheet.cell(r, C));
    row.keys.regNo = trimmedSpaces(sheet.cell(r, D));
    if (row.keys.regNo.empty()) break;
    row.keys.qpCode = trimmedSpaces(sheet.cell(r, E));
    if (row.keys.qpCode.empty()) break;
    row.first = sheet.cell(r, F);
    row.second = sheet.cell(r, G);
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace quorvex
