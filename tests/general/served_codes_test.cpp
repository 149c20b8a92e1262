// What the recipe for a new code asks of the lists, held by every served code: a formula set names
// only the paper columns its code groups by (SQL Server refuses the statement otherwise, and the
// embedded engine does not check, so no run on it would show it), and the sheet shows only columns
// the code's result table has. A code added to the wrong list fails here, not in the operator's run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/university_rules.h"
#include "db/dialect.h"
#include "procedures/general/formulas.h"
#include "report/university_codes.h"
#include "report/verification_sheet.h"

namespace quorvex {
namespace {

// The paper columns the result table groups by, as university_rules.h describes the two choices
// (the paper's code is grouped as one expression, which does not make its two columns grouped).
std::set<std::string> groupedPaperColumns(const UniversityRules& r) {
  std::set<std::string> grouped = {"FQPCODE"};
  grouped.insert(r.groupsBySubjectMaxMarks ? "FSMAXMARKS" : "FMAXMARKS");
  if (r.groupsByPaperMaxima) {
    grouped.insert({"FTHEORY", "FMAXMARKS", "FSMAXMARKS", "FVALMAX"});
  } else {
    grouped.insert("FSMAXMARKS");
  }
  return grouped;
}

// The columns of the result table before and after the formulas, the same for every code.
const std::set<std::string> kCommonColumns = {"FDEGREE",   "FEXAMNO",   "FREGNO",    "FSUBCODE",
                                              "FCOLLCODE", "FREGCODE",  "FMETYPE",   "FQPCODE",
                                              "FMAXMARKS", "FTOTMARKS", "FPERCENT2", "FDELETED"};

std::string upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
  return s;
}

// One run of a served general code: its rules, the code and case shown, the formula columns it takes.
struct CodeRun {
  UniversityRules rules;
  std::string shown;  // the code and the case, for a failure's message
  std::vector<general::Column> formulas;
};

// Every served general code in every case a set can take: the first cases need IA marks only, some
// in semester A alone.
std::vector<CodeRun> everyGeneralRun() {
  static const struct {
    bool iaOnly;
    const char* examNo;
  } cases[] = {{false, "A"}, {false, "B"}, {true, "A"}, {true, "B"}};
  const Sql q(sqlServerDialect());
  std::vector<CodeRun> runs;
  for (const std::string& code : servedCodes()) {
    const UniversityRules rules = universityRules(code);
    if (rules.procedure != Procedure::General) continue;
    for (const auto& c : cases) {
      runs.push_back({rules, "code " + code + (c.iaOnly ? ", IA only" : "") + ", semester " + c.examNo,
                      general::formulaColumns(q, rules, c.iaOnly, c.examNo)});
    }
  }
  return runs;
}

TEST(ServedCodes, FormulasNameOnlyGroupedPaperColumns) {
  const std::regex paperColumn(R"(S2\.([A-Z0-9]+))");
  for (const CodeRun& run : everyGeneralRun()) {
    const std::set<std::string> grouped = groupedPaperColumns(run.rules);
    for (const general::Column& column : run.formulas) {
      for (std::sregex_iterator m(column.value.begin(), column.value.end(), paperColumn), end; m != end;
           ++m) {
        EXPECT_TRUE(grouped.count((*m)[1])) << run.shown << ": " << column.name << " names S2." << (*m)[1]
                                            << ", which the code's grouping lists leave out";
      }
    }
  }
}

TEST(ServedCodes, SheetShowsOnlyColumnsOfTheResultTable) {
  for (const CodeRun& run : everyGeneralRun()) {
    std::set<std::string> columns = kCommonColumns;
    for (const general::Column& column : run.formulas) columns.insert(column.name);
    for (const SheetColumn& shown : sheetColumns(run.rules.sheet)) {
      if (shown.select.rfind("a.", 0) != 0) continue;  // the subject's columns
      EXPECT_TRUE(columns.count(upper(shown.select.substr(2))))
          << run.shown << ": the sheet shows " << shown.select
          << ", which the code's formula set does not compute";
    }
  }
}

}  // namespace
}  // namespace quorvex
