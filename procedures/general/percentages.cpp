// Step 1: the previous-examination percentage table. Which totals are taken, and from where,
// depends on the university code; every percentage is computed by the server.
#include <string>

#include "app/university_rules.h"
#include "db/tables.h"
#include "procedures/general/steps.h"

namespace quorvex::general {

namespace {

Slot percentTable() { return Slot::table(tables::kPercentTable); }

// The student's own totals of the previous examination, for the students active in the current one.
Statement studentTotals(const Sql& q, const Run& run) {
  const std::string& p = run.prevExamNo;
  return q.render(
      "SELECT S.fdegree, S.fexamno, S.fregno, S.fcollcode, {maxMarks} AS fmaxmarks, {marks} AS fmarks"
      " INTO {percent}"
      " FROM {student} S INNER JOIN {result} R ON R.fdegree = S.fdegree AND R.fregno = S.fregno"
      " WHERE R.factive = 'T' AND R.fdegree = :degree AND R.fexamno = :examNo"
      " AND R.fregno BETWEEN :regNoFrom AND :regNoTo",
      {{"maxMarks", Slot::sql(q.isnull("S." + q.quote("fmaxmarks" + p), "1"))},
       {"marks", Slot::sql(q.isnull("S." + q.quote("fmarks" + p), "0"))},
       {"percent", percentTable()},
       {"student", Slot::table(tables::kStudent)},
       {"result", Slot::table(tables::result(run.common.inputs.examNo))}},
      frame::rangeOf(run.common.inputs));
}

// Code 029: the sum of the student's totals over every examination before the current one. The
// degree and register range are taken as the boxes hold them, as the product has always done here.
StepResult<Statement> allEarlierExams(const Sql& q, const Run& run) {
  const frame::Boxes& typed = run.common.inputs.typed;
  const std::string& examNo = run.common.inputs.examNo;
  std::string marks, maxMarks;
  for (char letter = 'A'; letter < examNo[0]; ++letter) {
    const std::string plus = marks.empty() ? "" : " + ";
    marks += plus + "S." + q.quote(std::string("fmarks") + letter);
    maxMarks += plus + "S." + q.quote(std::string("fmaxmarks") + letter);
  }
  if (marks.empty()) {
    return {Status::Failure(errnum::kInvalidProcedureCall,
                            "Semester " + examNo + " has no earlier examination to total")};
  }
  marks = "(" + marks + ")";
  maxMarks = "(" + maxMarks + ")";
  const Statement statement = q.render(
      "SELECT S.fdegree, S.fexamno, S.fregno, S.fcollcode, {maxMarks} AS fmaxmarks, {marks} AS fmarks,"
      " ROUND({percent}, 0) AS FPER"
      " INTO {percentTable}"
      " FROM {student} S WHERE S.fdegree = :degreeBox AND S.fregno BETWEEN :regNoFromBox AND :regNoToBox"
      " AND S.fregno IN (SELECT C.fregno FROM {result} C WHERE C.fdegree = :degreeBox AND C.fexamno = :examNo)",
      {{"maxMarks", Slot::sql(maxMarks)},
       {"marks", Slot::sql(marks)},
       {"percent", Slot::sql(q.divide(marks + " * 100.0", maxMarks))},
       {"percentTable", percentTable()},
       {"student", Slot::table(tables::kStudent)},
       {"result", Slot::table(tables::result(examNo))}},
      {{"degreeBox", typed.degree},
       {"regNoFromBox", typed.regNoFrom},
       {"regNoToBox", typed.regNoTo},
       {"examNo", examNo}});
  return {Status::OK(), statement};
}

// What each of the four groups that total previous marks (or credits) rows sets into the one
// statement below: its totals, the table it reads, how a row belongs to its subject row, its own
// condition and its further grouping.
struct MarksRowsGroup {
  std::string totals;
  Slot source;
  std::string paper;
  std::string condition;
  std::string groupBy;
};

// The condition by which the marks group keeps a previous marks row.
std::string marksRowCondition(MarksRowFilter filter) {
  switch (filter) {
    case MarksRowFilter::None: return "";
    case MarksRowFilter::PassedPaper: return " AND M.fpass = 'T'";
    case MarksRowFilter::PassedResult: return " AND R.fresult = 'P'";
  }
  return "";
}

MarksRowsGroup marksRowsGroup(const Sql& q, const Run& run) {
  const std::string gracedMarks = "M.fmarks + " + q.isnull("M.fgracemark", "0");
  const std::string notSubEx = " AND " + q.isnull("M.fpassmth", "''") + " <> 'SUB-EX'";
  const Slot marks = Slot::table(run.common.inputs.prevDb, tables::marks(run.prevExamNo));
  const std::string paper = "SB.fpaper = M.fsubcode";
  switch (run.common.rules.totals) {
    case TotalsGroup::PapersScaledTo50:
      return {.totals = "SUM(50) AS fmaxmarks, SUM(CEILING(" +
                        q.divide("(" + gracedMarks + ") * 50", "SB.fsmaxmarks") + ")) AS fmarks",
              .source = marks,
              .paper = paper,
              .condition = notSubEx + " AND " + q.isnull("SB.fintass", "''") + " <> 'T' AND " +
                           q.isnull("SB.fcredits", "0") + " > 0",
              .groupBy = ""};
    case TotalsGroup::PerSubject:
      return {.totals = q.left("M.fsubcode", 4) + " AS fsubcode, SUM(SB.fsmaxmarks) AS fmaxmarks, SUM(" +
                        gracedMarks + ") AS fmarks",
              .source = marks,
              .paper = paper,
              .condition = " AND R.fresult = 'P'",  // SUB-EX papers count for this group
              .groupBy = ", " + q.left("M.fsubcode", 4)};
    case TotalsGroup::Credits:
      return {.totals = "SUM(100) AS fmaxmarks, SUM(M.fsecmarks) AS fmarks",
              .source = Slot::table(run.common.inputs.prevDb, tables::kCredits),
              .paper = "M.fsubcode = SB.fsubcode AND SB.fssubcode = '0'",
              .condition = notSubEx + " AND R.fresult = 'P'",
              .groupBy = ""};
    default:
      return {.totals = "SUM(SB.fsmaxmarks) AS fmaxmarks, SUM(" + gracedMarks + ") AS fmarks",
              .source = marks,
              .paper = paper,
              .condition = notSubEx + marksRowCondition(run.common.rules.marksRowFilter),
              .groupBy = ""};
  }
}

// The subject rows as the marks groups read them, each with its paper code (subject code followed by
// sub-code) as a column of its own, `fpaper`. The embedded engine merges a plain derived table into
// the join, and a code computed in the join is one that no index can serve: every marks row then
// tried every subject row of its degree. A compound select under a grouping query it keeps whole and
// materialises, and on the column it builds an index for the join; the compound's second part
// selects nothing, so the list holds each subject row once, as the table does. The code is cast to
// a text type so that the engine's index may hold it (a computed column has no type of its own).
Fragment paperList(const Sql& q) {
  return q.fragment(
      "(SELECT fdegree, fexamno, fsubcode, fssubcode, CAST({paper} AS varchar(8000)) AS fpaper, fsmaxmarks,"
      " fintass, fcredits FROM {subject}"
      " UNION ALL SELECT fdegree, fexamno, fsubcode, fssubcode, fsubcode, fsmaxmarks, fintass, fcredits"
      " FROM {subject} WHERE 1 = 0)",
      {{"paper", Slot::sql(q.concat("fsubcode", "fssubcode"))}, {"subject", Slot::table(tables::kSubject)}});
}

// The previous examination's rows of the students registered for the current one, totalled by the
// code's group. The tables are cross joined, every condition in the WHERE clause (the same rows as
// the inner joins, and the same plan on a server, whose optimiser orders joins itself), so that the
// embedded engine keeps the order written: each previous result row, then its marks rows read in
// the order of their key, then each one's paper found in the list by its code.
Statement previousMarksRows(const Sql& q, const Run& run) {
  const frame::RunInputs& in = run.common.inputs;
  const MarksRowsGroup group = marksRowsGroup(q, run);
  // With IA marks only, no previous row may count: a degree that never exists keeps the table empty.
  const std::string noRowsOnIaOnly = in.iaMarksOnly ? " AND M.fdegree = '12345678'" : "";
  return q.render(
      "SELECT :degree AS fdegree, M.fexamno, M.fregno, R.fcollcode, {totals}"
      " INTO {percent}"
      " FROM {prevResult} R CROSS JOIN {source} M CROSS JOIN {papers} SB"
      " WHERE R.fdegree = M.fdegree AND R.fexamno = M.fexamno AND R.fregno = M.fregno"
      " AND SB.fdegree = M.fdegree AND SB.fexamno = M.fexamno AND {paper}"
      " AND R.factive = 'T' AND R.fresult IS NOT NULL AND R.fresult <> '' AND R.fresult <> 'W'"
      " AND M.fexamno = :prevExamNo AND M.fregno BETWEEN :regNoFrom AND :regNoTo"
      " AND M.fregno IN (SELECT C.fregno FROM {result} C WHERE C.fdegree = :degree AND C.fexamno = :examNo"
      " AND C.fregno BETWEEN :regNoFrom AND :regNoTo){condition}{noRowsOnIaOnly}"
      " GROUP BY M.fexamno, M.fregno, R.fcollcode{groupBy}",
      {{"totals", Slot::sql(group.totals)},
       {"percent", percentTable()},
       {"source", group.source},
       {"papers", Slot::sql(paperList(q))},
       {"paper", Slot::sql(group.paper)},
       {"prevResult", Slot::table(in.prevDb, tables::result(run.prevExamNo))},
       {"result", Slot::table(tables::result(in.examNo))},
       {"condition", Slot::sql(group.condition)},
       {"noRowsOnIaOnly", Slot::sql(noRowsOnIaOnly)},
       {"groupBy", Slot::sql(group.groupBy)}},
      {{"degree", in.degree},
       {"prevExamNo", run.prevExamNo},
       {"regNoFrom", in.regNoFrom},
       {"regNoTo", in.regNoTo},
       {"examNo", in.examNo}});
}

// The select-into that makes the table, from the totals the code's group takes.
StepResult<Statement> percentTableStatement(const Sql& q, const Run& run) {
  switch (run.common.rules.totals) {
    case TotalsGroup::StudentTotals: return {Status::OK(), studentTotals(q, run)};
    case TotalsGroup::AllEarlierExams: return allEarlierExams(q, run);
    default: return {Status::OK(), previousMarksRows(q, run)};
  }
}

Statement fillPercent(const Sql& q, PercentRounding rounding) {
  const char* text = rounding == PercentRounding::UpToWhole
                         ? "UPDATE {percent} SET fpercent = CEILING({ratio})"
                         : "UPDATE {percent} SET fpercent = ROUND({ratio}, 2)";
  return q.render(text,
                  {{"percent", percentTable()}, {"ratio", Slot::sql(q.divide("fmarks * 100", "fmaxmarks"))}});
}

Statement fillHalfPercent(const Sql& q, HalfPercentRounding rounding) {
  const char* text = "UPDATE {percent} SET f50per = ROUND({half}, 2)";
  if (rounding == HalfPercentRounding::Whole) text = "UPDATE {percent} SET f50per = ROUND({half}, 0)";
  if (rounding == HalfPercentRounding::UpToWhole) text = "UPDATE {percent} SET f50per = CEILING({half})";
  return q.render(text, {{"percent", percentTable()}, {"half", Slot::sql(q.divide("fpercent", "2"))}});
}

// With IA marks only: a zero row for each student in range, registered for the current examination,
// whose previous total is 0 and who has no row yet. The four figures are the table's own constants.
Statement zeroRowsForIaOnly(const Sql& q, const Run& run) {
  const frame::RunInputs& in = run.common.inputs;
  return q.render(
      "INSERT INTO {percent} (fdegree, fexamno, fregno, fcollcode, fmaxmarks, fmarks, fpercent, f50per)"
      " SELECT S.fdegree, :prevExamNo, S.fregno, S.fcollcode, 1, 0, 0, 0 FROM {student} S"
      " WHERE S.fdegree = :degree AND S.fregno BETWEEN :regNoFrom AND :regNoTo AND S.{prevMarks} = 0"
      " AND S.fregno NOT IN (SELECT P.fregno FROM {percent} P)"
      " AND S.fregno IN (SELECT C.fregno FROM {result} C)",
      {{"percent", percentTable()},
       {"student", Slot::table(tables::kStudent)},
       {"prevMarks", Slot::name("fmarks" + run.prevExamNo)},
       {"result", Slot::table(tables::result(in.examNo))}},
      {{"prevExamNo", run.prevExamNo},
       {"degree", in.degree},
       {"regNoFrom", in.regNoFrom},
       {"regNoTo", in.regNoTo}});
}

// Code 043: each previous subject takes the current subject mapped to it. A subject mapped twice
// stops the run with the server's error 512 on both engines.
Statement mapSubjects(const Sql& q) {
  return q.render(
      "UPDATE {percent} SET fnewsub = (SELECT {mapped} FROM {mapsub} C WHERE C.fprevdeg = {percent}.fdegree"
      " AND C.fprevexam = {percent}.fexamno AND C.fprevsub = {percent}.fsubcode)"
      " WHERE EXISTS (SELECT * FROM {mapsub} C WHERE C.fprevdeg = {percent}.fdegree"
      " AND C.fprevexam = {percent}.fexamno AND C.fprevsub = {percent}.fsubcode)",
      {{"percent", percentTable()},
       {"mapped", Slot::sql(q.singleValue("C.fsubcode"))},
       {"mapsub", Slot::table(tables::kCovidMapsub)}});
}

// The result table looks up each IA row's student here. Made once the table is filled, the index
// tells a server's planner how many rows the table holds (a select-into leaves it none the wiser
// until its statistics are refreshed, and the test server then searched the whole table for every
// IA row) and lets it search by student. The embedded engine indexes the lookup by itself.
Statement studentIndex(const Sql& q) {
  return q.createIndex(tables::kPercentTable, "tmppromot_student", {"fdegree", "fregno"});
}

}  // namespace

Status buildPercentTable(Run& run) {
  Sql q = run.common.sql();
  const UniversityRules& rules = run.common.rules;
  const StepResult<Statement> select = percentTableStatement(q, run);
  Status s = select.status;
  if (s.ok()) s = run.common.execute(select.value);
  if (s.ok()) s = run.common.execute(q.addColumn(tables::kPercentTable, "fpercent", ColumnType::Decimal12_2));
  if (s.ok()) s = run.common.execute(q.addColumn(tables::kPercentTable, "f50per", ColumnType::Decimal12_2));
  if (s.ok()) s = run.common.execute(q.addColumn(tables::kPercentTable, "fdeleted", ColumnType::Varchar1));
  if (s.ok()) s = run.common.execute(fillPercent(q, rules.percent));
  if (s.ok()) s = run.common.execute(fillHalfPercent(q, rules.halfPercent));
  if (s.ok() && run.common.inputs.iaMarksOnly) s = run.common.execute(zeroRowsForIaOnly(q, run));
  if (s.ok() && rules.mapsSubjects) {
    s = run.common.execute(q.addColumn(tables::kPercentTable, "fnewsub", ColumnType::Varchar4));
    if (s.ok()) s = run.common.execute(mapSubjects(q));
  }
  if (s.ok() && q.dialect().indexesWorkTables()) s = run.common.execute(studentIndex(q));
  return s;
}

}  // namespace quorvex::general
