#include "procedures/code005/code005_statements.h"

#include "db/tables.h"

namespace quorvex::code005 {

namespace {

Slot percentTable() { return Slot::table(tables::kPercentTable); }

}  // namespace

Statement createPercentTable(const Sql& q, const frame::RunInputs& in, const std::string& prevExamNo) {
  return q.render(
      "SELECT s.fdegree, s.fexamno, s.fregno, s.fcollcode, {maxTotal} AS fmaxmarks, {total} AS fmarks"
      " INTO {percent} "
      "FROM {student} s "
      "INNER JOIN {result} r "
      "ON s.fdegree = r.fdegree AND s.fregno = r.fregno "
      "WHERE r.factive = 'T' AND r.fdegree = :degree AND r.fexamno = :examNo "
      "AND r.fregno BETWEEN :regNoFrom AND :regNoTo "
      "AND r.fregno IN (SELECT c.fregno FROM {collegeMarks} c)",
      {{"maxTotal", Slot::sql(q.isnull("s." + q.quote("fmaxmarks" + prevExamNo), "1"))},
       {"total", Slot::sql(q.isnull("s." + q.quote("fmarks" + prevExamNo), "0"))},
       {"percent", percentTable()},
       {"student", Slot::table(tables::kExamDb, tables::kStudent)},
       {"result", Slot::table(tables::result(in.examNo))},
       {"collegeMarks", Slot::table(tables::kCollegeMarks)}},
      frame::rangeOf(in));
}

Statement addPercentColumn(const Sql& q) {
  return q.addColumn(tables::kPercentTable, "fpercent", ColumnType::Decimal12_2);
}

Statement addHalfPercentColumn(const Sql& q) {
  return q.addColumn(tables::kPercentTable, "f50per", ColumnType::Decimal12_2);
}

Statement addDeletedColumn(const Sql& q) {
  return q.addColumn(tables::kPercentTable, "fdeleted", ColumnType::Varchar1);
}

Statement maximumOneWhereNoMarks(const Sql& q) {
  return q.render("UPDATE {percent} SET fmaxmarks = 1 WHERE fmaxmarks = 0 AND fmarks = 0",
                  {{"percent", percentTable()}});
}

Statement setPercent(const Sql& q) {
  return q.render("UPDATE {percent} SET fpercent = ROUND({ratio}, 2)",
                  {{"percent", percentTable()}, {"ratio", Slot::sql(q.divide("fmarks * 100", "fmaxmarks"))}});
}

Statement setHalfPercent(const Sql& q) {
  return q.render("UPDATE {percent} SET f50per = ROUND({half}, 2)",
                  {{"percent", percentTable()}, {"half", Slot::sql(q.divide("fpercent", "2"))}});
}

Statement createResultTable(const Sql& q, const frame::RunInputs& in) {
  // The college marks of the group: a negative entry (-1, absent) counts as 0, a null adds nothing,
  // and a group of nulls only stays null.
  const std::string ia = "SUM(CASE WHEN M1.fmarks11 < 0 THEN 0 ELSE M1.fmarks11 END)";
  const std::string awarded = "ROUND(" + q.divide("(P1.f50per + " + ia + ") * S1.fsmaxmarks", "100") + ", 0)";
  // Written from the percentage table (one row per student) across to the holding table: SQL Server
  // orders the joins itself, while SQLite keeps a cross join's order and then finds each student's
  // college marks through the holding table's index. Joined the other way round, SQLite scanned the
  // percentage table once per college mark, and the step grew with the square of the students.
  return q.render(
      "SELECT M1.fdegree AS FDEGREE, M1.fexamno AS FEXAMNO, M1.fregno AS FREGNO, {paper} AS FSUBCODE, "
      "P1.fcollcode AS FCOLLCODE, M1.fregno AS FREGCODE, 'C' AS FMETYPE, "
      "S1.fqpcode AS FQPCODE, P1.fmaxmarks AS FMAXMARKS, P1.fmarks AS FTOTMARKS, "
      "P1.fpercent AS FPERCENT, P1.f50per AS F50PER, 50 AS FIAMAX, "
      "{ia} AS FIAMARKS, {ia} AS FIAPER, {ia} AS FIA50PER, "
      "P1.f50per + {ia} AS F100MARKS, S1.fsmaxmarks AS FSMAXMARKS, {awarded} AS FACTMARKS, "
      "{awarded} AS FUNIVMARKS, 'F' AS FDELETED"
      " INTO {result} "
      "FROM {percent} P1 "
      "CROSS JOIN {collegeMarks} M1 "
      "INNER JOIN {subject} S1 "
      "ON M1.fdegree = S1.fdegree AND M1.fexamno = S1.fexamno AND {subjectCode} = S1.fsubcode "
      "WHERE M1.fdegree = P1.fdegree AND M1.fregno = P1.fregno "
      "AND M1.fdegree = :degree AND M1.fexamno = :examNo AND M1.fregno BETWEEN :regNoFrom AND :regNoTo "
      "GROUP BY M1.fdegree, M1.fexamno, M1.fregno, {paper}, P1.fcollcode, M1.fregno, S1.fqpcode, "
      "P1.fmaxmarks, P1.fmarks, P1.fpercent, P1.f50per, S1.fsmaxmarks "
      "ORDER BY M1.fdegree, M1.fexamno, M1.fregno, {paper}",
      {{"paper", Slot::sql(q.concat("S1.fsubcode", "S1.fssubcode"))},
       {"ia", Slot::sql(ia)},
       {"awarded", Slot::sql(awarded)},
       {"result", Slot::table(tables::kResultTable)},
       {"percent", percentTable()},
       {"collegeMarks", Slot::table(tables::kCollegeMarks)},
       {"subject", Slot::table(tables::kSubject)},
       {"subjectCode", Slot::sql(q.left("M1.fsubcode", 4))}},
      frame::rangeOf(in));
}

}  // namespace quorvex::code005
