// Every cell is read from universityRules() and sheetColumns(), the functions the windows, the
// procedures and the sheet call, and a cell shows only what the code's own procedure reads: the
// general procedure's choices are blank for the codes of the other two.
#include "report/university_codes.h"

#include <cstdio>

#include "app/university_rules.h"
#include "report/verification_sheet.h"

namespace quorvex {

namespace {

constexpr const char* kNotRead = "—";

std::string joined(const std::vector<std::string>& parts, const char* separator) {
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : separator) + part;
  return text;
}

std::string tableRow(const std::vector<std::string>& cells) { return "| " + joined(cells, " | ") + " |\n"; }

std::string procedureCell(Procedure p) {
  switch (p) {
    case Procedure::General: return "general";
    case Procedure::Code018: return "code 018";
    case Procedure::Code005: return "code 005";
    case Procedure::NotConfigured: break;
  }
  return "not configured";
}

std::string windowCell(const UniversityRules& r) {
  std::vector<std::string> parts;
  if (r.deleteAndProcessShown) parts.push_back("Delete and Process");
  if (r.fixedDatabaseRange) parts.push_back("fixed OCT15 to OCT20, no Verification List");
  if (r.collegeMarksImport) parts.push_back("import window beside it");
  return joined(parts, "; ");
}

// The filter is read by the marks group alone: a code of another group may stand in a filter list
// without effect, and the cell says what the run does.
std::string totalsCell(const UniversityRules& r) {
  std::string cell;
  switch (r.totals) {
    case TotalsGroup::StudentTotals: cell = "the student's totals"; break;
    case TotalsGroup::AllEarlierExams: cell = "totals of all earlier exams"; break;
    case TotalsGroup::PapersScaledTo50: cell = "marks rows, each paper scaled to 50"; break;
    case TotalsGroup::PerSubject: cell = "marks rows per subject, fresult 'P'"; break;
    case TotalsGroup::Credits: cell = "credits rows, fresult 'P'"; break;
    case TotalsGroup::Marks:
      cell = "marks rows";
      if (r.marksRowFilter == MarksRowFilter::PassedPaper) cell += ", fpass 'T'";
      if (r.marksRowFilter == MarksRowFilter::PassedResult) cell += ", fresult 'P'";
      break;
  }
  if (r.mapsSubjects) cell += "; subjects mapped (fnewsub)";
  return cell;
}

std::string percentCell(PercentRounding r) { return r == PercentRounding::UpToWhole ? "CEILING" : "ROUND 2"; }

std::string halfPercentCell(HalfPercentRounding r) {
  switch (r) {
    case HalfPercentRounding::TwoDecimals: return "ROUND 2";
    case HalfPercentRounding::Whole: return "ROUND 0";
    case HalfPercentRounding::UpToWhole: return "CEILING";
  }
  return "?";
}

// The set's letter, when its first case is taken, and the set's choices made by code.
std::string formulaSetCell(const UniversityRules& r) {
  if (!r.formulaSet) return "none";
  const std::string set(1, static_cast<char>('A' + static_cast<int>(*r.formulaSet)));
  std::string cell = set;
  switch (r.firstCase) {
    case FirstFormulaCase::IaOnlyInFirstExam:
      cell += ": " + set + "1 on IA marks only in semester A, else " + set + "2";
      break;
    case FirstFormulaCase::IaOnly: cell += ": " + set + "1 on IA marks only, else " + set + "2"; break;
    case FirstFormulaCase::Never:
      if (r.formulaSet == FormulaSet::D) cell += ": D2";  // D1 is one code's
      break;
  }
  if (r.formulaSet == FormulaSet::B && r.setBIaShareDecimals != 0) {
    cell += "; IA share in F100MARKS to " + std::to_string(r.setBIaShareDecimals) + " decimals";
  }
  if (r.iaOfSameTheoryOnly) cell += "; IA of the paper's own FTHEORY only";
  return cell;
}

std::string groupingCell(const UniversityRules& r) {
  return std::string(r.groupsBySubjectMaxMarks ? "FSMAXMARKS" : "FMAXMARKS") + " + " +
         (r.groupsByPaperMaxima ? "paper maxima" : "FSMAXMARKS");
}

std::string furtherCell(const UniversityRules& r) {
  std::vector<std::string> parts;
  if (r.addsUnretainedIaPapers) parts.push_back("rows for unretained IA papers");
  if (r.replacesComputedRows) parts.push_back("computed rows replaced on writing");
  return joined(parts, "; ");
}

std::string sheetName(SheetGroup group) {
  switch (group) {
    case SheetGroup::Code005: return "code 005";
    case SheetGroup::ExtraMarks: return "Less IA";
    case SheetGroup::Code023: return "scaled";
    case SheetGroup::Other: return "plain";
  }
  return "?";
}

std::string sheetCell(const UniversityRules& r) {
  if (r.fixedDatabaseRange) return "none";  // the Verification List is hidden
  return sheetName(r.sheet) + ", " + std::to_string(sheetColumns(r.sheet).size()) + " columns";
}

// A heading's line break shows as one in the table.
std::string headingCell(const std::string& heading) {
  std::string cell;
  for (size_t at = 0; at < heading.size(); ++at) {
    if (heading.compare(at, 2, "\r\n") == 0) {
      cell += "<br>";
      ++at;
    } else {
      cell += heading[at];
    }
  }
  return cell;
}

std::string codesTable() {
  std::string table = tableRow({"Code", "Procedure", "Promote window", "Previous totals", "fpercent",
                                "f50per", "Formula set", "Grouping", "Further", "Sheet"});
  table += tableRow({"---", "---", "---", "---", "---", "---", "---", "---", "---", "---"});
  for (const std::string& code : servedCodes()) table += tableRow(servedCodeRow(code));
  return table;
}

std::string sheetsTable() {
  const std::vector<std::string> served = servedCodes();
  std::string table = tableRow({"Sheet", "Codes", "Columns"});
  table += tableRow({"---", "---", "---"});
  for (SheetGroup group :
       {SheetGroup::Other, SheetGroup::ExtraMarks, SheetGroup::Code023, SheetGroup::Code005}) {
    std::vector<std::string> codes;
    for (const std::string& code : served) {
      const UniversityRules r = universityRules(code);
      if (!r.fixedDatabaseRange && r.sheet == group) codes.push_back(code);
    }
    std::vector<std::string> headings;
    for (const SheetColumn& column : sheetColumns(group)) headings.push_back(headingCell(column.heading));
    table += tableRow({sheetName(group), joined(codes, ", "), joined(headings, " · ")});
  }
  return table;
}

}  // namespace

// A code is any text from the table `control`, but only three-character texts are in a list, and of
// those only the three-digit ones are codes; a text such as "3*0", where one listed code ends and the
// next begins, is held by a list too, and is left out here.
std::vector<std::string> servedCodes() {
  std::vector<std::string> codes;
  for (int n = 0; n < 1000; ++n) {
    char code[4];
    std::snprintf(code, sizeof code, "%03d", n);
    if (universityRules(code).procedure != Procedure::NotConfigured) codes.emplace_back(code);
  }
  return codes;
}

std::vector<std::string> servedCodeRow(std::string_view code) {
  const UniversityRules r = universityRules(code);
  std::vector<std::string> row = {std::string(code), procedureCell(r.procedure), windowCell(r)};
  if (r.procedure == Procedure::General) {
    row.insert(row.end(), {totalsCell(r), percentCell(r.percent), halfPercentCell(r.halfPercent),
                           formulaSetCell(r), groupingCell(r), furtherCell(r)});
  } else {
    row.insert(row.end(), 6, kNotRead);
  }
  row.push_back(sheetCell(r));
  return row;
}

std::string universityCodesTables() { return codesTable() + "\n" + sheetsTable(); }

std::optional<std::string> withCurrentTables(std::string_view page) {
  const size_t begin = page.find(kGeneratedBegin);
  if (begin == std::string_view::npos) return std::nullopt;
  const size_t generated = begin + kGeneratedBegin.size();
  const size_t end = page.find(kGeneratedEnd, generated);
  if (end == std::string_view::npos) return std::nullopt;
  return std::string(page.substr(0, generated)) + "\n" + universityCodesTables() + "\n" +
         std::string(page.substr(end));
}

}  // namespace quorvex
