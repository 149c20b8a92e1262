// Everything that differs by university code, in one table: which marks procedure serves a code,
// how the promote and import windows adapt to it, and each choice the general procedure and the
// verification sheet make by code. Nothing else compares a university code.
//
// Each rule is decided by the product's own code list, kept exactly as the product writes it, its
// oddities included ("03*3*" in the middle of three lists, a code missing from a list that its
// neighbours are in), so that every code behaves as it always has.
#pragma once

#include <optional>
#include <string_view>

namespace quorvex {

// A code list is a text of three-character codes each followed by "*". A code belongs to it when it
// is exactly three characters long and the list contains it; an empty code or one of another length
// is in no list (a bare substring search would find "" everywhere).
bool inCodeList(std::string_view code, std::string_view list);

// The codes of the general procedure, and those whose promote window shows "Delete and Process".
// A new code joins these and the lists in university_rules.cpp by the recipe at its top.
inline constexpr std::string_view kGeneralCodes =
    "001*008*011*012*014*017*020*023*026*027*029*032*033*034*035*036*037*039*040*041*042*043*044*045*046*";
inline constexpr std::string_view kDeleteAndProcessCodes = "005*017*040*041*023*027*001*044*045*";

// The marks procedure that "&Process" runs.
enum class Procedure {
  NotConfigured,  // "NOT CONFIGURED!!", then the program ends
  General,        // QUELT_UPD_COVID
  Code018,        // TELMAR_UPD_COVID
  Code005,        // ORVA_UPD_COVID
};

// Where the general procedure's percentage table takes the previous examination's totals from.
enum class TotalsGroup {
  StudentTotals,     // the student's own totals of the previous examination
  AllEarlierExams,   // the student's totals summed over every earlier examination
  PapersScaledTo50,  // the previous marks rows, each paper scaled to 50
  PerSubject,        // the previous marks rows, totalled per subject
  Credits,           // the previous credits rows, each paper out of 100
  Marks,             // the previous marks rows against the papers' maxima
};

// Which previous marks rows the marks group keeps, beyond the conditions every group applies.
enum class MarksRowFilter {
  None,
  PassedPaper,   // the marks row's fpass is 'T'
  PassedResult,  // the result row's fresult is 'P'
};

// How fpercent is rounded, and how f50per, half of it.
enum class PercentRounding { TwoDecimals, UpToWhole };
enum class HalfPercentRounding { TwoDecimals, Whole, UpToWhole };

// The result table's formula sets.
enum class FormulaSet { A, B, C, D, E, F, G };

// When a set takes its first case (A1, B1, C1, D1) instead of its second; sets E to G have one.
enum class FirstFormulaCase {
  Never,
  IaOnlyInFirstExam,  // "Based on IA Marks Only" and semester "A"
  IaOnly,             // "Based on IA Marks Only", whatever the semester
};

// The verification sheet's column set and headings.
enum class SheetGroup {
  Code005,     // 15 columns, the college-marks headings
  ExtraMarks,  // 19 columns: "Less IA" (fextmarks2) before the university marks
  Code023,     // 18 columns, the scaled headings
  Other,       // 18 columns
};

struct UniversityRules {
  Procedure procedure = Procedure::NotConfigured;

  // The windows.
  bool deleteAndProcessShown = false;  // chk(1); hidden and disabled otherwise
  // Code 018: the database boxes hold the fixed range OCT15 to OCT20 as "Starting DB" and "Ending
  // DB", and "&Verification List" is hidden.
  bool fixedDatabaseRange = false;
  // Code 005: the import window opens, on the left half, and the promote window sits on the right.
  bool collegeMarksImport = false;

  // The general procedure's percentage table.
  TotalsGroup totals = TotalsGroup::Marks;
  MarksRowFilter marksRowFilter = MarksRowFilter::None;  // read by the marks group only
  PercentRounding percent = PercentRounding::TwoDecimals;
  HalfPercentRounding halfPercent = HalfPercentRounding::TwoDecimals;
  // Each previous subject is mapped to a current one (fnewsub), and each paper takes the previous
  // figures of the subject mapped to it.
  bool mapsSubjects = false;

  // The general procedure's result table.
  std::optional<FormulaSet> formulaSet;  // none outside the general procedure's codes
  FirstFormulaCase firstCase = FirstFormulaCase::Never;
  int setBIaShareDecimals = 0;           // the IA share in set B's F100MARKS
  bool iaOfSameTheoryOnly = false;       // an IA component counts only for papers of its FTHEORY
  bool groupsBySubjectMaxMarks = false;  // the group's eighth term: S2.FSMAXMARKS, else S2.FMAXMARKS
  // The last terms: S2.FTHEORY, S2.FMAXMARKS, S2.FSMAXMARKS, S2.FVALMAX; else S2.FSMAXMARKS alone.
  bool groupsByPaperMaxima = false;
  bool addsUnretainedIaPapers = false;  // rows for IA-type papers whose marks are not retained

  // Writing: the computed rows of the range that carry a mark are replaced (Step 2).
  bool replacesComputedRows = false;

  SheetGroup sheet = SheetGroup::Other;
};

// The rules of a university code as read from the table `control`; any text is accepted, and one
// that no list holds is served by no procedure.
UniversityRules universityRules(std::string_view univCode);

// Whether a run takes its formula set's first case.
bool takesFirstFormulaCase(const UniversityRules& rules, bool iaOnly, std::string_view examNo);

}  // namespace quorvex
