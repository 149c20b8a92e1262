/*
 * Derives the work table names from the typed degree and semester, lists the earlier examination
 * databases, and ties both inputs and names to the run's statement runner and date stamp.
 */
#include "procedures/code018/code018_run.h"

#include "db/entry_date.h"

namespace quorvex::code018 {

WorkTables workTablesFor(const Inputs& in) {
  // Joined without a separator, so "BA" with "B" and "BAB" with an empty semester share the same
  // tables.
  const std::string stem = in.degree + in.semester;
  return WorkTables{stem + "C19E1", stem + "C19E2", stem + "C19E3", stem + "C19E4",
                    stem + "C19E5", stem + "C19E6", stem + "C19E7"};
}

const std::vector<std::string>& earlierDatabases() {
  static const std::vector<std::string> names = {"OCT15", "APR16", "OCT16", "APR17", "OCT17", "APR18",
                                                 "OCT18", "APR19", "OCT19", "APR20", "OCT20"};
  return names;
}

// Members initialise in declaration order, so tables must be declared before common, which moves
// inputs away, and in after common, whose inputs it reads.
Run::Run(ProcedureContext& context, frame::RunInputs inputs, const std::tm& runDate)
    : tables(workTablesFor(inputs.typed)),
      common(context, std::move(inputs),
             StatementRunner(context.db, [names = tables.recoverable()] { return names; }), runDate),
      in(common.inputs.typed),
      stamp(dayMonthYearNumber(runDate)) {}

}  // namespace quorvex::code018
