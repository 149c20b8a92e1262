// Step 2 of writing (codes 023 and 035): their earlier computed rows are replaced, not kept.
#include "db/tables.h"
#include "procedures/general/steps.h"

namespace quorvex::general {

namespace {

// FDELETED 'X' on the computed rows of the range that carry a mark and that this run computes again.
Statement markComputedRowsAgain(const Sql& q, const RunParameters& run) {
  const auto& in = run.inputs;
  const std::string tabulate = q.table(tables::kTabulate);
  return q.statement(
      "UPDATE " + tabulate + " SET FDELETED = 'X' WHERE EXISTS (SELECT * FROM " +
          q.table(tables::kResultTable) + " R WHERE R.FDEGREE = " + tabulate + ".FDEGREE AND R.FEXAMNO = " +
          tabulate + ".FEXAMNO AND R.FREGNO = " + tabulate + ".FREGNO AND R.FSUBCODE = " + tabulate +
          ".FSUBCODE) AND FDEGREE = ? AND FEXAMNO = ? AND FREGNO BETWEEN ? AND ?"
          " AND FREGNO IS NOT NULL AND FREGNO <> '' AND FSUBCODE IS NOT NULL AND FSUBCODE <> '' AND " +
          q.isnull("FMARKS11", "-1") + " > -1 AND FMETYPE = 'C'",
      {in.degree, in.examNo, in.regNoFrom, in.regNoTo});
}

Statement deleteMarkedComputedRows(const Sql& q, const RunParameters& run) {
  return q.statement("DELETE FROM " + q.table(tables::kTabulate) +
                         " WHERE FDEGREE = ? AND FEXAMNO = ? AND FDELETED = 'X' AND FMETYPE = 'C'",
                     {run.inputs.degree, run.inputs.examNo});
}

}  // namespace

Status replaceComputedRows(StatementRunner& runner, const RunParameters& run) {
  Sql q = runner.sql();
  Status s = runner.execute(markComputedRowsAgain(q, run));
  if (s.ok()) s = runner.execute(deleteMarkedComputedRows(q, run));
  return s;
}

}  // namespace quorvex::general
