// Steps 1 to 3: every paper result of the students in range in the eleven earlier examinations
// (C19E1), each turned into a percentage, and each student's best paper percentage (C19E2).
// Students whose degree has ended in EXAM (C19E7) are left out.
#pragma once

#include <string>

#include "db/statement.h"
#include "procedures/code018/code018_run.h"

namespace quorvex::code018 {

// The steps, in the order they run; each shows no caption of its own except Step 2's per database.
Status createCollectionTable(Run& run);   // Step 1
Status collectPreviousResults(Run& run);  // Step 2
Status keepBestPercentage(Run& run);      // Step 3

// Step 1: C19E1 without rows, its columns typed as EXAM's resulta, marksa and subject. It reads what
// the collection reads, so a semester without its results table stops the run here; C19E7 does not
// exist yet, so the left-out students are not among its filters.
Statement createEmptyCollection(const Sql& q, const Inputs& in, const WorkTables& t);

// Step 2.
Statement createEmptyLeftOut(const Sql& q, const WorkTables& t);
// Students with a result of EXAM in an examination whose degree row names no next examination.
Statement fillLeftOut(const Sql& q, const Inputs& in, const WorkTables& t);
// One database's paper results over the letters A to J, appended to C19E1.
Statement collectFrom(const Sql& q, const Inputs& in, const WorkTables& t, const std::string& database);

// Step 3.
// Papers whose subject EXAM marks as a dummy ("DUM...") are not counted.
Statement deleteDummyPapers(const Sql& q, const WorkTables& t);
Statement addPercentColumn(const Sql& q, const WorkTables& t);
Statement zeroPercent(const Sql& q, const WorkTables& t);
// Multiplication first: whole-number marks divide in whole numbers, as on the server.
Statement setPercent(const Sql& q, const WorkTables& t);
// C19E2: the largest single-paper percentage per student; students with nothing above 0 are left out.
Statement createBestPercentage(const Sql& q, const WorkTables& t);

}  // namespace quorvex::code018
