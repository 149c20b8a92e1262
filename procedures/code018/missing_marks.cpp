#include "procedures/code018/missing_marks.h"

#include "db/tables.h"
#include "procedures/code018/code018_sql.h"

namespace quorvex::code018 {

// Copies the list whole, so the count may include other degrees or register numbers; the range is
// applied only by the later statements. Those also need the list to bring its fdeleted column
// along.
Statement copyErrorList(const Sql& q, const WorkTables& t) {
  return q.render("SELECT * INTO {missing} FROM {error}",
                  {{"missing", Slot::table(t.e3)}, {"error", Slot::table(tables::kError)}});
}

// A mark of 0 counts as present and flags the paper, while null or -1 leaves it open. The
// statement only sets "X" and never clears one.
Statement markPapersWithMarks(const Sql& q, const Inputs& in, const std::string& table) {
  return q.render(
      "UPDATE {m} SET fdeleted = 'X' WHERE EXISTS (SELECT * FROM {tabulate} t1 "
      "WHERE t1.fdegree = {m}.fdegree AND t1.fexamno = {m}.fexamno "
      "AND t1.fregno = {m}.fregno AND t1.fsubcode = {m}.fsubcode "
      "AND t1.fdegree = :degree AND t1.fexamno = :semester AND t1.fregno BETWEEN :regNoFrom AND :regNoTo "
      "AND t1.fregno IS NOT NULL AND t1.fregno <> '' AND t1.fsubcode IS NOT NULL AND t1.fsubcode <> '' "
      "AND t1.fmarks11 IS NOT NULL AND t1.fmarks11 > -1)",
      {{"m", Slot::table(table)}, {"tabulate", Slot::table(tables::kTabulate)}}, degreeSemesterRange(in));
}

// A matching row in the absence table is enough here; no marks are compared. Flags set by the
// previous statement stay as they are.
Statement markAbsentPapers(const Sql& q, const Inputs& in, const WorkTables& t) {
  return q.render(
      "UPDATE {m} SET fdeleted = 'X' WHERE EXISTS (SELECT * FROM {absent} t1 "
      "WHERE t1.fdegree = {m}.fdegree AND t1.fexamno = {m}.fexamno "
      "AND t1.fregno = {m}.fregno AND t1.fsubcode = {m}.fsubcode "
      "AND t1.fdegree = :degree AND t1.fexamno = :semester AND t1.fregno BETWEEN :regNoFrom AND :regNoTo)",
      {{"m", Slot::table(t.e3)}, {"absent", Slot::table(tables::kAbsent)}}, degreeSemesterRange(in));
}

// The papers (S1) and the students' result rows (R1) are joined as lists (see paperCode() in
// code018_sql.h); the select keeps distinct rows, so the lists' own DISTINCT changes nothing of what
// is written.
Statement insertFromBestPercentage(const Sql& q, const Inputs& in, const WorkTables& t, long long stamp) {
  Params values = degreeSemesterRange(in);
  values.emplace_back("stamp", stamp);
  return q.render(
      "INSERT INTO {tabulate} (FDEGREE, FEXAMNO, FREGNO, FSUBCODE, FPACKET, FREGCODE, FMARKS11, FMARKS12,"
      " FMETYPE, FQPCODE, FENTORD) "
      "SELECT DISTINCT M1.fdegree, M1.fexamno, M1.fregno, M1.fsubcode, R1.fcollcode, M1.fregno, "
      "{mark}, {mark}, 'C', S1.fqpcode, :stamp "
      "FROM {missing} M1 "
      "INNER JOIN (SELECT DISTINCT fdegree, fexamno, {paper} AS fpaper, fsmaxmarks, fqpcode FROM {subject} "
      "WHERE fintass IS NULL OR fintass <> 'T') S1 "
      "ON M1.fdegree = S1.fdegree AND M1.fexamno = S1.fexamno AND S1.fpaper = M1.fsubcode "
      "INNER JOIN {best} p4 ON M1.fdegree = p4.fdegree AND M1.fregno = p4.fregno "
      "INNER JOIN (SELECT DISTINCT fdegree, fregno, fcollcode FROM {current}) R1 "
      "ON R1.fdegree = M1.fdegree AND R1.fregno = M1.fregno "
      "WHERE M1.fdegree = :degree AND M1.fexamno = :semester AND M1.fregno BETWEEN :regNoFrom AND :regNoTo "
      "AND (M1.fdeleted IS NULL OR M1.fdeleted <> 'X')",
      {{"tabulate", Slot::table(tables::kTabulate)},
       {"mark", Slot::sql("ROUND(" + q.divide("p4.fper * S1.fsmaxmarks", "100") + ", 0)")},
       {"missing", Slot::table(t.e3)},
       {"paper", Slot::sql(paperCode(q))},
       {"subject", Slot::table(tables::kSubject)},
       {"best", Slot::table(t.e2)},
       {"current", Slot::table(tables::result(in.semester))}},
      values);
}

Counted copyMissingList(Run& run) {
  const Counted listed = run.common.executeCounted(copyErrorList(run.common.sql(), run.tables));
  if (!listed.ok() || listed.value <= 0) return listed;
  Status s = run.common.executeCounted(markPapersWithMarks(run.common.sql(), run.in, run.tables.e3)).status;
  if (s.ok()) s = run.common.executeCounted(markAbsentPapers(run.common.sql(), run.in, run.tables)).status;
  return {s, listed.value};
}

Counted insertMarksFromBestPercentage(Run& run) {
  Statement insert = insertFromBestPercentage(run.common.sql(), run.in, run.tables, run.stamp);
  // --print-sql runs nothing: reporting no rows here lets the printed run show the IA pass too.
  insert.recordedAffected = 0;
  return run.common.executeCounted(insert);
}

}  // namespace quorvex::code018
