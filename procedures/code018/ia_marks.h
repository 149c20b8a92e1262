// Steps 7 to 10, the pass "Based on IA Marks Only": for every missing paper still without marks, a
// mark in proportion to the IA marks the student obtained in the IA papers of the same paper group
// (the first four characters of the paper code), written into TABULATE as entry type "P".
#pragma once

#include "db/statement.h"
#include "procedures/code018/code018_run.h"

namespace quorvex::code018 {

// The steps, in the order they run, each counting the rows of its statement: Step 7 the groups
// found, Step 8 the rows to be written, Step 9 the rows marked, Step 10 the marks rows inserted.
Counted totalIaMarks(Run& run);         // Step 7
Counted selectIaRows(Run& run);         // Step 8
Counted markIaRowsWithMarks(Run& run);  // Step 9
Counted insertIaMarks(Run& run);        // Step 10

// Step 7: C19E5, per student, college and paper group of the semester: the IA maximum and the IA
// marks obtained (a null, negative or missing TABULATE mark counts as 0).
Statement createIaTotals(const Sql& q, const Inputs& in, const WorkTables& t);
// Step 8: C19E6, the rows to be written; the college code comes from RESULTB whatever the semester.
Statement createIaRows(const Sql& q, const Inputs& in, const WorkTables& t);
// Step 9 is markPapersWithMarks (missing_marks.h) on C19E6.
// Step 10: round(IA marks x paper maximum / IA maximum, 0), multiplication first.
Statement insertFromIaMarks(const Sql& q, const Inputs& in, const WorkTables& t, long long stamp);

}  // namespace quorvex::code018
