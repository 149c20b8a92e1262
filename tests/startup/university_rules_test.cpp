// The rules of every university code, as one line per code: which procedure serves it, how the
// windows adapt, and every choice the general procedure and the verification sheet make by code.
#include <gtest/gtest.h>

#include <string>

#include "app/university_rules.h"

namespace quorvex {
namespace {

// Writes the rules of a university code as one line of words and compares it with a table of
// expected lines. The name() overloads turn each enum value into a short word, describe() joins
// them in a fixed order, and EveryCode runs that over universityRules() for the codes in its
// table. A changed rule therefore shows as a readable difference in one line. The last test goes
// one step further and asks takesFirstFormulaCase() for the decision that the `first` rule leads
// to.
const char* name(Procedure p) {
  switch (p) {
    case Procedure::NotConfigured: return "not-configured";
    case Procedure::General: return "general";
    case Procedure::Code018: return "018";
    case Procedure::Code005: return "005";
  }
  return "?";
}

// The switch has no default, so a compiler that warns about unhandled enumerators can point here
// when a group is added; until it gets a word, it prints as "?" and matches no expected line.
const char* name(TotalsGroup g) {
  switch (g) {
    case TotalsGroup::StudentTotals: return "student-totals";
    case TotalsGroup::AllEarlierExams: return "all-earlier";
    case TotalsGroup::PapersScaledTo50: return "scaled-to-50";
    case TotalsGroup::PerSubject: return "per-subject";
    case TotalsGroup::Credits: return "credits";
    case TotalsGroup::Marks: return "marks";
  }
  return "?";
}

// The words differ from the enumerators: PassedPaper prints as fpass and PassedResult as fresult,
// and the expected lines use these.
const char* name(MarksRowFilter f) {
  switch (f) {
    case MarksRowFilter::None: return "none";
    case MarksRowFilter::PassedPaper: return "fpass";
    case MarksRowFilter::PassedResult: return "fresult";
  }
  return "?";
}

// Everything but UpToWhole prints as round2, so a third kind of rounding would go unnoticed in the
// lines until it gets its own word here.
const char* name(PercentRounding r) { return r == PercentRounding::UpToWhole ? "ceiling" : "round2"; }

// Kept apart from the rounding of the full percentage because the two can differ: 029 has
// percent=round2 but half=round0.
const char* name(HalfPercentRounding r) {
  switch (r) {
    case HalfPercentRounding::TwoDecimals: return "round2";
    case HalfPercentRounding::Whole: return "round0";
    case HalfPercentRounding::UpToWhole: return "ceiling";
  }
  return "?";
}

// The letter comes from the enumerator's number, so 0 prints as A and 3 as D. Reordering
// FormulaSet or inserting a set in the middle shifts the letters in the expected lines. A code
// without a set prints "none", as 018 and 005 do.
std::string name(const std::optional<FormulaSet>& set) {
  return set ? std::string(1, static_cast<char>('A' + static_cast<int>(*set))) : "none";
}

// The "-A" in iaonly-A is the exam number: this case holds in exam A only, while plain iaonly
// holds in every exam, as the last test checks.
const char* name(FirstFormulaCase c) {
  switch (c) {
    case FirstFormulaCase::Never: return "never";
    case FirstFormulaCase::IaOnlyInFirstExam: return "iaonly-A";
    case FirstFormulaCase::IaOnly: return "iaonly";
  }
  return "?";
}

const char* name(SheetGroup g) {
  switch (g) {
    case SheetGroup::Code005: return "005";
    case SheetGroup::ExtraMarks: return "extra";
    case SheetGroup::Code023: return "023";
    case SheetGroup::Other: return "other";
  }
  return "?";
}

// Every rule of a code in one comparable line; a flag shows only when it is set.
std::string describe(const UniversityRules& r) {
  // The order of the calls below is the order of the words in the expected lines, so moving a call
  // or adding one that always prints means changing every line of the table.
  std::string s = name(r.procedure);
  // A flag that is not set leaves no trace, so an expected line without "import" also states that
  // the rule is off.
  auto flag = [&](bool set, const char* word) {
    if (set) s += std::string(" ") + word;
  };
  // A key is printed whatever its value, so a default shows too, for example filter=none.
  auto value = [&](const char* key, const std::string& v) { s += std::string(" ") + key + "=" + v; };
  flag(r.deleteAndProcessShown, "delete-and-process");
  flag(r.fixedDatabaseRange, "fixed-range");
  flag(r.collegeMarksImport, "import");
  // The totals group is printed without a key; it is the bare word just before filter=, such as
  // "marks" or "credits".
  s += std::string(" ") + name(r.totals);
  value("filter", name(r.marksRowFilter));
  value("percent", name(r.percent));
  value("half", name(r.halfPercent));
  flag(r.mapsSubjects, "mapsub");
  value("set", name(r.formulaSet));
  value("first", name(r.firstCase));
  // Printed for every code, also where the set is not B. Among the codes in the table only 001 has
  // 2; the others have 0.
  value("d", std::to_string(r.setBIaShareDecimals));
  flag(r.iaOfSameTheoryOnly, "theory");
  // Both states of this flag and of the next get a word of their own, since each chooses between
  // two groupings and neither means that nothing is done.
  value("group", r.groupsBySubjectMaxMarks ? "FSMAXMARKS" : "FMAXMARKS");
  value("tail", r.groupsByPaperMaxima ? "paper-maxima" : "fsmaxmarks");
  flag(r.addsUnretainedIaPapers, "unretained");
  flag(r.replacesComputedRows, "replace");
  value("sheet", name(r.sheet));
  return s;
}

// The lines follow the product's lists: dispatch ("018", then the general list, then "005*"), the
// "Delete and Process" list, the totals groups, the marks rows' filter lists, the rounding of the
// percentage and its half, the formula set lists and their cases, the two grouping lists and the
// sheet's lists. A code is in a list when it is three characters long and the list's text holds it.
TEST(UniversityRules, EveryCode) {
  static const struct {
    // Besides the codes in use, the table holds odd ones. "005x" begins like 005 but is four
    // characters long, so it is in no list and gets the defaults. "3*0" has the right length and
    // is found across a separator, so the neighbours of a code within a list matter: moving codes
    // about can change what such a text matches.
    const char* code;
    // Lines that look alike are repeated in full on purpose of the comparison: 041 and 044 are
    // equal, and 042 differs from them only in lacking delete-and-process. A rule changed for one
    // code must change that code's line and no other.
    const char* rules;
  } cases[] = {
      {"001",
       "general delete-and-process marks filter=fresult percent=round2 half=round2 set=B first=iaonly-A d=2 "
       "group=FMAXMARKS tail=paper-maxima sheet=other"},
      {"008",
       "general marks filter=none percent=round2 half=round2 set=D first=never d=0 group=FMAXMARKS "
       "tail=paper-maxima sheet=extra"},
      {"011",
       "general marks filter=fresult percent=round2 half=round2 set=D first=never d=0 group=FMAXMARKS "
       "tail=paper-maxima sheet=extra"},
      {"012",
       "general marks filter=fresult percent=round2 half=round2 set=D first=never d=0 group=FMAXMARKS "
       "tail=paper-maxima sheet=extra"},
      {"014",
       "general marks filter=fresult percent=round2 half=round2 set=D first=never d=0 group=FMAXMARKS "
       "tail=paper-maxima sheet=extra"},
      {"017",
       "general delete-and-process marks filter=fresult percent=round2 half=round2 set=E first=never d=0 "
       "group=FMAXMARKS tail=paper-maxima sheet=extra"},
      {"020",
       "general marks filter=fresult percent=round2 half=round2 set=B first=iaonly-A d=0 group=FSMAXMARKS "
       "tail=paper-maxima unretained sheet=other"},
      {"023",
       "general delete-and-process marks filter=fpass percent=round2 half=round2 set=A first=iaonly-A d=0 "
       "group=FSMAXMARKS tail=fsmaxmarks replace sheet=023"},
      {"026",
       "general student-totals filter=none percent=round2 half=round2 set=D first=never d=0 group=FSMAXMARKS "
       "tail=paper-maxima sheet=other"},
      {"027",
       "general delete-and-process marks filter=none percent=round2 half=round2 set=D first=never d=0 "
       "group=FMAXMARKS tail=paper-maxima sheet=extra"},
      {"029",
       "general all-earlier filter=none percent=round2 half=round0 set=B first=iaonly-A d=0 group=FSMAXMARKS "
       "tail=paper-maxima sheet=other"},
      {"032",
       "general student-totals filter=none percent=round2 half=round2 set=D first=never d=0 group=FSMAXMARKS "
       "tail=paper-maxima sheet=other"},
      {"033",
       "general marks filter=none percent=round2 half=round2 set=D first=iaonly d=0 group=FMAXMARKS "
       "tail=paper-maxima sheet=other"},
      {"034",
       "general marks filter=fresult percent=round2 half=round2 set=D first=never d=0 group=FMAXMARKS "
       "tail=paper-maxima sheet=extra"},
      {"035",
       "general marks filter=fpass percent=round2 half=round2 set=B first=iaonly-A d=0 group=FSMAXMARKS "
       "tail=paper-maxima replace sheet=other"},
      {"036",
       "general marks filter=none percent=round2 half=round2 set=A first=iaonly-A d=0 group=FSMAXMARKS "
       "tail=fsmaxmarks sheet=other"},
      {"037",
       "general marks filter=fresult percent=round2 half=round2 set=D first=never d=0 group=FMAXMARKS "
       "tail=paper-maxima sheet=extra"},
      {"039",
       "general marks filter=fresult percent=round2 half=round2 set=C first=iaonly-A d=0 theory "
       "group=FSMAXMARKS tail=paper-maxima sheet=other"},
      {"040",
       "general delete-and-process scaled-to-50 filter=none percent=ceiling half=ceiling set=F first=never d=0 "
       "group=FSMAXMARKS tail=paper-maxima sheet=other"},
      {"041",
       "general delete-and-process marks filter=none percent=round2 half=round0 set=B first=iaonly-A d=0 "
       "group=FSMAXMARKS tail=paper-maxima sheet=other"},
      {"042",
       "general marks filter=none percent=round2 half=round0 set=B first=iaonly-A d=0 group=FSMAXMARKS "
       "tail=paper-maxima sheet=other"},
      {"043",
       "general per-subject filter=none percent=round2 half=round2 mapsub set=D first=never d=0 group=FMAXMARKS "
       "tail=paper-maxima sheet=extra"},
      {"044",
       "general delete-and-process marks filter=none percent=round2 half=round0 set=B first=iaonly-A d=0 "
       "group=FSMAXMARKS tail=paper-maxima sheet=other"},
      {"045",
       "general delete-and-process credits filter=fresult percent=round2 half=round2 set=G first=never d=0 "
       "group=FMAXMARKS tail=paper-maxima sheet=extra"},
      {"046",
       "general marks filter=fresult percent=round2 half=round2 set=D first=never d=0 group=FMAXMARKS "
       "tail=paper-maxima sheet=extra"},
      {"018",
       "018 fixed-range marks filter=none percent=round2 half=round2 set=none first=never d=0 group=FMAXMARKS "
       "tail=fsmaxmarks sheet=other"},
      {"005",
       "005 delete-and-process import marks filter=none percent=round2 half=round2 set=none first=never d=0 "
       "group=FMAXMARKS tail=fsmaxmarks sheet=005"},
      // Served by no procedure.
      {"",
       "not-configured marks filter=none percent=round2 half=round2 set=none first=never d=0 group=FMAXMARKS "
       "tail=fsmaxmarks sheet=other"},
      {"000",
       "not-configured marks filter=none percent=round2 half=round2 set=none first=never d=0 group=FMAXMARKS "
       "tail=fsmaxmarks sheet=other"},
      {"002",
       "not-configured marks filter=none percent=round2 half=round2 set=none first=never d=0 group=FMAXMARKS "
       "tail=fsmaxmarks sheet=other"},
      {"005x",
       "not-configured marks filter=none percent=round2 half=round2 set=none first=never d=0 group=FMAXMARKS "
       "tail=fsmaxmarks sheet=other"},
      {"01",
       "not-configured marks filter=none percent=round2 half=round2 set=none first=never d=0 group=FMAXMARKS "
       "tail=fsmaxmarks sheet=other"},
      // "03*" is in the three lists that hold "03*3*", but in no list that dispatches.
      {"03*",
       "not-configured marks filter=fpass percent=round2 half=round2 set=A first=iaonly-A d=0 group=FSMAXMARKS "
       "tail=fsmaxmarks sheet=other"},
      // "3*0" is where one code ends and the next begins ("023*026*"), so the general list holds it.
      {"3*0",
       "general delete-and-process marks filter=fpass percent=round2 half=round2 set=A first=iaonly-A d=0 "
       "group=FSMAXMARKS tail=paper-maxima sheet=extra"},
  };
  // An EXPECT, so one run reports every code whose line has changed. The code is printed in quotes
  // because one of them is empty.
  for (const auto& c : cases)
    EXPECT_EQ(describe(universityRules(c.code)), c.rules) << "code \"" << c.code << "\"";
}

TEST(UniversityRules, FirstFormulaCase) {
  // The three kinds behave differently on the same input. 023, 001 and 039 are iaonly-A and need
  // both an IA-only paper and exam A, so 023 with exam B is false. 033 is iaonly and takes the
  // first case in exam B as well, but not when iaOnly is false. 008, 017, 040 and 045 are never,
  // so even IA only in exam A gives false.
  static const struct {
    const char* code;
    bool iaOnly;
    const char* examNo;
    bool first;
  } cases[] = {
      {"023", true, "A", true},   {"023", true, "B", false}, {"023", false, "A", false},
      {"001", true, "A", true},   {"001", true, "C", false}, {"039", true, "A", true},
      {"039", false, "B", false}, {"033", true, "B", true},  {"033", true, "A", true},
      {"033", false, "A", false}, {"008", true, "A", false}, {"017", true, "A", false},
      {"040", true, "A", false},  {"045", true, "A", false},
  };
  for (const auto& c : cases) {
    // The rules are looked up by code rather than built by hand, so a wrong `first` rule for a
    // code fails here as well as in EveryCode.
    EXPECT_EQ(takesFirstFormulaCase(universityRules(c.code), c.iaOnly, c.examNo), c.first)
        << c.code << (c.iaOnly ? " IA only, " : " ") << c.examNo;
  }
}

}  // namespace
}  // namespace quorvex
