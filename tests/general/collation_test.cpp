// The general procedure selects the rows the server would select where the product's texts differ
// only in case or trailing blanks from the ones the statements name: an active flag 't', a result
// 'w ', lower-case register numbers, a degree box "BSC ".
#include <gtest/gtest.h>

#include <functional>

#include "db/tables.h"
#include "tests/general/general_exam.h"

namespace quorvex::testing {
namespace {

// One statement on a table of PREV.
void updatePrev(GeneralExam& e, const std::string& table, const std::string& set) {
  Sql q = e.db->sql();
  Status s = e.db->execute(
      q.render("UPDATE {table} SET {set}", {{"table", Slot::table("PREV", table)}, {"set", Slot::sql(set)}}));
  EXPECT_TRUE(s.ok()) << s.report();
}

struct CollationCase {
  const char* name;
  const char* code;
  const char* examNo;
  std::function<void(GeneralExam&)> arrange;
  const char* percents;
};

const CollationCase kCases[] = {
    {"an active flag 't' in the previous results", "011", "B",
     [](GeneralExam& e) {
       e.student("00000001").prevPaper("P2010", 67.5);
       updatePrev(e, tables::result("A"), "factive = 't'");
     },
     "00000001: 67.5/100 = 67.5, half 33.75"},
    {"an active flag 't' in the current results", "026", "B",
     [](GeneralExam& e) {
       e.student("00000001").prev(451, 600);
       e.exec("UPDATE " + tables::result("B") + " SET factive = 't'");
     },
     "00000001: 451/600 = 75, half 37.5"},
    {"a withdrawn result 'w '", "008", "B",
     [](GeneralExam& e) { e.student("00000001").prevPaper("P2010", 67.5).prevResult("w "); }, ""},
    {"a blank result counts as none", "008", "B",
     [](GeneralExam& e) { e.student("00000001").prevPaper("P2010", 67.5).prevResult(" "); }, ""},
    {"a pass 'p' where 045 needs one", "045", "B",
     [](GeneralExam& e) { e.student("00000001").prevCredits("P201", 61).prevResult("p"); },
     "00000001: 61/100 = 61, half 30.5"},
    {"lower-case register numbers within the boxes' range", "011", "B",
     [](GeneralExam& e) {
       e.controls.text[2] = "BS0001";
       e.controls.text[3] = "BS0099";
       e.student("bs0002").prevPaper("P2010", 67.5);
       e.student("BS0003").prevPaper("P2010", 50);
     },
     "bs0002: 67.5/100 = 67.5, half 33.75; BS0003: 50/100 = 50, half 25"},
    {"a degree box 'BSC ' (029 takes the boxes untrimmed)", "029", "C",
     [](GeneralExam& e) {
       e.controls.text[0] = "BSC ";
       e.student("00000001").totals('A', 300, 600).totals('B', 151, 300);
     },
     "00000001: 451/900 = 50, half 25"},
    {"a degree box 'bsc'", "011", "B",
     [](GeneralExam& e) {
       e.controls.text[0] = "bsc";
       e.student("00000001").prevPaper("P2010", 67.5);
     },
     "00000001: 67.5/100 = 67.5, half 33.75"},
};

TEST(GeneralCollation, TextsDifferingInCaseOrTrailingBlanksSelectTheSameRows) {
  for (const CollationCase& c : kCases) {
    SCOPED_TRACE(c.name);
    GeneralExam exam(c.code, c.examNo);
    exam.standardPapers();
    c.arrange(exam);
    exam.process();
    EXPECT_EQ(c.percents, exam.percents());
  }
}

// The marks written for a student whose register number is in lower case are found again by a
// second run, as the server finds them: nothing is written twice.
TEST(GeneralCollation, ASecondRunFindsTheMarksOfALowerCaseRegisterNumber) {
  GeneralExam exam("011");
  exam.standardPapers();
  exam.controls.text[2] = "BS0001";
  exam.controls.text[3] = "BS0099";
  exam.student("bs0002").prevPaper("P2010", 67.5).ia("S1011", 19.5);
  exam.process();
  const std::string written = exam.written();
  EXPECT_NE("", written);
  exam.process();
  EXPECT_EQ(written, exam.written());
}

}  // namespace
}  // namespace quorvex::testing
