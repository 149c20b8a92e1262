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
  const Sql q = run.common.sql();
  std::vector<Statement> drops;
  for (const std::string& name : run.tables.all()) drops.push_back(q.dropIfExists(name));
  return run.common.executeInOrder(drops);
}

// Steps 1 to 3, up to each student's best previous percentage.
Status bestPreviousPercentage(Run& run) {
  Operator& op = run.common.context.op;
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

// The normal end: "Updated!! " and the count of the last step's insert.
RunResult reportUpdated(Run& run, long long inserted) {
  run.common.context.op.message("Updated!! " + std::to_string(inserted), Icon::Exclamation);
  run.common.context.op.caption("Utility");
  return ended(Outcome::Completed);
}

// Steps 7 to 10, up to the end of the run; Step 7 stops it when it finds no IA papers.
RunResult marksFromIa(Run& run) {
  Operator& op = run.common.context.op;
  op.caption("Step 7");
  const Counted groups = code018::totalIaMarks(run);
  if (!groups.ok()) return {groups.status};
  if (groups.value <= 0) {
    op.message("No IA marks details found in tabulate!!", Icon::Exclamation);
    op.pointer(Pointer::Default);
    return ended(Outcome::Completed);
  }
  op.caption("Step 8");
  const Counted selected = code018::selectIaRows(run);
  if (!selected.ok()) return {selected.status};
  op.caption("Step 9");
  const Counted marked = code018::markIaRowsWithMarks(run);
  if (!marked.ok()) return {marked.status};
  op.caption("Step 10");
  const Counted inserted = code018::insertIaMarks(run);
  if (!inserted.ok()) return {inserted.status};
  return reportUpdated(run, inserted.value);
}

// The run after the confirmation, in the order of its steps. Stops and the normal end show their
// own messages; a failure is handed up unshown, for the procedure to report once.
RunResult runSteps(Run& run) {
  Operator& op = run.common.context.op;

  const Status s = bestPreviousPercentage(run);
  if (!s.ok()) return {s};

  // Quorvex's computation refreshes EXAM's missing-marks list while the procedure waits here.
  op.pause("Compute in Quorvex and Click OK to continue");

  op.caption("Step 4");
  const Counted listed = code018::copyMissingList(run);
  if (!listed.ok()) return {listed.status};
  if (listed.value <= 0) {
    op.message("No Missing marks details found from computation!!", Icon::Exclamation);
    op.endProgram();
    return ended(Outcome::ProgramEnded);
  }

  op.caption("Step 5");
  const Counted inserted = code018::insertMarksFromBestPercentage(run);
  if (!inserted.ok()) return {inserted.status};

  op.caption("Step 6");
  if (!run.common.inputs.iaMarksOnly) return reportUpdated(run, inserted.value);
  // Marks from previous results already written: the IA pass would add a second mark.
  if (inserted.value > 0) {
    op.message("Old Marks Exist!!. Please check in " + run.tables.e2 + " table", Icon::Exclamation);
    op.pointer(Pointer::Default);
    return ended(Outcome::Completed);
  }
  return marksFromIa(run);
}

}  // namespace

Outcome TELMAR_UPD_COVID(ProcedureContext& context) { return TELMAR_UPD_COVID(context, localToday()); }

Outcome TELMAR_UPD_COVID(ProcedureContext& context, const std::tm& runDate) {
  frame::RunInputs inputs = frame::readInputs(context.controls);
  const code018::Inputs& typed = inputs.typed;
  if (!nameAccepted(context, "Degree", typed.degree) || !nameAccepted(context, "Semester", typed.semester))
    return Outcome::Refused;
  // Every table this procedure writes (its work tables and TABULATE) is one of EXAM, the default
  // database it never leaves, so that is the database whose run lock it holds. The earlier
  // examination databases are only read.
  const Locked runLock = lockDefaultDatabase(context.db);
  if (!runLock.ok()) return frame::finishRun(context, {runLock.status});
  if (!frame::confirmed(context)) return Outcome::Completed;
  Run run(context, std::move(inputs), runDate);
  return frame::finishRun(context, runSteps(run));
}

}  // namespace quorvex
