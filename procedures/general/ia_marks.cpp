// The IA marks of the current examination: every retained IA component with a mark in TABULATE, and
// every one the student was absent in, counted with 0.
#include "db/tables.h"
#include "procedures/general/steps.h"

namespace quorvex::general {

namespace {

// Both halves keep only the retained IA components of the run's degree and examination, found by
// paper code (subject code followed by sub-code) in one list: since both halves keep only rows of
// that degree and examination, membership selects the same rows as looking up each row's own
// component, and the list is read once instead of once per row.
Statement iaTable(const Sql& q, const Run& run) {
  return q.render(
      "SELECT T.FDEGREE, T.FEXAMNO, T.FREGNO, T.FSUBCODE, T.FMARKS11, T.FMARKS12, 'F' AS FDELETED"
      " INTO {ia}"
      " FROM {tabulate} T WHERE T.FDEGREE = :degree AND T.FEXAMNO = :examNo"
      " AND T.FREGNO BETWEEN :regNoFrom AND :regNoTo AND T.FMARKS11 IS NOT NULL AND T.FMARKS11 > -1"
      " AND T.FSUBCODE IN (SELECT {component} FROM {subject} S WHERE S.FDEGREE = :degree"
      " AND S.FEXAMNO = :examNo AND S.FINTASS = 'T' AND S.FRETAIN = 'T')"
      " UNION SELECT A.FDEGREE, A.FEXAMNO, A.FREGNO, A.FSUBCODE, 0, 0, 'F'"
      " FROM {absent} A WHERE A.FABSTYPE = 'A' AND A.FDEGREE = :degree AND A.FEXAMNO = :examNo"
      " AND A.FREGNO BETWEEN :regNoFrom AND :regNoTo"
      " AND A.FSUBCODE IN (SELECT {component} FROM {subject} S WHERE S.FDEGREE = :degree"
      " AND S.FEXAMNO = :examNo AND S.FINTASS = 'T' AND S.FRETAIN = 'T')",
      {{"ia", Slot::table(tables::kIaTable)},
       {"tabulate", Slot::table(tables::kTabulate)},
       {"component", Slot::sql(q.concat("S.FSUBCODE", "S.FSSUBCODE"))},
       {"subject", Slot::table(tables::kSubject)},
       {"absent", Slot::table(tables::kAbsent)}},
      frame::rangeOf(run.common.inputs));
}

}  // namespace

Status buildIaTable(Run& run) {
  Sql q = run.common.sql();
  Status s = run.common.execute(q.dropIfExists(tables::kIaTable));
  if (s.ok()) s = run.common.execute(iaTable(q, run));
  return s;
}

}  // namespace quorvex::general
