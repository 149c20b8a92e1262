// The college marks import of code 005: the holding table TABUCOLLDATA and import_excel, which the
// import window's "&Import" runs (and the batch runner's import command).
#pragma once

#include <ctime>
#include <optional>
#include <string>

#include "app/operator.h"
#include "db/connection.h"

namespace quorvex {

struct ImportInput {
  std::string path;  // the path box text(6), exactly as it holds it
  std::string home;  // the program's folder: the error file is <home>/CSV/imppromerr.csv
  // The date written into fentord as ddmmyy; today's local date when not set.
  std::optional<std::tm> date = std::nullopt;
};

// Creates TABUCOLLDATA in the default database when the catalogue does not list it, and its index.
// The index only makes the import faster: a login may lack the right to create it, and when it
// cannot be made `indexRefused` (when given) receives the failure and the table still serves.
Status ensureCollegeMarksTable(Connection& db, Status* indexRefused = nullptr);

// Reads Sheet1 of the workbook and writes each accepted row into TABUCOLLDATA, each rejected one
// into the error file, then shows the summary. Completed when the summary was shown (or the
// operator answered No); Refused for "Invaid file path / name"; Failed after a failure report.
// The window's caption shows "<degree>, <QP code>, <register number>" for each row checked.
Outcome import_excel(Connection& db, Operator& op, const ImportInput& input);

// What the import window's "&Import" does (and the batch runner's import command): makes sure the
// holding table exists, then runs import_excel. A failure to create the table is reported as
// description and number and gives Failed; nothing is read then. An index that cannot be made is
// said once, and the import goes on without it.
Outcome importCollegeMarks(Connection& db, Operator& op, const ImportInput& input);

// <home>/CSV/imppromerr.csv.
std::string importErrorFilePath(const std::string& home);

}  // namespace quorvex
