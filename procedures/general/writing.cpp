// Step 2 of writing (codes 023 and 035): their earlier computed rows are replaced, not kept.
#include "db/tables.h"
#include "procedures/general/steps.h"

namespace quorvex::general {

namespace {

// FDELETED 'X' on the computed rows of the range that carry a mark and that this run computes again.
// The result table joins the update rather than being searched once per TABULATE row: it has no
// index, and a search per row made a second run over a range grow with the square of its size.
Statement markComputedRowsAgain(const Sql& q, const Run& run) {
  return q.render(
      "UPDATE {tabulate} SET FDELETED = 'X' FROM {result} R"
      " WHERE R.FDEGREE = {tabulate}.FDEGREE AND R.FEXAMNO = {tabulate}.FEXAMNO"
      " AND R.FREGNO = {tabulate}.FREGNO AND R.FSUBCODE = {tabulate}.FSUBCODE"
      " AND {tabulate}.FDEGREE = :degree AND {tabulate}.FEXAMNO = :examNo"
      " AND {tabulate}.FREGNO BETWEEN :regNoFrom AND :regNoTo"
      " AND {tabulate}.FREGNO IS NOT NULL AND {tabulate}.FREGNO <> ''"
      " AND {tabulate}.FSUBCODE IS NOT NULL AND {tabulate}.FSUBCODE <> ''"
      " AND {marks} > -1 AND {tabulate}.FMETYPE = 'C'",
      {{"tabulate", Slot::table(tables::kTabulate)},
       {"result", Slot::table(tables::kResultTable)},
       {"marks", Slot::sql(q.isnull(q.table(tables::kTabulate) + ".FMARKS11", "-1"))}},
      frame::rangeOf(run.common.inputs));
}

Statement deleteMarkedComputedRows(const Sql& q, const Run& run) {
  return q.render(
      "DELETE FROM {tabulate} WHERE FDEGREE = :degree AND FEXAMNO = :examNo AND FDELETED = 'X' AND FMETYPE = 'C'",
      {{"tabulate", Slot::table(tables::kTabulate)}},
      {{"degree", run.common.inputs.degree}, {"examNo", run.common.inputs.examNo}});
}

}  // namespace

Status replaceComputedRows(Run& run) {
  Sql q = run.common.sql();
  Status s = run.common.execute(markComputedRowsAgain(q, run));
  if (s.ok()) s = run.common.execute(deleteMarkedComputedRows(q, run));
  return s;
}

}  // namespace quorvex::general
