#include "procedures/code018/missing_marks.h"

#include "db/tables.h"
#include "procedures/code018/code018_sql.h"

namespace quorvex::code018 {

Statement copyErrorList(const Sql& q, const WorkTables& t) {
  return q.selectInto(t.e3, "*", "FROM " + q.table(tables::kError));
}

Statement markPapersWithMarks(const Sql& q, const Inputs& in, const std::string& table) {
  const std::string m = q.table(table);
  return q.statement(
      "UPDATE " + m + " SET fdeleted = 'X' WHERE EXISTS (SELECT * FROM " + q.table(tables::kTabulate) +
          " t1 "
          "WHERE t1.fdegree = " +
          m + ".fdegree AND t1.fexamno = " + m +
          ".fexamno "
          "AND t1.fregno = " +
          m + ".fregno AND t1.fsubcode = " + m +
          ".fsubcode "
          "AND " +
          inDegreeSemesterRange("t1") +
          " "
          "AND t1.fregno IS NOT NULL AND t1.fregno <> '' AND t1.fsubcode IS NOT NULL AND t1.fsubcode <> '' "
          "AND t1.fmarks11 IS NOT NULL AND t1.fmarks11 > -1)",
      degreeSemesterRange(in));
}

Statement markAbsentPapers(const Sql& q, const Inputs& in, const WorkTables& t) {
  const std::string m = q.table(t.e3);
  return q.statement("UPDATE " + m + " SET fdeleted = 'X' WHERE EXISTS (SELECT * FROM " +
                         q.table(tables::kAbsent) +
                         " t1 "
                         "WHERE t1.fdegree = " +
                         m + ".fdegree AND t1.fexamno = " + m +
                         ".fexamno "
                         "AND t1.fregno = " +
                         m + ".fregno AND t1.fsubcode = " + m +
                         ".fsubcode "
                         "AND " +
                         inDegreeSemesterRange("t1") + ")",
                     degreeSemesterRange(in));
}

Statement insertFromBestPercentage(const Sql& q, const Inputs& in, const WorkTables& t, long long stamp) {
  const std::string mark = "ROUND(" + q.divide("p4.fper * S1.fsmaxmarks", "100") + ", 0)";
  return q.statement(
      insertMarksRow(q) +
          "SELECT DISTINCT M1.fdegree, M1.fexamno, M1.fregno, M1.fsubcode, R1.fcollcode, M1.fregno, " + mark +
          ", " + mark + ", 'C', S1.fqpcode, " + std::to_string(stamp) +
          " "
          "FROM " +
          q.table(t.e3) +
          " M1 "
          "INNER JOIN " +
          q.table(tables::kSubject) + " S1 ON " + samePaper(q, "M1", "S1") +
          " "
          "INNER JOIN " +
          q.table(t.e2) +
          " p4 ON M1.fdegree = p4.fdegree AND M1.fregno = p4.fregno "
          "INNER JOIN " +
          q.table(tables::result(in.semester)) +
          " R1 "
          "ON R1.fdegree = M1.fdegree AND R1.fregno = M1.fregno "
          "WHERE " +
          inDegreeSemesterRange("M1") +
          " "
          "AND (S1.fintass IS NULL OR S1.fintass <> 'T') AND (M1.fdeleted IS NULL OR M1.fdeleted <> 'X')",
      degreeSemesterRange(in));
}

Counted copyMissingList(Run& run) {
  const Counted listed = run.executeCounted(copyErrorList(run.sql(), run.tables));
  if (!listed.ok() || listed.value <= 0) return listed;
  Status s = run.executeCounted(markPapersWithMarks(run.sql(), run.in, run.tables.e3)).status;
  if (s.ok()) s = run.executeCounted(markAbsentPapers(run.sql(), run.in, run.tables)).status;
  return {s, listed.value};
}

Counted insertMarksFromBestPercentage(Run& run) {
  Statement insert = insertFromBestPercentage(run.sql(), run.in, run.tables, run.stamp);
  // --print-sql runs nothing: reporting no rows here lets the printed run show the IA pass too.
  insert.recordedAffected = 0;
  return run.executeCounted(insert);
}

}  // namespace quorvex::code018
