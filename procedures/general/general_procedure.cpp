// QUELT_UPD_COVID: awards each student in range a mark in every paper of the current examination,
// from the previous examination's percentage and the current IA marks, and writes the marks into
// TABULATE as computed rows (or, on request, only lists them on the verification sheet).
#include "procedures/general/general_procedure.h"

#include "app/university_rules.h"
#include "db/entry_date.h"
#include "db/tables.h"
#include "procedures/frame.h"
#include "procedures/general/steps.h"

namespace quorvex {

namespace general {

RunParameters runParameters(const frame::RunInputs& inputs, const std::string& univCode) {
  RunParameters run;
  run.inputs = inputs;
  const char exam = inputs.examNo[0];
  run.prevExamNo = exam > 'A' ? std::string(1, static_cast<char>(exam - 1)) : inputs.examNo;
  run.iaOnly = inputs.iaMarksOnly;
  run.univCode = univCode;
  run.rules = universityRules(univCode);
  return run;
}

namespace {

// Step 1 and the IA marks: the three work tables, rebuilt from scratch. Counts the rows the result
// table was made with.
Counted computeMarks(ProcedureContext& context, StatementRunner& runner, const RunParameters& run) {
  context.op.caption("Step 1");
  Status s = frame::clearWorkTables(context, runner);
  if (s.ok()) s = buildPercentTable(runner, run);
  if (s.ok()) s = buildIaTable(runner, run);
  if (!s.ok()) return {s};
  const Counted results = buildResultTable(runner, run);
  if (!results.ok()) return results;
  if (run.rules.addsUnretainedIaPapers) s = addUnretainedIaPapers(runner, run);
  return {s, results.value};
}

// Steps 2 to 4: the result rows whose paper has no mark yet go into TABULATE. Counts the rows
// written.
Counted writeMarks(ProcedureContext& context, StatementRunner& runner, const RunParameters& run) {
  Status s = frame::deleteAndProcess(runner, run.inputs);
  if (s.ok() && run.rules.replacesComputedRows) {
    context.op.caption("Step 2");
    s = replaceComputedRows(runner, run);
  }
  if (!s.ok()) return {s};
  return frame::writeUnmarkedRows(context, runner, run.inputs, run.noVal, localToday());
}

// The run from the window's inputs to its end, in the order of its steps. Stops and the normal end
// show their own messages; a failure is handed up unshown, for the procedure to report once.
RunResult runSteps(ProcedureContext& context) {
  const frame::RunInputs inputs = frame::readInputs(context.controls);
  if (!frame::inputsEntered(context, inputs)) return ended(Outcome::Refused);
  frame::keepDatabaseNames(context, inputs);
  // Both names and the semester become parts of statements (databases, result + letter).
  if (!frame::namesAccepted(context,
                            {{"Prev. Database", inputs.prevDb}, {"Curr. Database", inputs.currDb}}) ||
      !frame::examNoAccepted(context, inputs.examNo)) {
    return ended(Outcome::Refused);
  }
  RunParameters run = runParameters(inputs, context.univCode);
  // The letter before the semester names the student table's columns of the previous examination
  // ("fmarksB"); a lower-case semester has a letter before it that is no letter at all.
  if (!frame::namesAccepted(context, {{"Previous examination", run.prevExamNo}}))
    return ended(Outcome::Refused);
  StatementRunner runner = frame::workTableRunner(context, {std::string(tables::kIaTable)});

  std::unique_ptr<RunLock> runLock;
  const Status switched = frame::switchToCurrentDatabase(context, inputs, &runLock);
  if (!switched.ok()) return {switched};
  const StepResult<std::string> noVal = frame::lookUpNumberOfValuations(runner, inputs);
  if (!noVal.ok()) return {noVal.status};
  run.noVal = noVal.value;
  if (!frame::confirmed(context)) return ended(Outcome::Completed);

  const Counted results = computeMarks(context, runner, run);
  if (!results.ok()) return {results.status};
  if (results.value <= 0) return ended(frame::stopWithNoRecords(context));
  if (inputs.verificationList) return ended(frame::showVerificationSheet(context));

  const Counted created = writeMarks(context, runner, run);
  if (!created.ok()) return {created.status};
  frame::reportCreated(context, created.value);
  context.op.caption("Utility");
  return ended(Outcome::Completed);
}

}  // namespace

}  // namespace general

Outcome QUELT_UPD_COVID(ProcedureContext& context) {
  return frame::finishRun(context, general::runSteps(context));
}

}  // namespace quorvex
