#include "procedures/code018/previous_percentage.h"

#include "db/tables.h"
#include "procedures/code018/code018_sql.h"

namespace quorvex::code018 {

namespace {

std::string letterText(char letter) { return std::string(1, letter); }

// IA papers, withdrawn and unresulted records left out, within the degree and range, only students
// active in the current semester. Three ?: degree, from, to.
std::string collectionFilters(const Sql& q, const Inputs& in, const std::string& letter) {
  return "(s.fintass IS NULL OR s.fintass <> 'T') AND r.factive = 'T' "
         "AND r.fresult IS NOT NULL AND r.fresult <> '' AND r.fresult <> 'W' "
         "AND r.fdegree = ? AND r.fexamno = '" +
         letter +
         "' AND r.fregno BETWEEN ? AND ? "
         "AND r.fregno IN (SELECT c.fregno FROM " +
         q.table(tables::result(in.semester)) + " c WHERE c.factive = 'T')";
}

// The select of one earlier examination letter: its results, marks and papers under the collection's
// filters, students left out excluded.
std::string collectLetter(const Sql& q, const Inputs& in, const WorkTables& t, const std::string& database,
                          char letter) {
  const std::string l = letterText(letter);
  return "SELECT r.fdegree, r.fexamno, r.fregno, m.fsubcode, s.fsmaxmarks, " + std::string("m.fmarks + ") +
         q.isnull("m.fgracemark", "0") +
         " AS fmarks, m.fpass, r.fyear, r.fexamtype "
         "FROM " +
         q.table(database, tables::result(l)) +
         " r "
         "INNER JOIN " +
         q.table(database, tables::marks(l)) +
         " m "
         "ON r.fdegree = m.fdegree AND r.fexamno = m.fexamno AND r.fregno = m.fregno "
         "INNER JOIN " +
         q.table(database, tables::kSubject) + " s ON " + samePaper(q, "m", "s") +
         " "
         "WHERE " +
         collectionFilters(q, in, l) +
         " "
         "AND r.fregno NOT IN (SELECT e.fregno FROM " +
         q.table(t.e7) + " e)";
}

std::string leftOutLetter(const Sql& q, char letter) {
  return "SELECT r.fdegree, r.fexamno, r.fregno "
         "FROM " +
         q.table(tables::result(letterText(letter))) +
         " r "
         "INNER JOIN " +
         q.table(tables::kDegree) +
         " d "
         "ON r.fdegree = d.fdegree AND r.fexamno = d.fexamno AND r.fyear = d.fyear "
         "AND r.fexamtype = d.fexamtype "
         "WHERE (d.fnextexam IS NULL OR d.fnextexam = '') AND r.fdegree = ?";
}

}  // namespace

Statement createEmptyCollection(const Sql& q, const Inputs& in, const WorkTables& t) {
  const std::string select = "r.fdegree, r.fexamno, r.fregno, m.fsubcode, s.fsmaxmarks, m.fmarks + " +
                             q.isnull("m.fgracemark", "0") + " AS fmarks, m.fpass, r.fyear, r.fexamtype";
  const std::string rest = "FROM " + q.table(tables::result("a")) +
                           " r "
                           "INNER JOIN " +
                           q.table(tables::marks("a")) +
                           " m "
                           "ON r.fdegree = m.fdegree AND r.fexamno = m.fexamno AND r.fregno = m.fregno "
                           "INNER JOIN " +
                           q.table(tables::kSubject) + " s ON " + samePaper(q, "m", "s") +
                           " "
                           "WHERE 1 = 0 AND " +
                           collectionFilters(q, in, "A");
  return q.selectInto(t.e1, select, rest, {in.degree, in.regNoFrom, in.regNoTo});
}

Statement createEmptyLeftOut(const Sql& q, const WorkTables& t) {
  return q.selectInto(t.e7, "fdegree, fexamno, fregno",
                      "FROM " + q.table(tables::result("a")) + " WHERE 1 = 0");
}

Statement fillLeftOut(const Sql& q, const Inputs& in, const WorkTables& t) {
  std::string sql = "INSERT INTO " + q.table(t.e7) + " (fdegree, fexamno, fregno) ";
  std::vector<Value> params;
  for (char letter : kLetters) {
    if (letter != kLetters.front()) sql += " UNION ";
    sql += leftOutLetter(q, letter);
    params.emplace_back(in.degree);
  }
  return q.statement(sql, std::move(params));
}

Statement collectFrom(const Sql& q, const Inputs& in, const WorkTables& t, const std::string& database) {
  std::string sql = "INSERT INTO " + q.table(t.e1) + " ";
  std::vector<Value> params;
  for (char letter : kLetters) {
    if (letter != kLetters.front()) sql += " UNION ";
    sql += collectLetter(q, in, t, database, letter);
    params.insert(params.end(), {in.degree, in.regNoFrom, in.regNoTo});
  }
  return q.statement(sql, std::move(params));
}

Statement deleteDummyPapers(const Sql& q, const WorkTables& t) {
  return q.statement("DELETE FROM " + q.table(t.e1) + " WHERE (" +
                     q.concat("fdegree", q.left("fsubcode", 4)) + ") IN (SELECT " +
                     q.concat("fdegree", "fsubcode") + " FROM " + q.table(tables::kSubject) +
                     " WHERE fsubshort LIKE 'DUM%')");
}

Statement addPercentColumn(const Sql& q, const WorkTables& t) {
  return q.addColumn(t.e1, "fper", ColumnType::Decimal12_2);
}

Statement zeroPercent(const Sql& q, const WorkTables& t) {
  return q.statement("UPDATE " + q.table(t.e1) + " SET fper = 0");
}

Statement setPercent(const Sql& q, const WorkTables& t) {
  return q.statement("UPDATE " + q.table(t.e1) + " SET fper = ROUND(" +
                     q.divide("fmarks * 100", "fsmaxmarks") + ", 2)");
}

Statement createBestPercentage(const Sql& q, const WorkTables& t) {
  return q.selectInto(
      t.e2, "fdegree, fregno, MAX(fper) AS fper",
      "FROM " + q.table(t.e1) + " GROUP BY fdegree, fregno HAVING SUM(fper) > 0 ORDER BY fdegree, fregno");
}

Status createCollectionTable(Run& run) {
  return run.execute(createEmptyCollection(run.sql(), run.in, run.tables));
}

Status collectPreviousResults(Run& run) {
  Status s = run.execute(createEmptyLeftOut(run.sql(), run.tables));
  if (!s.ok()) return s;
  s = run.executeCounted(fillLeftOut(run.sql(), run.in, run.tables)).status;
  if (!s.ok()) return s;
  for (const std::string& database : earlierDatabases()) {
    // The caption follows the letters as the statement is put together, ending on that database's J
    // while it runs.
    for (char letter : kLetters) run.context.op.caption("Step 2.." + database + " " + letterText(letter));
    s = run.executeCounted(collectFrom(run.sql(), run.in, run.tables, database)).status;
    if (!s.ok()) return s;
  }
  return Status::OK();
}

Status keepBestPercentage(Run& run) {
  const Sql q = run.sql();
  return run.executeInOrder({deleteDummyPapers(q, run.tables), addPercentColumn(q, run.tables),
                             zeroPercent(q, run.tables), setPercent(q, run.tables),
                             createBestPercentage(q, run.tables)});
}

}  // namespace quorvex::code018
