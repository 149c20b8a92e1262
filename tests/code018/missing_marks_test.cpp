// Steps 4 to 6: the missing papers marked from the best previous percentage, the exclusions, the
// empty list that ends the program and the old-marks stop of the IA pass.
#include "tests/code018/code018_fixture.h"

namespace quorvex::testing {
namespace {

// Provides two papers with maxima of 75 and 50; each test adds its own students and earlier
// results. A type C mark is the student's best earlier percentage applied to the maximum of the
// missing paper, so 60 percent of 75 gives 45.
class MissingMarksTest : public Code018Test {
 protected:
  void SetUp() override {
    Code018Test::SetUp();
    paper("S2010", 75);
    paper("S3010", 50);
  }
};

// 67.5 * 75 / 100 = 50.625 becomes 51, and the exact half 52.5 becomes 53. A percentage of 0.01 is
// still above zero, so its student gets a row although the mark rounds to 0.
TEST_F(MissingMarksTest, MarkIsTheBestPercentageOfThePaperRoundedHalfAwayFromZero) {
  static const struct {
    const char* regNo;
    double marks;  // of 100 in an earlier examination: the best percentage
    const char* paper;
    const char* expected;
  } cases[] = {
      {"00000001", 67.5, "S2010", "00000001/S2010 = 51 C"},  // 50.625
      {"00000002", 100, "S3010", "00000002/S3010 = 50 C"},
      {"00000003", 0.01, "S2010", "00000003/S2010 = 0 C"},
      {"00000004", 70, "S2010", "00000004/S2010 = 53 C"},  // 52.5
  };
  std::string expected;
  for (const auto& c : cases) {
    // One earlier paper out of 100 for each student makes the marks equal to the best percentage.
    student(c.regNo).earlier("OCT18", "C", "S1010", c.marks, 100).missing(c.paper);
    expected += (expected.empty() ? "" : "; ") + std::string(c.expected);
  }

  EXPECT_EQ(Outcome::Completed, process());
  EXPECT_EQ(expected, written());
  EXPECT_EQ(std::vector<std::string>{"[exclamation] Updated!! 4"}, op_.messages());
  EXPECT_EQ("Utility", op_.lastCaption());
}

TEST_F(MissingMarksTest, TheMarksRowCarriesCollegeQuestionPaperAndRunDate) {
  // The college given here, C07, has to come back as fpacket in the written row.
  student("00000001", "C07").earlier("OCT15", "A", "S1010", 67.5, 100).missing("S2010");
  process();
  EXPECT_EQ(
      "fdegree=BA fexamno=B fpacket=C07 fregcode=00000001 fmarks11=51 fmarks12=51 fmarks21=null "
      "fmarks22=null fqpcode=QS2010 fentord=50321 fdeleted=null",
      writtenRow("00000001", "S2010", "C"));
}

TEST_F(MissingMarksTest, PapersWithMarksAbsencesAndIaPapersAreLeftOut) {
  iaPaper("S2011", 25);
  // The null fintass is the point of this row: such a paper is treated as an ordinary one, and 60
  // percent of 100 gives 60.
  exec(
      "INSERT INTO subject (fdegree, fexamno, fsubcode, fssubcode, fqpcode, fsmaxmarks, fintass)"
      " VALUES ('BA', 'B', 'S5010', '', 'QS5010', 100, NULL)");
  // Every student's best percentage is 60.
  static const struct {
    const char* regNo;
    const char* name;
    const char* paper;
    std::function<void(Code018Test::Student&)> arrange;
    const char* written;  // "" when no row
  } cases[] = {
      {"00000001", "marks 0 in TABULATE", "S2010", [](auto& s) { s.tabulated("S2010", 0); }, ""},
      {"00000002", "marks -1 in TABULATE", "S2010", [](auto& s) { s.tabulated("S2010", -1); },
       "00000002/S2010 = 45 C"},
      {"00000003", "null marks in TABULATE", "S2010", [](auto& s) { s.tabulated("S2010", std::nullopt); },
       "00000003/S2010 = 45 C"},
      {"00000004", "absent", "S2010", [](auto& s) { s.absent("S2010"); }, ""},
      {"00000005", "IA paper", "S2011", [](auto&) {}, ""},
      {"00000006", "marks of another paper", "S2010", [](auto& s) { s.tabulated("S3010", 40); },
       "00000006/S2010 = 45 C"},
      {"00000007", "null IA indicator", "S5010", [](auto&) {}, "00000007/S5010 = 60 C"},
  };
  std::string expected;
  for (const auto& c : cases) {
    Student s = student(c.regNo);
    // Every student has the percentage and the missing entry needed for a mark, so a row that
    // fails to appear is due to what arrange adds or to the paper itself.
    s.earlier("APR19", "A", "S1010", 60, 100).missing(c.paper);
    c.arrange(s);
    if (*c.written) expected += (expected.empty() ? "" : "; ") + std::string(c.written);
  }

  EXPECT_EQ(Outcome::Completed, process());
  EXPECT_EQ(expected, written());
  EXPECT_EQ(std::vector<std::string>{"[exclamation] Updated!! 4"}, op_.messages());
  // The rows found in TABULATE stay as they were.
  EXPECT_EQ(4u, rowsOf("SELECT * FROM TABULATE WHERE fmetype = 'E'").size());
}

// The listed rows keep the run from ending at Step 4, so the outcome is Completed with a count of
// 0. The student has a best percentage of 60, so only the other semester and degree hold the marks
// back.
TEST_F(MissingMarksTest, ListedRowsOfOtherDegreesOrExaminationsCountButGetNoMark) {
  student("00000001").earlier("OCT15", "A", "S1010", 60, 100).missing("S2010", "C");
  exec("INSERT INTO error (fdegree, fexamno, fregno, fsubcode) VALUES ('BCOM', 'B', '00000001', 'S2010')");
  EXPECT_EQ(Outcome::Completed, process());
  EXPECT_EQ("", written());
  EXPECT_EQ(std::vector<std::string>{"[exclamation] Updated!! 0"}, op_.messages());
}

TEST_F(MissingMarksTest, AStudentWithoutPreviousPercentageGetsNoRow) {
  student("00000001").missing("S2010");
  // A best percentage of exactly 0 is treated like having none, unlike the 0.01 that earns a row
  // with mark 0.
  student("00000002").earlier("OCT15", "A", "S1010", 0, 100).missing("S2010");
  EXPECT_EQ(Outcome::Completed, process());
  EXPECT_EQ("", written());
}

// The student has a usable percentage, so the empty list alone ends the program. BABC19E3 is
// created all the same and stays behind without rows.
TEST_F(MissingMarksTest, AnEmptyMissingListEndsTheProgram) {
  student("00000001").earlier("OCT15", "A", "S1010", 60, 100);
  EXPECT_EQ(Outcome::ProgramEnded, process());
  EXPECT_EQ(std::vector<std::string>{"[exclamation] No Missing marks details found from computation!!"},
            op_.messages());
  EXPECT_TRUE(op_.ended());
  EXPECT_EQ("Step 4", op_.lastCaption());
  ASSERT_TRUE(tableExists("BABC19E3"));
  EXPECT_EQ(0, rowCount("BABC19E3"));
  EXPECT_EQ("", written());
}

// Step 5 has already written 45 when the IA pass is refused, and that mark is kept. Had the pass
// gone on, the IA marks would have given 75 * 20 / 25 = 60. The refusal returns Completed, so only
// the message and the last caption show it.
TEST_F(MissingMarksTest, OldMarksStopTheIaPassAndStay) {
  iaPaper("S2011", 25);
  student("00000001").earlier("OCT15", "A", "S1010", 60, 100).missing("S2010").ia("S2011", 20);
  EXPECT_EQ(Outcome::Completed, process(/*iaMarksOnly=*/true));
  EXPECT_EQ(std::vector<std::string>{"[exclamation] Old Marks Exist!!. Please check in BABC19E2 table"},
            op_.messages());
  EXPECT_EQ(1, op_.pointerResets);
  EXPECT_EQ("Step 6", op_.lastCaption());
  EXPECT_EQ("00000001/S2010 = 45 C", written());
  EXPECT_FALSE(tableExists("BABC19E5"));
}

}  // namespace
}  // namespace quorvex::testing
