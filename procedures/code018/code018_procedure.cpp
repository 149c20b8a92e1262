#include "procedures/code018/code018_procedure.h"

#include "db/entry_date.h"
#include "procedures/code018/code018_run.h"
#include "procedures/code018/ia_marks.h"
#include "procedures/code018/missing_marks.h"
#include "procedures/code018/previous_percentage.h"
#include "procedures/frame.h"

namespace quorvex {

namespace {

using code018::Run;

// Degree and Semester become parts of the work tables' and the results tables' names ("BA" + "B" +
// "C19E1", "result" + "B"); unlike the other procedures' names, either may be left empty.
bool nameAccepted(ProcedureContext& context, const std::string& caption, const std::string& value) {
  return value.empty() || frame::namesAccepted(context, {{caption, value}});
}

// Step 1 begins by clearing what an earlier run for the same degree and semester left.
Status clearWorkTables(Run& run) {
  const Sql q = run.sql();
  std::vector<Statement> drops;
  for (const std::string& name : run.tables.all()) drops.push_back(q.dropIfExists(name));
  return run.executeInOrder(drops);
}

// Steps 1 to 3, up to each student's best previous percentage.
Status bestPreviousPercentage(Run& run) {
  Operator& op = run.context.op;
  op.caption("Step 1");
  Status s = clearWorkTables(run);
  if (s.ok()) s = code018::createCollectionTable(run);
  if (!s.ok()) return s;
  op.caption("Step 2");
  s = code018::collectPreviousResults(run);
  if (!s.ok()) return s;
  op.caption("Step 3");
  return code018::keepBestPercentage(run);
}

// Steps 7 to 10; `stopped` is set when Step 7 found no IA papers and the run ends there.
Status marksFromIa(Run& run, bool* stopped) {
  Operator& op = run.context.op;
  *stopped = false;
  op.caption("Step 7");
  Status s = code018::totalIaMarks(run);
  if (!s.ok()) return s;
  if (run.affected() <= 0) {
    op.message("No IA marks details found in tabulate!!", Icon::Exclamation);
    op.pointer(Pointer::Default);
    *stopped = true;
    return Status::OK();
  }
  op.caption("Step 8");
  s = code018::selectIaRows(run);
  if (!s.ok()) return s;
  op.caption("Step 9");
  s = code018::markIaRowsWithMarks(run);
  if (!s.ok()) return s;
  op.caption("Step 10");
  return code018::insertIaMarks(run);
}

Outcome runSteps(Run& run) {
  ProcedureContext& context = run.context;
  Operator& op = context.op;

  Status s = bestPreviousPercentage(run);
  if (!s.ok()) return frame::reportFailure(context, s);

  // Quorvex's computation refreshes EXAM's missing-marks list while the procedure waits here.
  op.pause("Compute in Quorvex and Click OK to continue");

  op.caption("Step 4");
  long long listed = 0;
  s = code018::copyMissingList(run, &listed);
  if (!s.ok()) return frame::reportFailure(context, s);
  if (listed <= 0) {
    op.message("No Missing marks details found from computation!!", Icon::Exclamation);
    op.endProgram();
    return Outcome::ProgramEnded;
  }

  op.caption("Step 5");
  s = code018::insertMarksFromBestPercentage(run);
  if (!s.ok()) return frame::reportFailure(context, s);

  op.caption("Step 6");
  if (run.in.iaMarksOnly) {
    // Marks from previous results already written: the IA pass would add a second mark.
    if (run.affected() > 0) {
      op.message("Old Marks Exist!!. Please check in " + run.tables.e2 + " table", Icon::Exclamation);
      op.pointer(Pointer::Default);
      return Outcome::Completed;
    }
    bool stopped = false;
    s = marksFromIa(run, &stopped);
    if (!s.ok()) return frame::reportFailure(context, s);
    if (stopped) return Outcome::Completed;
  }

  op.message("Updated!! " + std::to_string(run.affected()), Icon::Exclamation);
  op.caption("Utility");
  return Outcome::Completed;
}

}  // namespace

Outcome TELMAR_UPD_COVID(ProcedureContext& context) { return TELMAR_UPD_COVID(context, localToday()); }

Outcome TELMAR_UPD_COVID(ProcedureContext& context, const std::tm& runDate) {
  code018::Inputs in = code018::readInputs(context.controls);
  if (!nameAccepted(context, "Degree", in.degree) || !nameAccepted(context, "Semester", in.semester))
    return Outcome::Refused;
  if (!frame::confirmed(context)) return Outcome::Completed;
  Run run(context, std::move(in), runDate);
  return runSteps(run);
}

}  // namespace quorvex
