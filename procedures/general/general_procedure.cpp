// QUELT_UPD_COVID: awards each student in range a mark in every paper of the current examination,
// from the previous examination's percentage and the current IA marks, and writes the marks into
// TABULATE as computed rows (or, on request, only lists them on the verification sheet).
#include "procedures/general/general_procedure.h"

#include "db/entry_date.h"
#include "db/tables.h"
#include "procedures/frame.h"
#include "procedures/general/steps.h"

namespace quorvex {

namespace general {

std::string previousExamNo(const std::string& examNo) {
  const char exam = examNo[0];
  return exam > 'A' ? std::string(1, static_cast<char>(exam - 1)) : examNo;
}

namespace {

// Step 1 and the IA marks: the three work tables, rebuilt from scratch. Counts the rows the result
// table was made with.
Counted computeMarks(Run& run) {
  run.common.context.op.caption("Step 1");
  Status s = frame::clearWorkTables(run.common);
  if (s.ok()) s = buildPercentTable(run);
  if (s.ok()) s = buildIaTable(run);
  if (!s.ok()) return {s};
  const Counted results = buildResultTable(run);
  if (!results.ok()) return results;
  if (run.common.rules.addsUnretainedIaPapers) s = addUnretainedIaPapers(run);
  return {s, results.value};
}

// Steps 2 to 4: the result rows whose paper has no mark yet go into TABULATE. Counts the rows
// written.
Counted writeMarks(Run& run) {
  Status s = frame::deleteAndProcess(run.common);
  if (s.ok() && run.common.rules.replacesComputedRows) {
    run.common.context.op.caption("Step 2");
    s = replaceComputedRows(run);
  }
  if (!s.ok()) return {s};
  return frame::writeUnmarkedRows(run.common, run.noVal);
}

// The run from the window's inputs to its end, in the order of its steps. Stops and the normal end
// show their own messages; a failure is handed up unshown, for the procedure to report once.
RunResult runSteps(ProcedureContext& context, const std::tm& runDate) {
  const frame::RunInputs inputs = frame::readInputs(context.controls);
  if (!frame::inputsEntered(context, inputs)) return ended(Outcome::Refused);
  frame::keepDatabaseNames(context, inputs);
  // Both names and the semester become parts of statements (databases, result + letter).
  if (!frame::namesAccepted(context,
                            {{"Prev. Database", inputs.prevDb}, {"Curr. Database", inputs.currDb}}) ||
      !frame::examNoAccepted(context, inputs.examNo)) {
    return ended(Outcome::Refused);
  }
  const std::string prevExamNo = previousExamNo(inputs.examNo);
  // The letter before the semester names the student table's columns of the previous examination
  // ("fmarksB"); a lower-case semester has a letter before it that is no letter at all.
  if (!frame::namesAccepted(context, {{"Previous examination", prevExamNo}})) return ended(Outcome::Refused);
  Run run{{context, inputs, frame::workTableRunner(context, {std::string(tables::kIaTable)}), runDate},
          prevExamNo,
          {}};

  const Locked runLock = frame::switchToCurrentDatabase(context, inputs);
  if (!runLock.ok()) return {runLock.status};
  const StepResult<std::string> noVal = frame::lookUpNumberOfValuations(run.common.runner, inputs);
  if (!noVal.ok()) return {noVal.status};
  run.noVal = noVal.value;
  if (!frame::confirmed(context)) return ended(Outcome::Completed);

  const Counted results = computeMarks(run);
  if (!results.ok()) return {results.status};
  if (results.value <= 0) return ended(frame::stopWithNoRecords(context));
  if (inputs.verificationList) return ended(frame::showVerificationSheet(context));

  const Counted created = writeMarks(run);
  if (!created.ok()) return {created.status};
  frame::reportCreated(context, created.value);
  context.op.caption("Utility");
  return ended(Outcome::Completed);
}

}  // namespace

}  // namespace general

Outcome QUELT_UPD_COVID(ProcedureContext& context) { return QUELT_UPD_COVID(context, localToday()); }

Outcome QUELT_UPD_COVID(ProcedureContext& context, const std::tm& runDate) {
  return frame::finishRun(context, general::runSteps(context, runDate));
}

}  // namespace quorvex
