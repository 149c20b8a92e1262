// The holding table TABUCOLLDATA as the import writes it: one accepted sheet row, and the
// statements that create the table and write its rows. Each statement has the same text for every
// row (or every batch of as many rows), so that the engines prepare each once. The checks'
// questions are in import/import_reference.cpp.
#pragma once

#include <string>
#include <vector>

#include "db/statement.h"
#include "db/statement_form.h"
#include "db/value.h"

namespace quorvex {

// An accepted row: the sheet's keys, the paper and college code the checks found, the rounded
// marks as stored.
struct HeldRow {
  std::string degree, examNo, regNo, paper, college, qpCode;
  Value marks;
};

// Whether every text of the row travels in a JSON text without escapes (see db/json_text.h).
bool rowTravelsPlainInJson(const HeldRow& r);

Statement createCollegeMarksTable(const Sql& q);
// The import reads the holding rows of its students, and every update finds its rows, by degree and
// register number; without an index each of those reads the whole table.
Statement indexCollegeMarksTable(const Sql& q);

// How many rows one statement may write: the plain form keeps within its values a statement and
// rows a VALUES list; the JSON form and the embedded engine take a whole batch. The embedded engine
// updates one row a statement (a statement costs it no request).
struct RowsPerStatement {
  size_t inserts, updates;
};
RowsPerStatement rowsPerStatement(const Dialect& d, StatementForm form);

// Rows with their values bound, one statement; fentord is the import's date.
Statement insertBoundRows(const Sql& q, const std::vector<const HeldRow*>& rows, long long entryDate);
// Many rows in one statement, in the form that suits the engine and the server (see
// holding_table.cpp).
Statement insertHeldRows(const Sql& q, StatementForm form, const std::vector<const HeldRow*>& rows,
                         long long entryDate);
// The row's marks, on the holding rows of its degree, examination, register number and paper.
Statement updateHeldMarks(const Sql& q, const HeldRow& r);
// The same statement for row after row, its text rendered once.
class HeldMarksUpdates {
 public:
  explicit HeldMarksUpdates(const Sql& q);
  Statement of(const HeldRow& r) const;

 private:
  Statement template_;  // each value the field of the row it takes
};
// The same for many rows in one statement, on SQL Server. No two of the rows may find the same
// holding rows: the server would take the marks of either.
Statement updateHeldRows(const Sql& q, StatementForm form, const std::vector<const HeldRow*>& rows);

}  // namespace quorvex
