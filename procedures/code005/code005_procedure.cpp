#include "procedures/code005/code005_procedure.h"

#include "db/entry_date.h"
#include "procedures/code005/code005_statements.h"
#include "procedures/frame.h"

namespace quorvex {

namespace {

// What one run works with: what every run has, the letter of the previous examination (whose
// totals the student table keeps in columns named after it) and the degree's number of valuations.
struct Run {
  frame::Run common;
  const std::string prevExamNo;
  std::string noVal;
};

// The first examination ("A") has no previous one to take a percentage from.
bool semesterHasPrevious(ProcedureContext& context, const std::string& examNo) {
  if (examNo > "A") return true;
  context.op.message("Invalid Exam", Icon::Exclamation);
  return false;
}

std::string previousExamNo(const std::string& examNo) {
  return std::string(1, static_cast<char>(examNo[0] - 1));
}

// The semester and the letter before it become table and column names ("resultC", "fmarksB").
bool namesAccepted(ProcedureContext& context, const frame::RunInputs& inputs, const std::string& prevExamNo) {
  if (!frame::examNoAccepted(context, inputs.examNo)) return false;
  return frame::namesAccepted(context,
                              {{"Previous examination", prevExamNo}, {"Curr. Database", inputs.currDb}});
}

// Step 1: the previous examination's percentage of each student of the range who has college marks.
Status buildPercentTable(Run& run) {
  frame::Run& common = run.common;
  const Sql q = common.sql();
  Status s = common.execute(code005::createPercentTable(q, common.inputs, run.prevExamNo));
  if (!s.ok()) return s;
  return common.executeInOrder({code005::addPercentColumn(q), code005::addHalfPercentColumn(q),
                                code005::addDeletedColumn(q), code005::maximumOneWhereNoMarks(q),
                                code005::setPercent(q), code005::setHalfPercent(q)});
}

// Still step 1: the marks per student and paper. Counts the result rows.
Counted buildResultTable(frame::Run& common) {
  return common.executeCounted(code005::createResultTable(common.sql(), common.inputs));
}

// Step 1 whole: the two work tables, rebuilt from scratch. Counts the result rows.
Counted computeMarks(Run& run) {
  run.common.context.op.caption("Step 1");
  Status s = frame::clearWorkTables(run.common);
  if (s.ok()) s = buildPercentTable(run);
  if (!s.ok()) return {s};
  return buildResultTable(run.common);
}

// Steps 3 and 4: the marks into TABULATE, never over marks already there. Counts the rows created.
Counted writeMarks(Run& run) {
  const Status s = frame::deleteAndProcess(run.common);
  if (!s.ok()) return {s};
  return frame::writeUnmarkedRows(run.common, run.noVal);
}

// The run from the window's inputs to its end, in the order of its steps. Stops and the normal end
// show their own messages; a failure is handed up unshown, for the procedure to report once.
RunResult runSteps(ProcedureContext& context, const std::tm& runDate) {
  const frame::RunInputs inputs = frame::readInputs(context.controls);
  if (!frame::inputsEntered(context, inputs)) return ended(Outcome::Refused);
  frame::keepDatabaseNames(context, inputs);
  if (!semesterHasPrevious(context, inputs.examNo)) return ended(Outcome::Refused);
  const std::string prevExamNo = previousExamNo(inputs.examNo);
  if (!namesAccepted(context, inputs, prevExamNo)) return ended(Outcome::Refused);
  Run run{{context, inputs, frame::workTableRunner(context), runDate}, prevExamNo, {}};

  // From here on unqualified tables are those of the current examination, also after the run.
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

Outcome ORVA_UPD_COVID(ProcedureContext& context) { return ORVA_UPD_COVID(context, localToday()); }

Outcome ORVA_UPD_COVID(ProcedureContext& context, const std::tm& runDate) {
  return frame::finishRun(context, runSteps(context, runDate));
}

}  // namespace quorvex
