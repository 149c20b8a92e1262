// The page of university codes: its table is the code lists' own word, and the page in doc/ says
// what the lists say today.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/university_rules.h"
#include "report/university_codes.h"

namespace quorvex {
namespace {

// Joins a row's cells with " | " so that one string pins their text, order and number. A blank
// cell inside the row keeps its place: "008", "general", "" and "marks rows" give "008 | general |
// | marks rows". The separator depends on the row being non-empty so far, so a blank first cell
// would vanish without trace.
std::string joinedRow(const std::vector<std::string>& cells) {
  std::string row;
  for (const std::string& cell : cells) row += (row.empty() ? "" : " | ") + cell;
  return row;
}

// getline drops each '\n' and yields nothing after a final one: "a\n\nb\n" gives "a", "" and "b".
// A '\r' stays in its line and counts as a difference.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> all;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) all.push_back(line);
  return all;
}

// The lines of `of` that `in` lacks, each after `mark`.
std::string linesMissing(const std::string& of, const std::string& in, const char* mark) {
  // Only presence counts, not position or repetition, so two texts that differ just in the order
  // of their lines give an empty result.
  const std::vector<std::string> there = lines(in);
  std::string missing;
  for (const std::string& line : lines(of)) {
    if (std::find(there.begin(), there.end(), line) == there.end()) missing += mark + line + "\n";
  }
  return missing;
}

TEST(UniversityCodes, PageIsCurrent) {
  // Binary mode keeps the line ends as they stand in the file, since the comparison below is byte
  // for byte.
  std::ifstream in(UNIVERSITY_CODES_PAGE, std::ios::binary);
  ASSERT_TRUE(in) << "cannot read " << UNIVERSITY_CODES_PAGE;
  std::ostringstream read;
  read << in.rdbuf();
  const std::string page = read.str();
  // A page is current when refreshing it changes nothing, so the refreshed copy is compared with
  // the page itself.
  const std::optional<std::string> current = withCurrentTables(page);
  // ASSERT, because the next check dereferences the optional, which is empty when the markers are
  // not found.
  ASSERT_TRUE(current) << UNIVERSITY_CODES_PAGE << " has lost the lines around its generated part";
  // A failure prints just the lines that differ, in both directions; EXPECT_EQ would print both
  // pages whole.
  EXPECT_TRUE(*current == page)
      << "doc/university-codes.md no longer matches the code lists; write it anew with:\n"
         "    cmake --build build --target university-codes-doc\n"
      << linesMissing(page, *current, "page:  ") << linesMissing(*current, page, "lists: ");
}

// Read apart from the rules: the codes that dispatch are "018", those of the general list, and "005".
TEST(UniversityCodes, ServedCodesAreThoseTheDispatchListsHold) {
  std::vector<std::string> expected = {"005", "018"};
  std::string_view general = kGeneralCodes;
  // Each code ends with a star: "001*008*" yields "001", then "008". Cutting through the star
  // moves the view to the next code, and text after the last star is not taken.
  for (size_t star; (star = general.find('*')) != std::string_view::npos; general.remove_prefix(star + 1)) {
    expected.emplace_back(general.substr(0, star));
  }
  // The comparison is by position, so servedCodes() must come in ascending order; a code listed
  // twice would be expected twice.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(servedCodes(), expected);
}

// A code of each kind of line: every cell comes from the right rule, and a rule the code's procedure
// does not read stays blank.
TEST(UniversityCodes, RowOfEachKindOfCode) {
  // Each row has ten cells. Under a general code a rule that does not apply is blank, while 018
  // and 005 show a dash in the six cells from the fourth to the ninth.
  static const struct {
    const char* code;
    const char* row;
  } cases[] = {
      {"001",
       "001 | general | Delete and Process | marks rows, fresult 'P' | ROUND 2 | ROUND 2 | B: B1 on IA marks only "
       "in semester A, else B2; IA share in F100MARKS to 2 decimals | FMAXMARKS + paper maxima |  | plain, 18 "
       "columns"},
      {"008",
       "008 | general |  | marks rows | ROUND 2 | ROUND 2 | D: D2 | FMAXMARKS + paper maxima |  | Less IA, 19 "
       "columns"},
      {"020",
       "020 | general |  | marks rows, fresult 'P' | ROUND 2 | ROUND 2 | B: B1 on IA marks only in semester A, "
       "else B2 | FSMAXMARKS + paper maxima | rows for unretained IA papers | plain, 18 columns"},
      {"023",
       "023 | general | Delete and Process | marks rows, fpass 'T' | ROUND 2 | ROUND 2 | A: A1 on IA marks only in "
       "semester A, else A2 | FSMAXMARKS + FSMAXMARKS | computed rows replaced on writing | scaled, 18 columns"},
      {"029",
       "029 | general |  | totals of all earlier exams | ROUND 2 | ROUND 0 | B: B1 on IA marks only in semester A, "
       "else B2 | FSMAXMARKS + paper maxima |  | plain, 18 columns"},
      {"033",
       "033 | general |  | marks rows | ROUND 2 | ROUND 2 | D: D1 on IA marks only, else D2 | FMAXMARKS + paper "
       "maxima |  | plain, 18 columns"},
      {"039",
       "039 | general |  | marks rows, fresult 'P' | ROUND 2 | ROUND 2 | C: C1 on IA marks only in semester A, "
       "else C2; IA of the paper's own FTHEORY only | FSMAXMARKS + paper maxima |  | plain, 18 columns"},
      {"040",
       "040 | general | Delete and Process | marks rows, each paper scaled to 50 | CEILING | CEILING | F | "
       "FSMAXMARKS + paper maxima |  | plain, 18 columns"},
      {"043",
       "043 | general |  | marks rows per subject, fresult 'P'; subjects mapped (fnewsub) | ROUND 2 | ROUND 2 | "
       "D: D2 | FMAXMARKS + paper maxima |  | Less IA, 19 columns"},
      // 045 stands in the fresult list, which its credits group does not read.
      {"045",
       "045 | general | Delete and Process | credits rows, fresult 'P' | ROUND 2 | ROUND 2 | G | FMAXMARKS + "
       "paper maxima |  | Less IA, 19 columns"},
      {"018", "018 | code 018 | fixed OCT15 to OCT20, no Verification List | — | — | — | — | — | — | none"},
      {"005",
       "005 | code 005 | Delete and Process; import window beside it | — | — | — | — | — | — | code 005, "
       "15 columns"},
  };
  for (const auto& c : cases) EXPECT_EQ(joinedRow(servedCodeRow(c.code)), c.row) << "code " << c.code;
}

TEST(UniversityCodes, GeneratedPartIsFoundAndReplaced) {
  const std::string begin(kGeneratedBegin), end(kGeneratedEnd);
  // The tables stand between one line break on each side; the refreshed pages below repeat exactly
  // that, with the text outside the markers unchanged.
  const std::string fresh = "\n" + universityCodesTables() + "\n";
  const struct {
    const char* name;
    std::string page;
    // Empty when the page must be refused: a marker is missing, or the end comes before the
    // beginning.
    std::optional<std::string> refreshed;
  } cases[] = {
      {"stale table", "# Codes\n" + begin + "| 001 | old |\n" + end + "after\n",
       "# Codes\n" + begin + fresh + end + "after\n"},
      {"empty part", begin + end, begin + fresh + end},
      {"current page", "a\n" + begin + fresh + end, "a\n" + begin + fresh + end},
      {"no end", "a\n" + begin + "| 001 |\n", std::nullopt},
      {"no begin", "a\n" + end, std::nullopt},
      {"end before begin", end + begin, std::nullopt},
  };
  // Optionals compare whole: a refused page matches only nullopt, never an empty string.
  for (const auto& c : cases) EXPECT_EQ(withCurrentTables(c.page), c.refreshed) << c.name;
}

}  // namespace
}  // namespace quorvex
