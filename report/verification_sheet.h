// Gen_Rep: the marks verification sheet. Lists every row of the result work table (ResultTable of
// the promote window, in the connection's default database) with the figures that went into the
// awarded marks, as a workbook the operator views, prints or saves; nothing is written to the
// examination's tables.
#pragma once

#include <string>
#include <vector>

#include "app/controls.h"
#include "app/operator.h"
#include "app/procedure_context.h"
#include "app/university_rules.h"
#include "db/connection.h"

namespace quorvex {

// One sheet column: the result-set column that fills it and its heading in row 2 (a line break in a
// heading is CR LF).
struct SheetColumn {
  std::string select;  // as written in the query's select list, e.g. "s.fsmaxmarks AS fvalmax"
  std::string heading;
};
// Sheet column n is result column n.
std::vector<SheetColumn> sheetColumns(SheetGroup group);
// The title spans columns 1..15 for code 005 and 1..18 otherwise (also in the 19-column layout).
int titleColumns(SheetGroup group);

// The title of row 1, from the Degree and Semester boxes exactly as typed.
std::string sheetTitle(const PromoteControls& controls);

// Shows the hourglass (the caller restores the pointer), queries the result table and writes the
// sheet of `group` (the university code's rule, UniversityRules::sheet) to op.workbookPath(), then
// shows it. An empty result gives "No Records found!!" and the
// focus on the Degree box, and no workbook. Every failure (the query, writing the workbook, showing
// it) is shown to the operator as description and number; the caller carries on in any case. The
// returned status is that failure, already shown, so that a caller need not report it again.
Status Gen_Rep(Connection& db, Operator& op, SheetGroup group, const PromoteControls& controls,
               const PromoteState& state);
inline Status Gen_Rep(ProcedureContext& context) {
  return Gen_Rep(context.db, context.op, context.rules.sheet, context.controls, context.state);
}

}  // namespace quorvex
