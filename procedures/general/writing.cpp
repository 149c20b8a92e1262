// Step 2 of writing (codes 023 and 035): their earlier computed rows are replaced, not kept.
#include "db/tables.h"
#include "procedures/general/steps.h"

namespace quorvex::general {

namespace {

// FDELETED 'X' on the computed rows of the range that carry a mark and that this run computes again.
// The result table joins the update rather than being searched once per TABULATE row: it has no
// index, and a search per row made a second run over a range grow with the square of its size.
Statement markComputedRowsAgain(const Sql& q, const RunParameters& run) {
  const auto& in = run.inputs;
  const std::string tabulate = q.table(tables::kTabulate);
  const std::string t = tabulate + ".";
  return q.statement("UPDATE " + tabulate + " SET FDELETED = 'X' FROM " + q.table(tables::kResultTable) +
                         " R WHERE R.FDEGREE = " + t + "FDEGREE AND R.FEXAMNO = " + t +
                         "FEXAMNO AND R.FREGNO = " + t + "FREGNO AND R.FSUBCODE = " + t + "FSUBCODE AND " +
                         t + "FDEGREE = ? AND " + t + "FEXAMNO = ? AND " + t + "FREGNO BETWEEN ? AND ? AND " +
                         t + "FREGNO IS NOT NULL AND " + t + "FREGNO <> '' AND " + t +
                         "FSUBCODE IS NOT NULL AND " + t + "FSUBCODE <> '' AND " +
                         q.isnull(t + "FMARKS11", "-1") + " > -1 AND " + t + "FMETYPE = 'C'",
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
