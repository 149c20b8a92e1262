#include "procedures/frame.h"

#include "db/entry_date.h"
#include "db/tables.h"
#include "db/text.h"
#include "report/verification_sheet.h"

namespace quorvex::frame {

bool inputsEntered(ProcedureContext& context, const RunInputs& inputs) {
  // In focus order, so that the focus goes to the first empty box.
  const std::string* const trimmed[] = {&inputs.degree,  &inputs.examNo, &inputs.regNoFrom,
                                        &inputs.regNoTo, &inputs.prevDb, &inputs.currDb};
  // The box number both indexes the array above and names the control to focus, so the array must
  // keep the order of the box constants.
  for (int box = kDegree; box <= kCurrDb; ++box) {
    if (trimmed[box]->empty()) {
      context.op.message("Information should be entered!!", Icon::Exclamation);
      context.op.focus(box);
      return false;
    }
  }
  return true;
}

void keepDatabaseNames(ProcedureContext& context, const RunInputs& inputs) {
  context.state.prevDb = inputs.prevDb;
  context.state.currDb = inputs.currDb;
}

bool namesAccepted(ProcedureContext& context, const std::vector<std::pair<std::string, std::string>>& names) {
  for (const auto& [caption, value] : names) {
    if (!isPlainIdentifier(value)) {
      context.op.message(
          caption + " '" + echoed(value) + "' is not accepted: use letters, digits and _ only!!",
          Icon::Exclamation);
      return false;
    }
  }
  return true;
}

bool examNoAccepted(ProcedureContext& context, const std::string& examNo) {
  const bool single = examNo.size() == 1 &&
                      ((examNo[0] >= 'A' && examNo[0] <= 'Z') || (examNo[0] >= 'a' && examNo[0] <= 'z') ||
                       (examNo[0] >= '0' && examNo[0] <= '9'));
  if (single) return true;
  context.op.message("Semester '" + echoed(examNo) + "' is not accepted: use one letter or digit!!",
                     Icon::Exclamation);
  context.op.focus(kSemester);
  return false;
}

Params rangeOf(const RunInputs& inputs) {
  return {{"degree", inputs.degree},
          {"examNo", inputs.examNo},
          {"regNoFrom", inputs.regNoFrom},
          {"regNoTo", inputs.regNoTo}};
}

Locked switchToCurrentDatabase(ProcedureContext& context, const RunInputs& inputs) {
  // The lock is taken in the database it guards: SQL Server keeps an application lock per database.
  const Status s = context.db.setDefaultDatabase(inputs.currDb);
  if (!s.ok()) return {s};
  return lockDefaultDatabase(context.db);
}

StepResult<std::string> lookUpNumberOfValuations(StatementRunner& runner, const RunInputs& inputs) {
  Sql q = runner.sql();
  const StepResult<Rows> read =
      queryRows(runner, q.render("SELECT fnoval FROM {degrees} WHERE fdegree = :degree AND fexamno = :examNo",
                                 {{"degrees", Slot::table(tables::kDegree)}},
                                 {{"degree", inputs.degree}, {"examNo", inputs.examNo}}));
  if (!read.ok()) return {read.status};
  const Rows& rows = read.value;
  if (rows.empty()) return {};
  const Value& value = rows.field(0, "fnoval");
  // The product reads the field straight into a text, which a null cannot be.
  if (isNull(value)) return {Status::Failure(errnum::kInvalidUseOfNull, "Invalid use of Null")};
  // fnoval may be a char(n), padded with blanks by the server; "2" is what the writing steps test.
  return {Status::OK(), withoutPadding(toText(value))};
}

bool confirmed(ProcedureContext& context) { return context.op.ask("Are you sure?"); }

Status clearWorkTables(Run& run) {
  PromoteState& state = run.context.state;
  state.percentTable = std::string(tables::kPercentTable);
  state.resultTable = std::string(tables::kResultTable);
  Sql q = run.sql();
  return run.executeInOrder({q.dropIfExists(state.percentTable), q.dropIfExists(state.resultTable)});
}

StatementRunner workTableRunner(ProcedureContext& context, std::vector<std::string> extraWorkTables) {
  PromoteState& state = context.state;
  // The state is captured by reference because the runner can be made before clearWorkTables sets
  // the names; a copy would keep the old ones. The context must therefore outlive the runner.
  return StatementRunner(context.db, [&state, extras = std::move(extraWorkTables)] {
    // ResultTable first: "tmppromot" is part of "tmppromot2".
    std::vector<std::string> names{state.resultTable, state.percentTable};
    names.insert(names.end(), extras.begin(), extras.end());
    return names;
  });
}

Outcome finishRun(ProcedureContext& context, const RunResult& run) {
  if (run.ok()) return run.value;
  context.op.message(run.status.report(), Icon::Exclamation);
  return Outcome::Failed;
}

Status deleteAndProcess(Run& run) {
  const std::string& from = run.inputs.typed.regNoFrom;
  const std::string& to = run.inputs.typed.regNoTo;
  if (!run.inputs.deleteAndProcess || from != to || from.size() != 8) return Status::OK();
  Sql q = run.sql();
  return run.execute(q.render("DELETE FROM {tabulate} WHERE FREGNO = :regNo AND FMETYPE = 'C'",
                              {{"tabulate", Slot::table(tables::kTabulate)}}, {{"regNo", from}}));
}

Status markRowsWithMarks(Run& run) {
  Sql q = run.sql();
  return run.execute(q.render(
      "UPDATE {result} SET FDELETED = 'X' WHERE EXISTS (SELECT * FROM {tabulate} T1"
      " WHERE T1.FDEGREE = {result}.FDEGREE AND T1.FEXAMNO = {result}.FEXAMNO"
      " AND T1.FREGNO = {result}.FREGNO AND T1.FSUBCODE = {result}.FSUBCODE"
      " AND T1.FDEGREE = :degree AND T1.FEXAMNO = :examNo AND T1.FREGNO BETWEEN :regNoFrom AND :regNoTo"
      " AND T1.FREGNO IS NOT NULL AND T1.FREGNO <> '' AND T1.FSUBCODE IS NOT NULL"
      " AND T1.FSUBCODE <> '' AND {marks} > -1)",
      {{"result", Slot::table(run.context.state.resultTable)},
       {"tabulate", Slot::table(tables::kTabulate)},
       {"marks", Slot::sql(q.isnull("T1.FMARKS11", "-1"))}},
      rangeOf(run.inputs)));
}

Counted insertComputedRows(Run& run, const std::string& noVal) {
  Sql q = run.sql();
  // Degrees valued twice get the computed mark in the second valuation too; -1 means "no marks".
  const std::string secondValuation = noVal == "2" ? "funivmarks" : "-1";
  return run.executeCounted(
      q.render("INSERT INTO {tabulate}"
               " (FDEGREE, FEXAMNO, FREGNO, FSUBCODE, FPACKET, FREGCODE, FMETYPE, FENTORD,"
               " FQPCODE, FMARKS11, FMARKS12, FMARKS21, FMARKS22)"
               " SELECT DISTINCT fdegree, fexamno, fregno, fsubcode, fcollcode, fregcode, fmetype,"
               " :entryOrder, fqpcode, funivmarks, funivmarks, {secondValuation}, {secondValuation}"
               " FROM {result} WHERE {deleted} <> 'X'",
               {{"tabulate", Slot::table(tables::kTabulate)},
                {"secondValuation", Slot::sql(secondValuation)},
                {"result", Slot::table(run.context.state.resultTable)},
                {"deleted", Slot::sql(q.isnull("fdeleted", "''"))}},
               {{"entryOrder", dayMonthNumber(run.runDate)}}));
}

Counted writeUnmarkedRows(Run& run, const std::string& noVal) {
  run.context.op.caption("Step 3");
  const Status s = markRowsWithMarks(run);
  if (!s.ok()) return {s};
  run.context.op.caption("Step 4");
  return insertComputedRows(run, noVal);
}

Outcome stopWithNoRecords(ProcedureContext& context) {
  context.op.message("No records found!!", Icon::Exclamation);
  context.op.focus(kDegree);
  // An empty result is a normal stop, so the run does not count as failed.
  return Outcome::Completed;
}

Outcome showVerificationSheet(ProcedureContext& context) {
  const Status shown = Gen_Rep(context);
  // The pointer is reset before the status is looked at, so it also returns to normal after a
  // failed sheet.
  context.op.pointer(Pointer::Default);
  return shown.ok() ? Outcome::Completed : Outcome::Failed;
}

void reportCreated(ProcedureContext& context, long long created) {
  context.op.message("Updated!!\r\nTotal Records Created " + std::to_string(created), Icon::Exclamation);
}

}  // namespace quorvex::frame
