#include "procedures/code018/ia_marks.h"

#include "db/tables.h"
#include "procedures/code018/code018_sql.h"
#include "procedures/code018/missing_marks.h"

namespace quorvex::code018 {

// The outer join to TABULATE keeps an IA paper without a marks row in the group, so its maximum
// still counts. With two IA papers of maximum 25, one marked 20 and the other without a row, the
// group gets 20 out of 50.
Statement createIaTotals(const Sql& q, const Inputs& in, const WorkTables& t) {
  return q.render(
      "SELECT r.fdegree, r.fexamno, r.fcollcode, {group} AS fsubcode, r.fregno, "
      "SUM(s.fsmaxmarks) AS fsmaxmarks, {obtained} AS fmarks11, {obtained} AS fmarks12 "
      "INTO {totals} "
      "FROM {result} r "
      "INNER JOIN {marks} m ON r.fdegree = m.fdegree AND r.fexamno = m.fexamno AND r.fregno = m.fregno "
      "INNER JOIN {subject} s ON {samePaper} "
      "LEFT OUTER JOIN {tabulate} t "
      "ON m.fdegree = t.fdegree AND m.fexamno = t.fexamno AND m.fregno = t.fregno AND m.fsubcode = t.fsubcode "
      "WHERE s.fintass = 'T' "
      "AND r.fdegree = :degree AND r.fexamno = :semester AND r.fregno BETWEEN :regNoFrom AND :regNoTo "
      "GROUP BY r.fdegree, r.fexamno, r.fcollcode, {group}, r.fregno",
      {{"group", Slot::sql(q.left("s.fsubcode", 4))},
       {"obtained", Slot::sql("SUM(CASE WHEN t.fmarks11 > 0 THEN t.fmarks11 ELSE 0 END)")},
       {"totals", Slot::table(t.e5)},
       {"result", Slot::table(tables::result(in.semester))},
       {"marks", Slot::table(tables::marks(in.semester))},
       {"subject", Slot::table(tables::kSubject)},
       {"samePaper", Slot::sql(samePaper(q, "m", "s"))},
       {"tabulate", Slot::table(tables::kTabulate)}},
      degreeSemesterRange(in));
}

// Papers and result rows joined as lists, as the best-percentage insert joins them (see paperCode()
// in code018_sql.h); the select keeps distinct rows.
Statement createIaRows(const Sql& q, const Inputs& in, const WorkTables& t) {
  return q.render(
      "SELECT DISTINCT M1.fdegree AS FDEGREE, M1.fexamno AS FEXAMNO, M1.fregno AS FREGNO, "
      "M1.fsubcode AS FSUBCODE, R1.fcollcode AS fcollcode, M1.fregno AS fregcode, p4.fmarks11 AS fmarks11, "
      "p4.fmarks11 AS fmarks12, 'P' AS FMETYPE, S1.fqpcode AS FQPCODE, '' AS fdeleted, "
      "p4.fsmaxmarks AS FSMAXMARKS "
      "INTO {rows} "
      "FROM {missing} M1 "
      "INNER JOIN (SELECT DISTINCT fdegree, fexamno, {paper} AS fpaper, fqpcode FROM {subject} "
      "WHERE fintass IS NULL OR fintass <> 'T') S1 "
      "ON M1.fdegree = S1.fdegree AND M1.fexamno = S1.fexamno AND S1.fpaper = M1.fsubcode "
      "INNER JOIN {totals} p4 ON M1.fdegree = p4.fdegree AND M1.fregno = p4.fregno AND {group} = p4.fsubcode "
      "INNER JOIN (SELECT DISTINCT fdegree, fregno, fcollcode FROM {resultB}) R1 "
      "ON R1.fdegree = M1.fdegree AND R1.fregno = M1.fregno "
      "WHERE M1.fdegree = :degree AND M1.fexamno = :semester AND M1.fregno BETWEEN :regNoFrom AND :regNoTo",
      {{"rows", Slot::table(t.e6)},
       {"missing", Slot::table(t.e3)},
       {"paper", Slot::sql(paperCode(q))},
       {"subject", Slot::table(tables::kSubject)},
       {"totals", Slot::table(t.e5)},
       {"group", Slot::sql(q.left("M1.fsubcode", 4))},
       {"resultB", Slot::table(tables::result("B"))}},
      degreeSemesterRange(in));
}

// The papers joined as a list (see paperCode() in code018_sql.h); the select keeps distinct rows.
Statement insertFromIaMarks(const Sql& q, const Inputs& in, const WorkTables& t, long long stamp) {
  Params values = degreeSemesterRange(in);
  values.emplace_back("stamp", stamp);
  return q.render(
      "INSERT INTO {tabulate} (FDEGREE, FEXAMNO, FREGNO, FSUBCODE, FPACKET, FREGCODE, FMARKS11, FMARKS12,"
      " FMETYPE, FQPCODE, FENTORD) "
      "SELECT DISTINCT M1.fdegree, M1.fexamno, M1.fregno, M1.fsubcode, M1.fcollcode, M1.fregno, "
      "{mark}, {mark}, M1.fmetype, M1.fqpcode, :stamp "
      "FROM {rows} M1 "
      "INNER JOIN (SELECT DISTINCT fdegree, fexamno, {paper} AS fpaper, fsmaxmarks FROM {subject}) s "
      "ON M1.fdegree = s.fdegree AND M1.fexamno = s.fexamno AND s.fpaper = M1.fsubcode "
      "WHERE M1.fdegree = :degree AND M1.fexamno = :semester AND M1.fregno BETWEEN :regNoFrom AND :regNoTo "
      "AND (M1.fdeleted IS NULL OR M1.fdeleted <> 'X')",
      {{"tabulate", Slot::table(tables::kTabulate)},
       {"mark", Slot::sql("ROUND(" + q.divide("M1.fmarks11 * s.fsmaxmarks", "M1.fsmaxmarks") + ", 0)")},
       {"rows", Slot::table(t.e6)},
       {"paper", Slot::sql(paperCode(q))},
       {"subject", Slot::table(tables::kSubject)}},
      values);
}

Counted totalIaMarks(Run& run) {
  return run.common.executeCounted(createIaTotals(run.common.sql(), run.in, run.tables));
}

Counted selectIaRows(Run& run) {
  return run.common.executeCounted(createIaRows(run.common.sql(), run.in, run.tables));
}

Counted markIaRowsWithMarks(Run& run) {
  return run.common.executeCounted(markPapersWithMarks(run.common.sql(), run.in, run.tables.e6));
}

Counted insertIaMarks(Run& run) {
  return run.common.executeCounted(insertFromIaMarks(run.common.sql(), run.in, run.tables, run.stamp));
}

}  // namespace quorvex::code018
