#include "procedures/code005/code005_statements.h"

#include "db/tables.h"

namespace quorvex::code005 {

namespace {

std::vector<Value> rangeOf(const frame::RunInputs& in) {
  return {in.degree, in.examNo, in.regNoFrom, in.regNoTo};
}

std::string percentTable(const Sql& q) { return q.table(tables::kPercentTable); }

}  // namespace

Statement createPercentTable(const Sql& q, const frame::RunInputs& in, const std::string& prevExamNo) {
  const std::string maxTotal = "s." + q.quote("fmaxmarks" + prevExamNo);
  const std::string total = "s." + q.quote("fmarks" + prevExamNo);
  const std::string select = "s.fdegree, s.fexamno, s.fregno, s.fcollcode, " + q.isnull(maxTotal, "1") +
                             " AS fmaxmarks, " + q.isnull(total, "0") + " AS fmarks";
  const std::string rest =
      "FROM " + q.table(tables::kExamDb, tables::kStudent) +
      " s "
      "INNER JOIN " +
      q.table(tables::result(in.examNo)) +
      " r "
      "ON s.fdegree = r.fdegree AND s.fregno = r.fregno "
      "WHERE r.factive = 'T' AND r.fdegree = ? AND r.fexamno = ? AND r.fregno BETWEEN ? AND ? "
      "AND r.fregno IN (SELECT c.fregno FROM " +
      q.table(tables::kCollegeMarks) + " c)";
  return q.selectInto(tables::kPercentTable, select, rest, rangeOf(in));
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
  return q.statement("UPDATE " + percentTable(q) + " SET fmaxmarks = 1 WHERE fmaxmarks = 0 AND fmarks = 0");
}

Statement setPercent(const Sql& q) {
  return q.statement("UPDATE " + percentTable(q) + " SET fpercent = ROUND(" +
                     q.divide("fmarks * 100", "fmaxmarks") + ", 2)");
}

Statement setHalfPercent(const Sql& q) {
  return q.statement("UPDATE " + percentTable(q) + " SET f50per = ROUND(" + q.divide("fpercent", "2") +
                     ", 2)");
}

Statement createResultTable(const Sql& q, const frame::RunInputs& in) {
  // The college marks of the group: a negative entry (-1, absent) counts as 0, a null adds nothing,
  // and a group of nulls only stays null.
  const std::string ia = "SUM(CASE WHEN M1.fmarks11 < 0 THEN 0 ELSE M1.fmarks11 END)";
  const std::string paper = q.concat("S1.fsubcode", "S1.fssubcode");
  const std::string awarded = "ROUND(" + q.divide("(P1.f50per + " + ia + ") * S1.fsmaxmarks", "100") + ", 0)";
  const std::string select =
      "M1.fdegree AS FDEGREE, M1.fexamno AS FEXAMNO, M1.fregno AS FREGNO, " + paper +
      " AS FSUBCODE, P1.fcollcode AS FCOLLCODE, M1.fregno AS FREGCODE, 'C' AS FMETYPE, "
      "S1.fqpcode AS FQPCODE, P1.fmaxmarks AS FMAXMARKS, P1.fmarks AS FTOTMARKS, "
      "P1.fpercent AS FPERCENT, P1.f50per AS F50PER, 50 AS FIAMAX, " +
      ia + " AS FIAMARKS, " + ia + " AS FIAPER, " + ia +
      " AS FIA50PER, "
      "P1.f50per + " +
      ia + " AS F100MARKS, S1.fsmaxmarks AS FSMAXMARKS, " + awarded + " AS FACTMARKS, " + awarded +
      " AS FUNIVMARKS, 'F' AS FDELETED";
  // Written from the percentage table (one row per student) across to the holding table: SQL Server
  // orders the joins itself, while SQLite keeps a cross join's order and then finds each student's
  // college marks through the holding table's index. Joined the other way round, SQLite scanned the
  // percentage table once per college mark, and the step grew with the square of the students.
  const std::string rest = "FROM " + percentTable(q) +
                           " P1 "
                           "CROSS JOIN " +
                           q.table(tables::kCollegeMarks) +
                           " M1 "
                           "INNER JOIN " +
                           q.table(tables::kSubject) +
                           " S1 "
                           "ON M1.fdegree = S1.fdegree AND M1.fexamno = S1.fexamno AND " +
                           q.left("M1.fsubcode", 4) +
                           " = S1.fsubcode "
                           "WHERE M1.fdegree = P1.fdegree AND M1.fregno = P1.fregno "
                           "AND M1.fdegree = ? AND M1.fexamno = ? AND M1.fregno BETWEEN ? AND ? "
                           "GROUP BY M1.fdegree, M1.fexamno, M1.fregno, " +
                           paper +
                           ", P1.fcollcode, M1.fregno, S1.fqpcode, "
                           "P1.fmaxmarks, P1.fmarks, P1.fpercent, P1.f50per, S1.fsmaxmarks "
                           "ORDER BY M1.fdegree, M1.fexamno, M1.fregno, " +
                           paper;
  return q.selectInto(tables::kResultTable, select, rest, rangeOf(in));
}

}  // namespace quorvex::code005
