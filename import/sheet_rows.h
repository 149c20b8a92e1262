// The rows of a college's Sheet1 as the import reads them: from row 2 (row 1 holds the column
// titles) to the first row whose degree, examination, register number or QP code is empty.
#pragma once

#include <string>
#include <vector>

#include "import/import_reference.h"
#include "import/worksheet.h"

namespace quorvex {

// One sheet row as read: the key columns trimmed, the marks as they stand in the cells.
struct SheetRow {
  SheetKeys keys;
  std::string answerBook;
  std::string first, second;  // F and G
  // Columns A to E as the error file's first fields.
  std::string keyFields() const;
};

// The sheet's rows from row 2 up to the first whose degree, examination, register number or QP
// code is empty, which ends the sheet.
std::vector<SheetRow> sheetRows(const Worksheet& sheet);

}  // namespace quorvex
