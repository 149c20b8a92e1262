// The IA marks of the current examination: every retained IA component with a mark in TABULATE, and
// every one the student was absent in, counted with 0.
#include "db/tables.h"
#include "procedures/general/steps.h"

namespace quorvex::general {

namespace {

// The paper codes (subject code followed by sub-code) of the retained IA components of the run's
// degree and examination. Both halves of the table keep only rows of that degree and examination, so
// membership in this list selects the same rows as looking up each row's own component, and the list
// is read once instead of once per row.
std::string retainedIaComponents(const Sql& q) {
  return "(SELECT " + q.concat("S.FSUBCODE", "S.FSSUBCODE") + " FROM " + q.table(tables::kSubject) +
         " S WHERE S.FDEGREE = ? AND S.FEXAMNO = ? AND S.FINTASS = 'T' AND S.FRETAIN = 'T')";
}

Statement iaTable(const Sql& q, const RunParameters& run) {
  const auto& in = run.inputs;
  return q.selectInto(
      tables::kIaTable, "T.FDEGREE, T.FEXAMNO, T.FREGNO, T.FSUBCODE, T.FMARKS11, T.FMARKS12, 'F' AS FDELETED",
      "FROM " + q.table(tables::kTabulate) +
          " T WHERE T.FDEGREE = ? AND T.FEXAMNO = ? AND T.FREGNO BETWEEN ? AND ?"
          " AND T.FMARKS11 IS NOT NULL AND T.FMARKS11 > -1 AND T.FSUBCODE IN " +
          retainedIaComponents(q) +
          " UNION SELECT A.FDEGREE, A.FEXAMNO, A.FREGNO, A.FSUBCODE, 0, 0, 'F' FROM " +
          q.table(tables::kAbsent) +
          " A WHERE A.FABSTYPE = 'A' AND A.FDEGREE = ? AND A.FEXAMNO = ? AND A.FREGNO BETWEEN ? AND ?"
          " AND A.FSUBCODE IN " +
          retainedIaComponents(q),
      {in.degree, in.examNo, in.regNoFrom, in.regNoTo, in.degree, in.examNo,  //
       in.degree, in.examNo, in.regNoFrom, in.regNoTo, in.degree, in.examNo});
}

}  // namespace

Status buildIaTable(StatementRunner& runner, const RunParameters& run) {
  Sql q = runner.sql();
  Status s = runner.execute(q.dropIfExists(tables::kIaTable));
  if (s.ok()) s = runner.execute(iaTable(q, run));
  return s;
}

}  // namespace quorvex::general
