// The result table: one row per student and paper, the awarded mark beside every figure behind it,
// so that the verification sheet can show how each mark came about.
#include <algorithm>

#include "db/tables.h"
#include "procedures/general/formulas.h"
#include "procedures/general/steps.h"

namespace quorvex::general {

namespace {

// The paper's code: subject code followed by sub-code.
std::string paperCode(const Sql& q) { return q.concat("S2.FSUBCODE", "S2.FSSUBCODE"); }

// The first eleven columns, the same for every code; `m1` is the row that names the student.
std::string commonColumns(const Sql& q) {
  return "M1.FDEGREE, M1.FEXAMNO, M1.FREGNO, " + paperCode(q) +
         " AS FSUBCODE, P1.FCOLLCODE, M1.FREGNO AS FREGCODE, 'C' AS FMETYPE, S2.FQPCODE,"
         " P1.FMAXMARKS, P1.FMARKS AS FTOTMARKS, P1.FPERCENT AS FPERCENT2";
}

// The grouping that makes one row per student and paper, term by term. The lists are the product's
// own: some codes group by columns that others do not, which decides which columns their formulas
// may name. Some name a column twice, which grouping allows.
std::vector<std::string> grouping(const Sql& q, const UniversityRules& rules) {
  std::vector<std::string> g = {"M1.FDEGREE",   "M1.FEXAMNO", "M1.FREGNO", paperCode(q),
                                "P1.FCOLLCODE", "M1.FREGNO",  "S2.FQPCODE"};
  g.push_back(rules.groupsBySubjectMaxMarks ? "S2.FSMAXMARKS" : "S2.FMAXMARKS");
  g.insert(g.end(), {"P1.FMAXMARKS", "P1.FMARKS", "P1.FPERCENT", "P1.F50PER"});
  if (rules.groupsByPaperMaxima) {
    g.insert(g.end(), {"S2.FTHEORY", "S2.FMAXMARKS", "S2.FSMAXMARKS", "S2.FVALMAX"});
  } else {
    g.push_back("S2.FSMAXMARKS");
  }
  return g;
}

std::string joinedTerms(const std::vector<std::string>& terms) {
  std::string list;
  for (const std::string& term : terms) list += (list.empty() ? "" : ", ") + term;
  return list;
}

// The grouping terms without their repeats, each where it first stands: a repeated term neither
// groups nor orders any further, and SQL Server refuses an ORDER BY that names a column twice.
std::vector<std::string> withoutRepeats(const std::vector<std::string>& terms) {
  std::vector<std::string> once;
  for (const std::string& term : terms) {
    if (std::find(once.begin(), once.end(), term) == once.end()) once.push_back(term);
  }
  return once;
}

// The order the rows are grouped and sorted in: the terms once each, the degree and examination
// last. The WHERE clause holds both to the run's, so every row's are the same under the collation
// and they never decide an order; put first, they were compared for every pair of rows the engine
// sorts before the register number was. The order is the same as with them first.
std::vector<std::string> sortOrder(const std::vector<std::string>& grouping) {
  std::vector<std::string> order;
  for (const std::string& term : withoutRepeats(grouping)) {
    if (term != "M1.FDEGREE" && term != "M1.FEXAMNO") order.push_back(term);
  }
  order.insert(order.end(), {"M1.FDEGREE", "M1.FEXAMNO"});
  return order;
}

// The four tables are cross joined, every condition in the WHERE clause: the same rows as a list of
// the tables, and the same plan on a server, whose optimiser orders joins itself. The embedded
// engine keeps the order written after a CROSS JOIN, and so starts from the few retained IA
// components of the degree (S1) and gathers the IA rows of each, rather than trying every component
// on every IA row: a component's code is its subject code joined to its sub-code, which no index
// serves.
//
// The rows are grouped and asked for in the order of one list, the grouping less its repeats
// (sortOrder): it begins with register number and paper, and so gives degree, examination, register
// number and paper, the order the table is read in; with grouping and order the same the engine
// sorts once instead of sorting the groups again.
Statement resultTable(const Sql& q, const Run& run) {
  const UniversityRules& rules = run.common.rules;
  std::string formulas;
  for (const Column& c : formulaColumns(q, rules, run.common.inputs.iaMarksOnly, run.common.inputs.examNo)) {
    formulas += (formulas.empty() ? "" : ", ") + c.value + " AS " + c.name;
  }
  const std::string terms = joinedTerms(sortOrder(grouping(q, rules)));
  // Code 043 takes the previous figures of the subject mapped to the paper; for code 039 an IA
  // component counts only for the papers of its own kind (theory or practical).
  const std::string mappedSubject = rules.mapsSubjects ? " AND S2.FSUBCODE = P1.FNEWSUB" : "";
  const std::string sameKind = rules.iaOfSameTheoryOnly ? " AND S1.FTHEORY = S2.FTHEORY" : "";
  return q.render(
      "SELECT {common}, {formulas}, 'F' AS FDELETED"
      " INTO {result}"
      " FROM {subject} S1 CROSS JOIN {ia} M1 CROSS JOIN {subject} S2 CROSS JOIN {percent} P1"
      " WHERE S1.FDEGREE = M1.FDEGREE AND S1.FEXAMNO = M1.FEXAMNO AND M1.FSUBCODE = {component}"
      " AND P1.FDEGREE = M1.FDEGREE AND P1.FREGNO = M1.FREGNO{mappedSubject}"
      " AND S2.FDEGREE = M1.FDEGREE AND S2.FEXAMNO = M1.FEXAMNO AND S1.FSUBCODE = S2.FSUBCODE{sameKind}"
      " AND {paperKind} <> 'T' AND S1.FINTASS = 'T' AND S1.FRETAIN = 'T'"
      " AND M1.FDEGREE = :degree AND M1.FEXAMNO = :examNo AND M1.FREGNO BETWEEN :regNoFrom AND :regNoTo"
      " GROUP BY {terms} ORDER BY {terms}",
      {{"common", Slot::sql(commonColumns(q))},
       {"formulas", Slot::sql(formulas)},
       {"result", Slot::table(tables::kResultTable)},
       {"subject", Slot::table(tables::kSubject)},
       {"ia", Slot::table(tables::kIaTable)},
       {"percent", Slot::table(tables::kPercentTable)},
       {"component", Slot::sql(q.concat("S1.FSUBCODE", "S1.FSSUBCODE"))},
       {"mappedSubject", Slot::sql(mappedSubject)},
       {"sameKind", Slot::sql(sameKind)},
       {"paperKind", Slot::sql(q.isnull("S2.FINTASS", "''"))},
       {"terms", Slot::sql(terms)}},
      frame::rangeOf(run.common.inputs));
}

// Code 020's IA-type papers whose marks are not retained: one row per marks row of such a paper,
// marked from the previous percentage alone; the IA figures are 0. The percentage table limits it
// to the run's students.
Statement unretainedIaPapers(const Sql& q, const Run& run) {
  return q.render(
      "INSERT INTO {result} SELECT {common}, P1.FPERCENT, P1.F50PER, 0, 0, 0, 0, 0, 0, ROUND({share}, 0), 'F'"
      " FROM {marks} M1"
      " INNER JOIN {subject} S2 ON S2.FDEGREE = M1.FDEGREE AND S2.FEXAMNO = M1.FEXAMNO AND {paper} = M1.FSUBCODE"
      " INNER JOIN {percent} P1 ON P1.FDEGREE = M1.FDEGREE AND P1.FREGNO = M1.FREGNO"
      " WHERE S2.FINTASS = 'T' AND {retained} <> 'T'",
      {{"result", Slot::table(tables::kResultTable)},
       {"common", Slot::sql(commonColumns(q))},
       {"share", Slot::sql(q.divide("P1.FPERCENT * S2.FSMAXMARKS", "100"))},
       {"marks", Slot::table(tables::marks(run.common.inputs.examNo))},
       {"subject", Slot::table(tables::kSubject)},
       {"paper", Slot::sql(paperCode(q))},
       {"percent", Slot::table(tables::kPercentTable)},
       {"retained", Slot::sql(q.isnull("S2.FRETAIN", "''"))}});
}

}  // namespace

Counted buildResultTable(Run& run) {
  if (!run.common.rules.formulaSet) {
    return {Status::Failure(errnum::kInvalidProcedureCall,
                            "University code " + run.common.context.univCode + " has no formula set")};
  }
  return run.common.executeCounted(resultTable(run.common.sql(), run));
}

Status addUnretainedIaPapers(Run& run) {
  return run.common.execute(unretainedIaPapers(run.common.sql(), run));
}

}  // namespace quorvex::general
