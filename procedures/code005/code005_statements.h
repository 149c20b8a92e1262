// The statements of the code-005 procedure that are its own: the previous-examination percentages
// (tmppromot) and the computed marks (tmppromot2). The frame's statements (work-table clean-up,
// Delete and Process, marking and inserting into TABULATE) are not repeated here.
//
// Every value the operator typed is bound; the semester and the previous examination's letter form
// table and column names and must have been accepted as plain identifiers before these are built.
#pragma once

#include <string>

#include "db/statement.h"
#include "procedures/frame.h"

namespace quorvex::code005 {

// The percentage table: one row per student of the range with an active result row of the
// semester and at least one row in TABUCOLLDATA; totals of the previous examination from EXAM's
// student table (null maximum as 1, null total as 0).
Statement createPercentTable(const Sql& q, const frame::RunInputs& in, const std::string& prevExamNo);

// The six statements that complete the percentage table, in the order they run.
Statement addPercentColumn(const Sql& q);
Statement addHalfPercentColumn(const Sql& q);
Statement addDeletedColumn(const Sql& q);
// A student without any previous marks gets 0 per cent rather than a division by zero.
Statement maximumOneWhereNoMarks(const Sql& q);
// Whole-number totals divide in whole numbers (2 x 100 / 3 gives 66.00), as on the server.
Statement setPercent(const Sql& q);
Statement setHalfPercent(const Sql& q);

// The result table: one row per student and paper (each sub-paper of the college's four-character
// subject code), half the previous percentage plus the college marks (negative counted as 0),
// scaled to the paper's maximum.
Statement createResultTable(const Sql& q, const frame::RunInputs& in);

}  // namespace quorvex::code005
