#include "procedures/code018/previous_percentage.h"

#include "db/tables.h"
#include "procedures/code018/code018_sql.h"

namespace quorvex::code018 {

namespace {

std::string letterText(char letter) { return std::string(1, letter); }

// IA papers, withdrawn and unresulted records left out, within the degree and range, only students
// active in the current semester: the filters on every examination letter collected.
Fragment collectionFilters(const Sql& q, const Inputs& in, const std::string& letter) {
  // In SQL a null compared with <> is not true, so fintass needs its own null test or papers with
  // no value there would be lost. The current semester's table is read from the default database,
  // even when the results come from an earlier one.
  return q.fragment(
      "(s.fintass IS NULL OR s.fintass <> 'T') AND r.factive = 'T' "
      "AND r.fresult IS NOT NULL AND r.fresult <> '' AND r.fresult <> 'W' "
      "AND r.fdegree = :degree AND r.fexamno = :letter AND r.fregno BETWEEN :regNoFrom AND :regNoTo "
      "AND r.fregno IN (SELECT c.fregno FROM {current} c WHERE c.factive = 'T')",
      {{"current", Slot::table(tables::result(in.semester))}},
      {{"degree", in.degree}, {"letter", letter}, {"regNoFrom", in.regNoFrom}, {"regNoTo", in.regNoTo}});
}

// The select of one earlier examination letter: its results, marks and papers under the collection's
// filters, students left out excluded.
Fragment collectLetter(const Sql& q, const Inputs& in, const WorkTables& t, const std::string& database,
                       char letter) {
  const std::string l = letterText(letter);
  // The insert names no columns, so this list must keep the same order as the one in
  // createEmptyCollection. A null grace mark counts as 0, since adding null would make the whole
  // mark null: 38 with a grace of 2 gives 40, and 38 with none stays 38.
  return q.fragment(
      "SELECT r.fdegree, r.fexamno, r.fregno, m.fsubcode, s.fsmaxmarks, m.fmarks + {grace} AS fmarks, "
      "m.fpass, r.fyear, r.fexamtype "
      "FROM {result} r "
      "INNER JOIN {marks} m ON r.fdegree = m.fdegree AND r.fexamno = m.fexamno AND r.fregno = m.fregno "
      "INNER JOIN {subject} s ON {samePaper} "
      "WHERE {filters} "
      "AND r.fregno NOT IN (SELECT e.fregno FROM {leftOut} e)",
      {{"grace", Slot::sql(q.isnull("m.fgracemark", "0"))},
       {"result", Slot::table(database, tables::result(l))},
       {"marks", Slot::table(database, tables::marks(l))},
       {"subject", Slot::table(database, tables::kSubject)},
       {"samePaper", Slot::sql(samePaper(q, "m", "s"))},
       {"filters", Slot::sql(collectionFilters(q, in, l))},
       {"leftOut", Slot::table(t.e7)}});
}

// Reads the default database, not the earlier ones. A student is listed when the degree row for
// the same examination, year and type names no next examination, as null or empty text. The
// register range is not applied, so the list may hold students outside the run.
Fragment leftOutLetter(const Sql& q, const Inputs& in, char letter) {
  return q.fragment(
      "SELECT r.fdegree, r.fexamno, r.fregno "
      "FROM {result} r "
      "INNER JOIN {degrees} d "
      "ON r.fdegree = d.fdegree AND r.fexamno = d.fexamno AND r.fyear = d.fyear AND r.fexamtype = d.fexamtype "
      "WHERE (d.fnextexam IS NULL OR d.fnextexam = '') AND r.fdegree = :degree",
      {{"result", Slot::table(tables::result(letterText(letter)))},
       {"degrees", Slot::table(tables::kDegree)}},
      {{"degree", in.degree}});
}

}  // namespace

// The condition 1 = 0 lets no row through, so the statement only creates C19E1 with the column
// names and types of the select. Each database's insert can then append to the same table.
Statement createEmptyCollection(const Sql& q, const Inputs& in, const WorkTables& t) {
  return q.render(
      "SELECT r.fdegree, r.fexamno, r.fregno, m.fsubcode, s.fsmaxmarks, m.fmarks + {grace} AS fmarks, "
      "m.fpass, r.fyear, r.fexamtype "
      "INTO {collection} "
      "FROM {result} r "
      "INNER JOIN {marks} m ON r.fdegree = m.fdegree AND r.fexamno = m.fexamno AND r.fregno = m.fregno "
      "INNER JOIN {subject} s ON {samePaper} "
      "WHERE 1 = 0 AND {filters}",
      {{"grace", Slot::sql(q.isnull("m.fgracemark", "0"))},
       {"collection", Slot::table(t.e1)},
       {"result", Slot::table(tables::result("a"))},
       {"marks", Slot::table(tables::marks("a"))},
       {"subject", Slot::table(tables::kSubject)},
       {"samePaper", Slot::sql(samePaper(q, "m", "s"))},
       {"filters", Slot::sql(collectionFilters(q, in, "A"))}});
}

// Copies only the column definitions, as for the collection, so that the table exists before it is
// filled.
Statement createEmptyLeftOut(const Sql& q, const WorkTables& t) {
  return q.render("SELECT fdegree, fexamno, fregno INTO {leftOut} FROM {result} WHERE 1 = 0",
                  {{"leftOut", Slot::table(t.e7)}, {"result", Slot::table(tables::result("a"))}});
}

// UNION drops repeated rows, so a student found with the same degree and examination number is
// listed once.
Statement fillLeftOut(const Sql& q, const Inputs& in, const WorkTables& t) {
  std::vector<Fragment> letters;
  for (char letter : kLetters) letters.push_back(leftOutLetter(q, in, letter));
  return q.render("INSERT INTO {leftOut} (fdegree, fexamno, fregno) {letters}",
                  {{"leftOut", Slot::table(t.e7)}, {"letters", Slot::sql(Sql::joined(letters, " UNION "))}});
}

// UNION removes identical rows within one database only, and the same row from two databases is
// stored twice. That does not change the maximum taken later.
Statement collectFrom(const Sql& q, const Inputs& in, const WorkTables& t, const std::string& database) {
  std::vector<Fragment> letters;
  for (char letter : kLetters) letters.push_back(collectLetter(q, in, t, database, letter));
  return q.render(
      "INSERT INTO {collection} {letters}",
      {{"collection", Slot::table(t.e1)}, {"letters", Slot::sql(Sql::joined(letters, " UNION "))}});
}

// Degree and code are joined into one value because IN compares a single column here. A collected
// paper "AB12X" of degree "BA" becomes "BAAB12" and is deleted if a subject row with degree "BA"
// and code "AB12" has a short name beginning with DUM, so every sub-paper of that group goes.
Statement deleteDummyPapers(const Sql& q, const WorkTables& t) {
  return q.render(
      "DELETE FROM {collection} WHERE ({paperGroup}) IN "
      "(SELECT {subjectGroup} FROM {subject} WHERE fsubshort LIKE 'DUM%')",
      {{"collection", Slot::table(t.e1)},
       {"paperGroup", Slot::sql(q.concat("fdegree", q.left("fsubcode", 4)))},
       {"subjectGroup", Slot::sql(q.concat("fdegree", "fsubcode"))},
       {"subject", Slot::table(tables::kSubject)}});
}

Statement addPercentColumn(const Sql& q, const WorkTables& t) {
  return q.addColumn(t.e1, "fper", ColumnType::Decimal12_2);
}

Statement zeroPercent(const Sql& q, const WorkTables& t) {
  return q.render("UPDATE {collection} SET fper = 0", {{"collection", Slot::table(t.e1)}});
}

// The mark already includes the grace mark. Multiplying first keeps the fraction: 45 out of 75
// gives 4500 / 75 = 60, where a whole-number division of 45 by 75 would give 0.
Statement setPercent(const Sql& q, const WorkTables& t) {
  return q.render(
      "UPDATE {collection} SET fper = ROUND({ratio}, 2)",
      {{"collection", Slot::table(t.e1)}, {"ratio", Slot::sql(q.divide("fmarks * 100", "fsmaxmarks"))}});
}

// Groups over all databases and letters together, so papers at 40, 62.50 and 55 leave one row with
// 62.50. A student whose percentages add up to 0 gets no row and therefore no mark in Step 5.
Statement createBestPercentage(const Sql& q, const WorkTables& t) {
  return q.render(
      "SELECT fdegree, fregno, MAX(fper) AS fper INTO {best} FROM {collection} "
      "GROUP BY fdegree, fregno HAVING SUM(fper) > 0 ORDER BY fdegree, fregno",
      {{"best", Slot::table(t.e2)}, {"collection", Slot::table(t.e1)}});
}

Status createCollectionTable(Run& run) {
  return run.common.execute(createEmptyCollection(run.common.sql(), run.in, run.tables));
}

Status collectPreviousResults(Run& run) {
  Status s = run.common.execute(createEmptyLeftOut(run.common.sql(), run.tables));
  if (!s.ok()) return s;
  s = run.common.executeCounted(fillLeftOut(run.common.sql(), run.in, run.tables)).status;
  if (!s.ok()) return s;
  for (const std::string& database : earlierDatabases()) {
    // The caption follows the letters as the statement is put together, ending on that database's J
    // while it runs.
    for (char letter : kLetters)
      run.common.context.op.caption("Step 2.." + database + " " + letterText(letter));
    s = run.common.executeCounted(collectFrom(run.common.sql(), run.in, run.tables, database)).status;
    if (!s.ok()) return s;
  }
  return Status::OK();
}

Status keepBestPercentage(Run& run) {
  const Sql q = run.common.sql();
  return run.common.executeInOrder({deleteDummyPapers(q, run.tables), addPercentColumn(q, run.tables),
                                    zeroPercent(q, run.tables), setPercent(q, run.tables),
                                    createBestPercentage(q, run.tables)});
}

}  // namespace quorvex::code018
