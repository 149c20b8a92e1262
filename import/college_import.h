// The college marks import of code 005: the holding table TABUCOLLDATA and import_excel, which the
// import window's "&Import" runs (and the batch runner's import command).
#pragma once

#include <string>

#include "app/operator.h"
#include "db/connection.h"

namespace quorvex {

struct ImportInput {
  std::string path;  // the path box text(6), exactly as it holds it
  std::string home;  // the program's folder: the error file is <home>/CSV/imppromerr.csv
};

// Creates TABUCOLLDATA in the default database when the catalogue does not list it.
Status ensureCollegeMarksTable(Connection& db);

// Reads Sheet1 of the workbook and writes each accepted row into TABUCOLLDATA, each rejected one
// into the error file, then shows the summary. Completed when the summary was shown (or the
// operator answered No); Refused for "Invaid file path / name"; Failed after a failure report.
Outcome import_excel(Connection& db, Operator& op, const ImportInput& input);

}  // namespace quorvex
