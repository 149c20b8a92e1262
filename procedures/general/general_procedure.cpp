// QUELT_UPD_COVID: awards each student in range a mark in every paper of the current examination,
// from the previous examination's percentage and the current IA marks, and writes the marks into
// TABULATE as computed rows (or, on request, only lists them on the verification sheet).
#include "procedures/general/general_procedure.h"

#include "db/entry_date.h"
#include "db/tables.h"
#include "procedures/frame.h"
#include "procedures/general/steps.h"
#include "procedures/university_rules.h"

namespace quorvex {

namespace general {

RunParameters runParameters(ProcedureContext& context, const frame::RunInputs& inputs) {
  RunParameters run;
  run.inputs = inputs;
  const char exam = inputs.examNo[0];
  run.prevExamNo = exam > 'A' ? std::string(1, static_cast<char>(exam - 1)) : inputs.examNo;
  run.iaOnly = context.controls.iaMarksOnly;
  run.univCode = context.univCode;
  run.degreeBox = context.controls.text[kDegree];
  run.regNoFromBox = context.controls.text[kRegNoFrom];
  run.regNoToBox = context.controls.text[kRegNoTo];
  return run;
}

namespace {

// Step 1 and the IA marks: the three work tables, rebuilt from scratch. `results` gets the number
// of rows the result table was made with.
Status computeMarks(ProcedureContext& context, StatementRunner& runner, const RunParameters& run,
                    long long* results) {
  context.op.caption("Step 1");
  Status s = frame::clearWorkTables(context, runner);
  if (s.ok()) s = buildPercentTable(runner, run);
  if (s.ok()) s = buildIaTable(runner, run);
  if (s.ok()) s = buildResultTable(runner, run, results);
  if (s.ok() && universityRules(run.univCode).addsUnretainedIaPapers) s = addUnretainedIaPapers(runner, run);
  return s;
}

// Steps 2 to 4: the result rows whose paper has no mark yet go into TABULATE. `created` gets the
// number of rows written.
Status writeMarks(ProcedureContext& context, StatementRunner& runner, const RunParameters& run,
                  long long* created) {
  Status s = frame::deleteAndProcess(context, runner);
  if (s.ok() && universityRules(run.univCode).replacesComputedRows) {
    context.op.caption("Step 2");
    s = replaceComputedRows(runner, run);
  }
  if (!s.ok()) return s;
  return frame::writeUnmarkedRows(context, runner, run.inputs, run.noVal, localToday(), created);
}

}  // namespace

}  // namespace general

Outcome QUELT_UPD_COVID(ProcedureContext& context) {
  using namespace general;
  if (!frame::inputsEntered(context)) return Outcome::Refused;
  const frame::RunInputs inputs = frame::readInputs(context);
  // Both names and the semester become parts of statements (databases, result + letter).
  if (!frame::namesAccepted(context,
                            {{"Prev. Database", inputs.prevDb}, {"Curr. Database", inputs.currDb}}) ||
      !frame::examNoAccepted(context, inputs.examNo)) {
    return Outcome::Refused;
  }
  RunParameters run = runParameters(context, inputs);
  // The letter before the semester names the student table's columns of the previous examination
  // ("fmarksB"); a lower-case semester has a letter before it that is no letter at all.
  if (!frame::namesAccepted(context, {{"Previous examination", run.prevExamNo}})) return Outcome::Refused;
  StatementRunner runner = frame::workTableRunner(context, {std::string(tables::kIaTable)});

  Status s = frame::switchToCurrentDatabase(context, inputs);
  if (s.ok()) s = frame::lookUpNumberOfValuations(runner, inputs, &run.noVal);
  if (!s.ok()) return frame::reportFailure(context, s);
  if (!frame::confirmed(context)) return Outcome::Completed;

  long long results = 0;
  s = computeMarks(context, runner, run, &results);
  if (!s.ok()) return frame::reportFailure(context, s);
  if (results <= 0) return frame::stopWithNoRecords(context);
  if (context.controls.verificationList) return frame::showVerificationSheet(context);

  long long created = 0;
  s = writeMarks(context, runner, run, &created);
  if (!s.ok()) return frame::reportFailure(context, s);
  frame::reportCreated(context, created);
  context.op.caption("Utility");
  return Outcome::Completed;
}

}  // namespace quorvex
