// Step 1: the previous-examination percentage table. Which totals are taken, and from where,
// depends on the university code; every percentage is computed by the server.
#include <string>

#include "db/tables.h"
#include "procedures/general/steps.h"
#include "procedures/university_rules.h"

namespace quorvex::general {

namespace {

std::string percentTable(const Sql& q) { return q.table(tables::kPercentTable); }

// The student's own totals of the previous examination, for the students active in the current one.
Statement studentTotals(const Sql& q, const RunParameters& run) {
  const auto& in = run.inputs;
  const std::string p = run.prevExamNo;
  return q.selectInto(
      tables::kPercentTable,
      "S.fdegree, S.fexamno, S.fregno, S.fcollcode, " + q.isnull("S." + q.quote("fmaxmarks" + p), "1") +
          " AS fmaxmarks, " + q.isnull("S." + q.quote("fmarks" + p), "0") + " AS fmarks",
      "FROM " + q.table(tables::kStudent) + " S INNER JOIN " + q.table(tables::result(in.examNo)) +
          " R ON R.fdegree = S.fdegree AND R.fregno = S.fregno"
          " WHERE R.factive = 'T' AND R.fdegree = ? AND R.fexamno = ? AND R.fregno BETWEEN ? AND ?",
      {in.degree, in.examNo, in.regNoFrom, in.regNoTo});
}

// Code 029: the sum of the student's totals over every examination before the current one. The
// degree and register range are taken as the boxes hold them, as the product has always done here.
Status allEarlierExams(const Sql& q, const RunParameters& run, Statement* statement) {
  const std::string& examNo = run.inputs.examNo;
  std::string marks, maxMarks;
  for (char letter = 'A'; letter < examNo[0]; ++letter) {
    const std::string plus = marks.empty() ? "" : " + ";
    marks += plus + "S." + q.quote(std::string("fmarks") + letter);
    maxMarks += plus + "S." + q.quote(std::string("fmaxmarks") + letter);
  }
  if (marks.empty()) {
    return Status::Failure(errnum::kInvalidProcedureCall,
                           "Semester " + examNo + " has no earlier examination to total");
  }
  marks = "(" + marks + ")";
  maxMarks = "(" + maxMarks + ")";
  *statement = q.selectInto(
      tables::kPercentTable,
      "S.fdegree, S.fexamno, S.fregno, S.fcollcode, " + maxMarks + " AS fmaxmarks, " + marks +
          " AS fmarks, ROUND(" + q.divide(marks + " * 100.0", maxMarks) + ", 0) AS FPER",
      "FROM " + q.table(tables::kStudent) +
          " S WHERE S.fdegree = ? AND S.fregno BETWEEN ? AND ? AND S.fregno IN (SELECT C.fregno FROM " +
          q.table(tables::result(examNo)) + " C WHERE C.fdegree = ? AND C.fexamno = ?)",
      {run.inputs.typed.degree, run.inputs.typed.regNoFrom, run.inputs.typed.regNoTo, run.inputs.typed.degree,
       examNo});
  return Status::OK();
}

// The condition by which the marks group keeps a previous marks row.
std::string marksGroupCondition(MarksRowFilter filter) {
  switch (filter) {
    case MarksRowFilter::None: return "";
    case MarksRowFilter::PassedPaper: return " AND M.fpass = 'T'";
    case MarksRowFilter::PassedResult: return " AND R.fresult = 'P'";
  }
  return "";
}

// The four groups that total the previous examination's marks (or credits) rows of the students
// registered for the current one.
Statement previousMarksRows(const Sql& q, const RunParameters& run, const UniversityRules& rules) {
  const auto& in = run.inputs;
  const std::string& p = run.prevExamNo;
  const std::string gracedMarks = "M.fmarks + " + q.isnull("M.fgracemark", "0");
  std::string columns = "? AS fdegree, M.fexamno, M.fregno, R.fcollcode, ";
  std::string source = q.table(in.prevDb, tables::marks(p));
  std::string paper = "M.fsubcode = " + q.concat("SB.fsubcode", "SB.fssubcode");
  std::string condition = " AND " + q.isnull("M.fpassmth", "''") + " <> 'SUB-EX'";
  std::string groupBy = "M.fexamno, M.fregno, R.fcollcode";
  switch (rules.totals) {
    case TotalsGroup::PapersScaledTo50:
      columns += "SUM(50) AS fmaxmarks, SUM(CEILING(" +
                 q.divide("(" + gracedMarks + ") * 50", "SB.fsmaxmarks") + ")) AS fmarks";
      condition +=
          " AND " + q.isnull("SB.fintass", "''") + " <> 'T' AND " + q.isnull("SB.fcredits", "0") + " > 0";
      break;
    case TotalsGroup::PerSubject:
      columns += q.left("M.fsubcode", 4) + " AS fsubcode, SUM(SB.fsmaxmarks) AS fmaxmarks, SUM(" +
                 gracedMarks + ") AS fmarks";
      condition = " AND R.fresult = 'P'";  // SUB-EX papers count for this group
      groupBy += ", " + q.left("M.fsubcode", 4);
      break;
    case TotalsGroup::Credits:
      columns += "SUM(100) AS fmaxmarks, SUM(M.fsecmarks) AS fmarks";
      source = q.table(in.prevDb, tables::kCredits);
      paper = "M.fsubcode = SB.fsubcode AND SB.fssubcode = '0'";
      condition += " AND R.fresult = 'P'";
      break;
    default:
      columns += "SUM(SB.fsmaxmarks) AS fmaxmarks, SUM(" + gracedMarks + ") AS fmarks";
      condition += marksGroupCondition(rules.marksRowFilter);
      break;
  }
  // With IA marks only, no previous row may count: a degree that never exists keeps the table empty.
  if (run.iaOnly) condition += " AND M.fdegree = '12345678'";
  return q.selectInto(
      tables::kPercentTable, columns,
      "FROM " + source + " M INNER JOIN " + q.table(tables::kSubject) +
          " SB ON SB.fdegree = M.fdegree AND SB.fexamno = M.fexamno AND " + paper + " INNER JOIN " +
          q.table(in.prevDb, tables::result(p)) +
          " R ON R.fdegree = M.fdegree AND R.fexamno = M.fexamno AND R.fregno = M.fregno"
          " WHERE R.factive = 'T' AND R.fresult IS NOT NULL AND R.fresult <> '' AND R.fresult <> 'W'"
          " AND M.fexamno = ? AND M.fregno BETWEEN ? AND ? AND M.fregno IN (SELECT C.fregno FROM " +
          q.table(tables::result(in.examNo)) +
          " C WHERE C.fdegree = ? AND C.fexamno = ? AND C.fregno BETWEEN ? AND ?)" + condition +
          " GROUP BY " + groupBy,
      {in.degree, p, in.regNoFrom, in.regNoTo, in.degree, in.examNo, in.regNoFrom, in.regNoTo});
}

Status percentTableStatement(const Sql& q, const RunParameters& run, const UniversityRules& rules,
                             Statement* statement) {
  switch (rules.totals) {
    case TotalsGroup::StudentTotals: *statement = studentTotals(q, run); return Status::OK();
    case TotalsGroup::AllEarlierExams: return allEarlierExams(q, run, statement);
    default: *statement = previousMarksRows(q, run, rules); return Status::OK();
  }
}

Statement fillPercent(const Sql& q, PercentRounding rounding) {
  const std::string percent = q.divide("fmarks * 100", "fmaxmarks");
  const std::string value =
      rounding == PercentRounding::UpToWhole ? "CEILING(" + percent + ")" : "ROUND(" + percent + ", 2)";
  return q.statement("UPDATE " + percentTable(q) + " SET fpercent = " + value);
}

Statement fillHalfPercent(const Sql& q, HalfPercentRounding rounding) {
  const std::string half = q.divide("fpercent", "2");
  std::string value = "ROUND(" + half + ", 2)";
  if (rounding == HalfPercentRounding::Whole) {
    value = "ROUND(" + half + ", 0)";
  } else if (rounding == HalfPercentRounding::UpToWhole) {
    value = "CEILING(" + half + ")";
  }
  return q.statement("UPDATE " + percentTable(q) + " SET f50per = " + value);
}

// With IA marks only: a zero row for each student in range, registered for the current examination,
// whose previous total is 0 and who has no row yet.
Statement zeroRowsForIaOnly(const Sql& q, const RunParameters& run) {
  const auto& in = run.inputs;
  return q.statement(
      "INSERT INTO " + percentTable(q) +
          " (fdegree, fexamno, fregno, fcollcode, fmaxmarks, fmarks, fpercent, f50per)"
          " SELECT S.fdegree, ?, S.fregno, S.fcollcode, 1, 0, 0, 0 FROM " +
          q.table(tables::kStudent) + " S WHERE S.fdegree = ? AND S.fregno BETWEEN ? AND ? AND S." +
          q.quote("fmarks" + run.prevExamNo) + " = 0 AND S.fregno NOT IN (SELECT P.fregno FROM " +
          percentTable(q) + " P) AND S.fregno IN (SELECT C.fregno FROM " +
          q.table(tables::result(in.examNo)) + " C)",
      {run.prevExamNo, in.degree, in.regNoFrom, in.regNoTo});
}

// Code 043: each previous subject takes the current subject mapped to it. A subject mapped twice
// stops the run with the server's error 512 on both engines.
Statement mapSubjects(const Sql& q) {
  const std::string p = percentTable(q);
  const std::string mapping = " FROM " + q.table(tables::kCovidMapsub) + " C WHERE C.fprevdeg = " + p +
                              ".fdegree AND C.fprevexam = " + p + ".fexamno AND C.fprevsub = " + p +
                              ".fsubcode";
  return q.statement("UPDATE " + p + " SET fnewsub = (SELECT " + q.singleValue("C.fsubcode") + mapping +
                     ") WHERE EXISTS (SELECT *" + mapping + ")");
}

}  // namespace

Status buildPercentTable(StatementRunner& runner, const RunParameters& run) {
  Sql q = runner.sql();
  const UniversityRules rules = universityRules(run.univCode);
  Statement select;
  Status s = percentTableStatement(q, run, rules, &select);
  if (s.ok()) s = runner.execute(select);
  if (s.ok()) s = runner.execute(q.addColumn(tables::kPercentTable, "fpercent", ColumnType::Decimal12_2));
  if (s.ok()) s = runner.execute(q.addColumn(tables::kPercentTable, "f50per", ColumnType::Decimal12_2));
  if (s.ok()) s = runner.execute(q.addColumn(tables::kPercentTable, "fdeleted", ColumnType::Varchar1));
  if (s.ok()) s = runner.execute(fillPercent(q, rules.percent));
  if (s.ok()) s = runner.execute(fillHalfPercent(q, rules.halfPercent));
  if (s.ok() && run.iaOnly) s = runner.execute(zeroRowsForIaOnly(q, run));
  if (s.ok() && rules.mapsSubjects) {
    s = runner.execute(q.addColumn(tables::kPercentTable, "fnewsub", ColumnType::Varchar4));
    if (s.ok()) s = runner.execute(mapSubjects(q));
  }
  return s;
}

}  // namespace quorvex::general
