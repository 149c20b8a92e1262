// Each rule tests its lists in the product's order; the first list that holds the code decides.
//
// Serving a new code NNN with a formula set the general procedure has. The lists are the product's
// text and behave by it, so none is rewritten or tidied: "NNN*" is added at the end of a list.
// doc/university-codes.md shows what every code gets, one line per code; the simplest way is to
// take a served code whose line the new code should share and add NNN to every list, here and in the
// header, that holds that code. The lists one by one:
//   kGeneralCodes (header)   always: the general procedure serves it.
//   formulaSet()             exactly one of the seven lists, its set's.
//   groupsBySubjectMaxMarks  (the first grouping list) and groupsByPaperMaxima (the second): a set's
//                            formulas may name only the paper columns the grouping holds (SQL Server
//                            refuses the statement otherwise; the embedded engine does not check).
//                            Set A names S2.FSMAXMARKS alone, which any choice holds; B, C and D name
//                            S2.FMAXMARKS and S2.FSMAXMARKS: the second list, or neither; E names
//                            S2.FVALMAX too: the second; F and G name none. Today: A in the first
//                            only; B both, 001 the second only; C both; D the second only, 026 and 032
//                            both; E the second only; F both; G the second only.
//   sheet()                  the "Less IA" list (19 columns) shows FEXTMARKS2, which only set D's
//                            case D2 and sets E to G compute: never a code of sets A to C, nor 033.
//                            "023*" gives the scaled headings.
//   kDeleteAndProcessCodes   (header) when the window shows "Delete and Process".
//   marksRowFilter()         the fpass list or the fresult list; in neither (nor in the middle list,
//                            which filters nothing either) every previous row is kept. Read only when
//                            the code takes the marks group: every code the totals() lines do not name.
//   halfPercent()            its list rounds f50per to a whole number.
// A choice that is one code's (its totals group, the percentages rounded up, D1 on IA marks only, set
// B's two decimals, FTHEORY, code 020's extra rows, the replaced rows) is a comparison with that code;
// a new code that shares it is added beside it as a second comparison. Then the page is written anew
// (cmake --build build --target university-codes-doc) and tests/startup/university_rules_test.cpp
// gets the new code's line. tests/general/served_codes_test.cpp fails for a code whose grouping or
// sheet lists do not fit its formula set.
#include "app/university_rules.h"

namespace quorvex {

bool inCodeList(std::string_view code, std::string_view list) {
  // Three digits can match only a whole entry, since a stretch across two entries takes in a "*":
  // "035" is found in "023*03*3*035*" at offset 9.
  return code.size() == 3 && list.find(code) != std::string_view::npos;
}

namespace {

// Neither 018 nor 005 is in kGeneralCodes, so the order of these tests does not matter unless one
// of them is added there.
Procedure procedure(std::string_view code) {
  if (code == "018") return Procedure::Code018;
  if (inCodeList(code, kGeneralCodes)) return Procedure::General;
  if (inCodeList(code, "005*")) return Procedure::Code005;
  return Procedure::NotConfigured;
}

// Marks is also what 005, 018 and unknown codes get, so it does not show that the general
// procedure serves the code.
TotalsGroup totals(std::string_view code) {
  if (inCodeList(code, "026*032*")) return TotalsGroup::StudentTotals;
  if (code == "029") return TotalsGroup::AllEarlierExams;
  if (code == "040") return TotalsGroup::PapersScaledTo50;
  if (code == "043") return TotalsGroup::PerSubject;
  if (code == "045") return TotalsGroup::Credits;
  return TotalsGroup::Marks;
}

// No three-digit code is in two of these lists. The None list gives the same result as the
// fallback, which takes codes such as 008 and 043.
MarksRowFilter marksRowFilter(std::string_view code) {
  if (inCodeList(code, "023*03*3*035*")) return MarksRowFilter::PassedPaper;
  if (inCodeList(code, "026*029*032*036*041*042*044*")) return MarksRowFilter::None;
  if (inCodeList(code, "001*011*012*014*017*020*034*037*039*045*046*")) return MarksRowFilter::PassedResult;
  return MarksRowFilter::None;
}

// Chosen apart from the full percentage: 029 rounds the half to a whole number while its percent
// keeps two decimals.
HalfPercentRounding halfPercent(std::string_view code) {
  if (inCodeList(code, "029*041*042*044*")) return HalfPercentRounding::Whole;
  if (code == "040") return HalfPercentRounding::UpToWhole;
  return HalfPercentRounding::TwoDecimals;
}

// Each code of kGeneralCodes stands in exactly one of these lists; one added there needs a place
// here too, or it is left without a set.
std::optional<FormulaSet> formulaSet(std::string_view code) {
  if (inCodeList(code, "023*03*3*036*")) return FormulaSet::A;
  if (inCodeList(code, "001*020*029*035*041*042*044*")) return FormulaSet::B;
  if (inCodeList(code, "039*")) return FormulaSet::C;
  if (inCodeList(code, "008*011*012*014*026*027*032*033*034*037*043*046*")) return FormulaSet::D;
  if (inCodeList(code, "017*")) return FormulaSet::E;
  if (inCodeList(code, "040*")) return FormulaSet::F;
  if (inCodeList(code, "045*")) return FormulaSet::G;
  return std::nullopt;
}

// An empty set compares unequal to every letter and so ends at Never. Within set D only 033 has a
// first case.
FirstFormulaCase firstCase(std::optional<FormulaSet> set, std::string_view code) {
  if (set == FormulaSet::A || set == FormulaSet::B || set == FormulaSet::C) {
    return FirstFormulaCase::IaOnlyInFirstExam;
  }
  if (set == FormulaSet::D && code == "033") return FirstFormulaCase::IaOnly;
  return FirstFormulaCase::Never;
}

SheetGroup sheet(std::string_view code) {
  if (code == "005") return SheetGroup::Code005;
  if (inCodeList(code, "008*011*012*014*017*027*034*037*043*045*046*")) return SheetGroup::ExtraMarks;
  if (inCodeList(code, "023*")) return SheetGroup::Code023;
  return SheetGroup::Other;
}

}  // namespace

// For example, 029 gives General, AllEarlierExams, no row filter, set B with IaOnlyInFirstExam,
// both grouping flags and the sheet Other.
UniversityRules universityRules(std::string_view code) {
  UniversityRules r;
  r.procedure = procedure(code);

  r.deleteAndProcessShown = inCodeList(code, kDeleteAndProcessCodes);
  r.fixedDatabaseRange = code == "018";
  r.collegeMarksImport = code == "005";

  r.totals = totals(code);
  r.marksRowFilter = marksRowFilter(code);
  r.percent = code == "040" ? PercentRounding::UpToWhole : PercentRounding::TwoDecimals;
  r.halfPercent = halfPercent(code);
  r.mapsSubjects = code == "043";

  r.formulaSet = formulaSet(code);
  // Reads the set just stored, so it must follow the line above.
  r.firstCase = firstCase(r.formulaSet, code);
  r.setBIaShareDecimals = code == "001" ? 2 : 0;
  r.iaOfSameTheoryOnly = code == "039";
  // This flag and the next are independent: 020 sets both, 023 only this one, 008 only the next.
  r.groupsBySubjectMaxMarks = inCodeList(code, "020*023*026*029*032*03*3*035*036*039*040*041*042*044*");
  r.groupsByPaperMaxima = inCodeList(
      code, "001*008*011*012*014*017*020*026*027*029*032*033*034*035*037*039*040*041*042*043*044*045*046*");
  r.addsUnretainedIaPapers = code == "020";

  r.replacesComputedRows = code == "023" || code == "035";

  r.sheet = sheet(code);
  return r;
}

// With iaOnly set, 020 (set B) gives true for "A" and false for "B", while 033 gives true for
// either.
bool takesFirstFormulaCase(const UniversityRules& rules, bool iaOnly, std::string_view examNo) {
  switch (rules.firstCase) {
    case FirstFormulaCase::Never: return false;
    case FirstFormulaCase::IaOnlyInFirstExam: return iaOnly && examNo == "A";
    case FirstFormulaCase::IaOnly: return iaOnly;
  }
  // Reached only by a value outside the enumerators, since each of them returns above.
  return false;
}

}  // namespace quorvex
