// Steps 4 and 5: the copy of Quorvex's missing-marks list (C19E3) with the papers that already have
// marks or were not attended marked "X", and one marks row of entry type "C" in TABULATE for every
// other missing paper, from the student's best previous percentage.
#pragma once

#include "db/statement.h"
#include "procedures/code018/code018_run.h"

namespace quorvex::code018 {

// Step 4: copies the list and marks the exclusions. Counts the rows copied; when there are none the
// marks are not looked at.
Counted copyMissingList(Run& run);
// Step 5: the marks rows. Counts the rows inserted.
Counted insertMarksFromBestPercentage(Run& run);

// Step 4.
Statement copyErrorList(const Sql& q, const WorkTables& t);
// "X" on every row of `table` whose paper has a TABULATE row carrying marks (fmarks11 above -1)
// within the degree, semester and range. Step 9 uses it on C19E6 as well.
Statement markPapersWithMarks(const Sql& q, const Inputs& in, const std::string& table);
Statement markAbsentPapers(const Sql& q, const Inputs& in, const WorkTables& t);

// Step 5: round(best percentage x paper maximum / 100, 0), IA papers and marked rows left out.
Statement insertFromBestPercentage(const Sql& q, const Inputs& in, const WorkTables& t, long long stamp);

}  // namespace quorvex::code018
