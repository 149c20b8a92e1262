// What the import window's "&Import" and the batch runner's import command start: one import run,
// holding the run lock of the default database (db/run_lock.h), where the holding table is, from
// before its first statement to its end.
#pragma once

#include "app/operator.h"
#include "db/connection.h"
#include "import/college_import.h"

namespace quorvex {

// Takes the run lock, then runs importCollegeMarks. A run of another desk on the same database
// (a marks procedure or an import) refuses it: the refusal is shown as a failure report (description
// and number, exclamation) and gives Failed, and nothing is read or written.
Outcome runCollegeImport(Connection& db, Operator& op, const ImportInput& input);

}  // namespace quorvex
