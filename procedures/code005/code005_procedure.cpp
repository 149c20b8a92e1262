#include "procedures/code005/code005_procedure.h"

#include "db/entry_date.h"
#include "procedures/code005/code005_statements.h"
#include "procedures/frame.h"

namespace quorvex {

namespace {

// What one run works with besides the window: the boxes as read, the letter of the previous
// examination (whose totals the student table keeps in columns named after it) and the degree's
// number of valuations.
struct Run {
  ProcedureContext& context;
  StatementRunner runner;
  frame::RunInputs in;
  std::string prevExamNo;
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
bool namesAccepted(Run& run) {
  if (!frame::examNoAccepted(run.context, run.in.examNo)) return false;
  return frame::namesAccepted(run.context,
                              {{"Previous examination", run.prevExamNo}, {"Curr. Database", run.in.currDb}});
}

// Step 1: the previous examination's percentage of each student of the range who has college marks.
Status buildPercentTable(Run& run) {
  const Sql q = run.runner.sql();
  Status s = run.runner.execute(code005::createPercentTable(q, run.in, run.prevExamNo));
  if (!s.ok()) return s;
  return run.runner.executeInOrder({code005::addPercentColumn(q), code005::addHalfPercentColumn(q),
                                    code005::addDeletedColumn(q), code005::maximumOneWhereNoMarks(q),
                                    code005::setPercent(q), code005::setHalfPercent(q)});
}

// Still step 1: the marks per student and paper; `rows` gets the number of result rows.
Status buildResultTable(Run& run, long long* rows) {
  return run.runner.execute(code005::createResultTable(run.runner.sql(), run.in), rows);
}

// Steps 3 and 4: the marks into TABULATE, never over marks already there, and the count created.
Outcome writeMarks(Run& run, const std::tm& runDate) {
  ProcedureContext& context = run.context;
  Status s = frame::deleteAndProcess(context, run.runner);
  if (!s.ok()) return frame::reportFailure(context, s);

  long long created = 0;
  s = frame::writeUnmarkedRows(context, run.runner, run.in, run.noVal, runDate, &created);
  if (!s.ok()) return frame::reportFailure(context, s);
  frame::reportCreated(context, created);

  context.op.caption("Utility");
  return Outcome::Completed;
}

}  // namespace

Outcome ORVA_UPD_COVID(ProcedureContext& context) { return ORVA_UPD_COVID(context, localToday()); }

Outcome ORVA_UPD_COVID(ProcedureContext& context, const std::tm& runDate) {
  if (!frame::inputsEntered(context)) return Outcome::Refused;
  Run run{context, frame::workTableRunner(context), frame::readInputs(context), {}, {}};
  if (!semesterHasPrevious(context, run.in.examNo)) return Outcome::Refused;
  run.prevExamNo = previousExamNo(run.in.examNo);
  if (!namesAccepted(run)) return Outcome::Refused;

  // From here on unqualified tables are those of the current examination, also after the run.
  Status s = frame::switchToCurrentDatabase(context, run.in);
  if (!s.ok()) return frame::reportFailure(context, s);
  s = frame::lookUpNumberOfValuations(run.runner, run.in, &run.noVal);
  if (!s.ok()) return frame::reportFailure(context, s);
  if (!frame::confirmed(context)) return Outcome::Completed;

  context.op.caption("Step 1");
  s = frame::clearWorkTables(context, run.runner);
  if (!s.ok()) return frame::reportFailure(context, s);
  s = buildPercentTable(run);
  if (!s.ok()) return frame::reportFailure(context, s);
  long long resultRows = 0;
  s = buildResultTable(run, &resultRows);
  if (!s.ok()) return frame::reportFailure(context, s);
  if (resultRows <= 0) return frame::stopWithNoRecords(context);
  if (context.controls.verificationList) return frame::showVerificationSheet(context);
  return writeMarks(run, runDate);
}

}  // namespace quorvex
