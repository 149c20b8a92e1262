// The checks of one sheet row, in their order: the first that fails gives the row's line in the
// error file; a row that passes them all is written to the holding table, as an update of the rows
// it changes or as a new row. The window's caption names each row that reaches the database checks.
#pragma once

#include "import/import_counts.h"
#include "import/import_reference.h"
#include "import/row_output.h"
#include "import/sheet_rows.h"

namespace quorvex {

class RowChecks {
 public:
  RowChecks(ImportReference& reference, RowOutput& output, ImportCounts& counts)
      : reference_(reference), output_(output), counts_(counts) {}

  // Checks the row, hands its caption, line or write to the output and counts it. A failure (of a
  // read the checks consult, or of a value the holding table cannot take) stops the import there:
  // the row is not counted.
  Status check(const SheetRow& row);

 private:
  Status checkAndWrite(const SheetRow& row, bool* rejected);
  Status writeHeld(const SheetKeys& k, const HeldRow& held);
  Status reject(std::string line);

  ImportReference& reference_;
  RowOutput& output_;
  ImportCounts& counts_;
};

}  // namespace quorvex
