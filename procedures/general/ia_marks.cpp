// The IA marks of the current examination: every retained IA component with a mark in TABULATE, and
// every one the student was absent in, counted with 0.
#include "db/tables.h"
#include "procedures/general/steps.h"

namespace quorvex::general {

namespace {

// The retained IA component that a row of `alias` belongs to.
std::string retainedIaComponent(const Sql& q, const std::string& alias) {
  return "EXISTS (SELECT * FROM " + q.table(tables::kSubject) + " S WHERE S.FDEGREE = " + alias +
         ".FDEGREE AND S.FEXAMNO = " + alias + ".FEXAMNO AND " + q.concat("S.FSUBCODE", "S.FSSUBCODE") +
         " = " + alias + ".FSUBCODE AND S.FINTASS = 'T' AND S.FRETAIN = 'T')";
}

Statement iaTable(const Sql& q, const RunParameters& run) {
  const auto& in = run.inputs;
  return q.selectInto(
      tables::kIaTable, "T.FDEGREE, T.FEXAMNO, T.FREGNO, T.FSUBCODE, T.FMARKS11, T.FMARKS12, 'F' AS FDELETED",
      "FROM " + q.table(tables::kTabulate) +
          " T WHERE T.FDEGREE = ? AND T.FEXAMNO = ? AND T.FREGNO BETWEEN ? AND ?"
          " AND T.FMARKS11 IS NOT NULL AND T.FMARKS11 > -1 AND " +
          retainedIaComponent(q, "T") +
          " UNION SELECT A.FDEGREE, A.FEXAMNO, A.FREGNO, A.FSUBCODE, 0, 0, 'F' FROM " +
          q.table(tables::kAbsent) +
          " A WHERE A.FABSTYPE = 'A' AND A.FDEGREE = ? AND A.FEXAMNO = ? AND A.FREGNO BETWEEN ? AND ? AND " +
          retainedIaComponent(q, "A"),
      {in.degree, in.examNo, in.regNoFrom, in.regNoTo, in.degree, in.examNo, in.regNoFrom, in.regNoTo});
}

}  // namespace

Status buildIaTable(StatementRunner& runner, const RunParameters& run) {
  Sql q = runner.sql();
  Status s = runner.execute(q.dropIfExists(tables::kIaTable));
  if (s.ok()) s = runner.execute(iaTable(q, run));
  return s;
}

}  // namespace quorvex::general
