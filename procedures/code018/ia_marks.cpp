#include "procedures/code018/ia_marks.h"

#include "db/tables.h"
#include "procedures/code018/code018_sql.h"
#include "procedures/code018/missing_marks.h"

namespace quorvex::code018 {

Statement createIaTotals(const Sql& q, const Inputs& in, const WorkTables& t) {
  const std::string obtained = "SUM(CASE WHEN t.fmarks11 > 0 THEN t.fmarks11 ELSE 0 END)";
  const std::string group = q.left("s.fsubcode", 4);
  const std::string select = "r.fdegree, r.fexamno, r.fcollcode, " + group +
                             " AS fsubcode, r.fregno, "
                             "SUM(s.fsmaxmarks) AS fsmaxmarks, " +
                             obtained + " AS fmarks11, " + obtained + " AS fmarks12";
  const std::string rest =
      "FROM " + q.table(tables::result(in.semester)) +
      " r "
      "INNER JOIN " +
      q.table(tables::marks(in.semester)) +
      " m "
      "ON r.fdegree = m.fdegree AND r.fexamno = m.fexamno AND r.fregno = m.fregno "
      "INNER JOIN " +
      q.table(tables::kSubject) + " s ON " + samePaper(q, "m", "s") +
      " "
      "LEFT OUTER JOIN " +
      q.table(tables::kTabulate) +
      " t "
      "ON m.fdegree = t.fdegree AND m.fexamno = t.fexamno AND m.fregno = t.fregno AND m.fsubcode = t.fsubcode "
      "WHERE s.fintass = 'T' AND " +
      inDegreeSemesterRange("r") +
      " "
      "GROUP BY r.fdegree, r.fexamno, r.fcollcode, " +
      group + ", r.fregno";
  return q.selectInto(t.e5, select, rest, degreeSemesterRange(in));
}

Statement createIaRows(const Sql& q, const Inputs& in, const WorkTables& t) {
  const std::string select =
      "DISTINCT M1.fdegree AS FDEGREE, M1.fexamno AS FEXAMNO, M1.fregno AS FREGNO, M1.fsubcode AS FSUBCODE, "
      "R1.fcollcode AS fcollcode, M1.fregno AS fregcode, p4.fmarks11 AS fmarks11, p4.fmarks11 AS fmarks12, "
      "'P' AS FMETYPE, S1.fqpcode AS FQPCODE, '' AS fdeleted, p4.fsmaxmarks AS FSMAXMARKS";
  const std::string rest = "FROM " + q.table(t.e3) +
                           " M1 "
                           "INNER JOIN " +
                           q.table(tables::kSubject) + " S1 ON " + samePaper(q, "M1", "S1") +
                           " "
                           "INNER JOIN " +
                           q.table(t.e5) +
                           " p4 "
                           "ON M1.fdegree = p4.fdegree AND M1.fregno = p4.fregno AND " +
                           q.left("M1.fsubcode", 4) +
                           " = p4.fsubcode "
                           "INNER JOIN " +
                           q.table(tables::result("B")) +
                           " R1 ON R1.fdegree = M1.fdegree AND R1.fregno = M1.fregno "
                           "WHERE " +
                           inDegreeSemesterRange("M1") +
                           " "
                           "AND (S1.fintass IS NULL OR S1.fintass <> 'T')";
  return q.selectInto(t.e6, select, rest, degreeSemesterRange(in));
}

Statement insertFromIaMarks(const Sql& q, const Inputs& in, const WorkTables& t, long long stamp) {
  const std::string mark = "ROUND(" + q.divide("M1.fmarks11 * s.fsmaxmarks", "M1.fsmaxmarks") + ", 0)";
  return q.statement(
      insertMarksRow(q) +
          "SELECT DISTINCT M1.fdegree, M1.fexamno, M1.fregno, M1.fsubcode, M1.fcollcode, M1.fregno, " + mark +
          ", " + mark + ", M1.fmetype, M1.fqpcode, " + std::to_string(stamp) +
          " "
          "FROM " +
          q.table(t.e6) +
          " M1 "
          "INNER JOIN " +
          q.table(tables::kSubject) + " s ON " + samePaper(q, "M1", "s") +
          " "
          "WHERE " +
          inDegreeSemesterRange("M1") +
          " "
          "AND (M1.fdeleted IS NULL OR M1.fdeleted <> 'X')",
      degreeSemesterRange(in));
}

Counted totalIaMarks(Run& run) { return run.executeCounted(createIaTotals(run.sql(), run.in, run.tables)); }

Counted selectIaRows(Run& run) { return run.executeCounted(createIaRows(run.sql(), run.in, run.tables)); }

Counted markIaRowsWithMarks(Run& run) {
  return run.executeCounted(markPapersWithMarks(run.sql(), run.in, run.tables.e6));
}

Counted insertIaMarks(Run& run) {
  return run.executeCounted(insertFromIaMarks(run.sql(), run.in, run.tables, run.stamp));
}

}  // namespace quorvex::code018
