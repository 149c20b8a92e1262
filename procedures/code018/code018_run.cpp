/*
 * Fixes what a run works from: table names built from the typed degree and semester, the list of
 * databases to collect from, and the entry stamp.
 */
#include "procedures/code018/code018_run.h"

#include "db/entry_date.h"

namespace quorvex::code018 {

WorkTables workTablesFor(const Inputs& in) {
  const std::string stem = in.degree + in.semester;
  return WorkTables{stem + "C19E1", stem + "C19E2", stem + "C19E3", stem + "C19E4",
                    stem + "C19E5", stem + "C19E6", stem + "C19E7"};
}

const std::vector<std::string>& earlierDatabases() {
  static const std::vector<std::string> names = {"OCT15", "APR16", "OCT16", "APR17", "OCT17", "APR18",
                                                 "OCT18", "APR19", "OCT19", "APR20", "OCT20"};
  return names;
}

// Relies on the members' declaration order: in refers into inputs, tables is named from in, and
// the runner's callback keeps its own copy of the recoverable names.
Run::Run(ProcedureContext& ctx, frame::RunInputs runInputs, const std::tm& runDate)
    : context(ctx),
      inputs(std::move(runInputs)),
      in(inputs.typed),
      tables(workTablesFor(in)),
      stamp(dayMonthYearNumber(runDate)),
      runner_(ctx.db, [names = tables.recoverable()] { return names; }) {}

}  // namespace quorvex::code018
