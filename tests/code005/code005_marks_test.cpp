// The code-005 rule: half the previous percentage plus the college marks, scaled to the paper.
#include "tests/code005/code005_fixture.h"

namespace quorvex::testing {
namespace {

using Code005Marks = Code005Test;

// Each case runs the whole procedure on one student and one paper and compares one line of the
// result table. The line reads half the previous percentage + college marks = sum, then the
// paper's maximum, the mark awarded and the FDELETED flag. For 450 of 600 the percentage is 75 and
// its half 37.5; adding 40 gives 77.5, which on a paper of 50 is 38.75 and is awarded as 39.
TEST_F(Code005Marks, WorkedExamples) {
  static const struct {
    const char* name;
    std::optional<double> prevMarks, prevMax;
    double paperMax;
    // One college row is entered per element. A null element is a row without a mark, which
    // differs from no row: a student with no row is left out altogether.
    std::vector<std::optional<double>> collegeMarks;
    const char* computed;  // of the student's one paper
  } cases[] = {
      {"450 of 600 and 40 on a paper of 100", 450, 600, 100, {40}, "37.5 + 40 = 77.5 of 100 -> 78 F"},
      {"450 of 600 and 40 on a paper of 50", 450, 600, 50, {40}, "37.5 + 40 = 77.5 of 50 -> 39 F"},
      {"-1 from the college counts as 0", 450, 600, 100, {-1}, "37.5 + 0 = 37.5 of 100 -> 38 F"},
      {"a null beside a mark adds nothing",
       450,
       600,
       100,
       {std::nullopt, 12},
       "37.5 + 12 = 49.5 of 100 -> 50 F"},
      {"every college mark null", 450, 600, 100, {std::nullopt}, "37.5 + null = null of 100 -> null F"},
      {"no previous totals at all", std::nullopt, std::nullopt, 100, {40}, "0 + 40 = 40 of 100 -> 40 F"},
      {"two rows of one paper add up", 300, 600, 80, {20, 15}, "25 + 35 = 60 of 80 -> 48 F"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case reuses student 00000001 and paper S1010, so leftovers would leak into the next
    // one: college marks add up over rows, and a mark already in TABULATE would turn the closing F
    // into X.
    exec(R"(DELETE FROM "EXAM".student)");
    exec(R"(DELETE FROM "CURR".resultC)");
    exec(R"(DELETE FROM "CURR".subject)");
    exec(R"(DELETE FROM "CURR".TABUCOLLDATA)");
    exec(R"(DELETE FROM "CURR".TABULATE)");
    paper("S101", "0", c.paperMax);
    Student s = student("00000001");
    s.prev(c.prevMarks, c.prevMax);
    for (const auto& m : c.collegeMarks) s.college("S1010", m);

    EXPECT_EQ(Outcome::Completed, process());
    EXPECT_EQ(std::string("00000001/S1010 ") + c.computed, computed());
  }
}

// A null result is still written: the second student gets a TABULATE row with null marks, and that
// row counts in the total of 2.
TEST_F(Code005Marks, AwardedMarksAreWrittenAsComputed) {
  paper("S101", "0", 100);
  student("00000001").prev(450, 600).college("S1010", 40);
  student("00000002").prev(450, 600).college("S1010", std::nullopt);

  EXPECT_EQ(Outcome::Completed, process());
  EXPECT_EQ("00000001: 450/600 = 75, half 37.5; 00000002: 450/600 = 75, half 37.5", percents());
  EXPECT_EQ("00000001/S1010 = 78; 00000002/S1010 = null", written());
  // The mark goes into both columns of the first valuation, while the second pair holds -1, the
  // value for no mark.
  EXPECT_EQ(
      "fdegree=BSC fexamno=C fpacket=C01 fregcode=00000001 fmetype=C fentord=2511 fqpcode=QPS1010 "
      "fmarks11=78 fmarks12=78 fmarks21=-1 fmarks22=-1",
      writtenRow("00000001", "S1010"));
  EXPECT_EQ(std::vector<std::string>{"[exclamation] Updated!!\r\nTotal Records Created 2"}, op_.messages());
  EXPECT_EQ((std::vector<std::string>{"Step 1", "Step 3", "Step 4", "Utility"}), op_.captions());
}

// The maximum of 50 keeps the sum and the awarded mark apart: F100MARKS is 77.5 while FACTMARKS
// and FUNIVMARKS are 39. The 40 college marks are carried unchanged through FIAMARKS, FIAPER and
// FIA50PER although FIAMAX is 50.
TEST_F(Code005Marks, ResultTableHoldsEveryFigureInItsColumns) {
  paper("S101", "0", 50);
  student("00000001").prev(450, 600).college("S1010", 40);

  EXPECT_EQ(Outcome::Completed, process());
  // SELECT * makes the order of the columns part of what is checked, and the values below are read
  // in that same order.
  Rows rows = rowsOf(R"(SELECT * FROM "CURR".tmppromot2)");
  ASSERT_EQ(1u, rows.size());
  const std::vector<std::string> columns = {
      "FDEGREE", "FEXAMNO",   "FREGNO",    "FSUBCODE",   "FCOLLCODE", "FREGCODE",   "FMETYPE",
      "FQPCODE", "FMAXMARKS", "FTOTMARKS", "FPERCENT",   "F50PER",    "FIAMAX",     "FIAMARKS",
      "FIAPER",  "FIA50PER",  "F100MARKS", "FSMAXMARKS", "FACTMARKS", "FUNIVMARKS", "FDELETED"};
  EXPECT_EQ(columns, rows.columns());
  std::string values;
  for (const Value& v : rows.rows()[0]) values += toText(v) + " ";
  // FDELETED is 'F' as built; the paper had no marks, so it was not marked 'X'.
  EXPECT_EQ("BSC C 00000001 S1010 C01 00000001 C QPS1010 600 450 75 37.5 50 40 40 40 77.5 50 39 39 F ",
            values);
}

TEST_F(Code005Marks, EachSubPaperOfTheCollegeCodeGetsTheSameCollegeMarks) {
  // The college sends marks by the four-character subject code; both rows fall on S101.
  paper("S101", "1", 100);
  // Different maxima show that the sum is shared but the scaling is not: 72.5 becomes 73 on 100,
  // and 36.25 becomes 36 on 50.
  paper("S101", "2", 50);
  paper("S102", "0", 100);
  student("00000001").prev(450, 600).college("S1011", 20).college("S1012", 15);

  EXPECT_EQ(Outcome::Completed, process());
  EXPECT_EQ("00000001/S1011 37.5 + 35 = 72.5 of 100 -> 73 F; 00000001/S1012 37.5 + 35 = 72.5 of 50 -> 36 F",
            computed());
  EXPECT_EQ("00000001/S1011 = 73; 00000001/S1012 = 36", written());
}

// The multiplication by 100 comes before the division: 200 / 3 is 66 in whole numbers, whereas 2 /
// 3 taken first would be 0. The half is not cut in the same way, since 75 gives 37.5 in the other
// tests.
TEST_F(Code005Marks, WholeNumberTotalsDivideInWholeNumbers) {
  paper("S101", "0", 100);
  student("00000001").prev(2, 3).college("S1010", 10);

  EXPECT_EQ(Outcome::Completed, process());
  EXPECT_EQ("00000001: 2/3 = 66, half 33", percents());
}

TEST_F(Code005Marks, StudentsWithoutCollegeMarksOrActiveResultAreLeftOut) {
  paper("S101", "0", 100);
  student("00000001").prev(450, 600).college("S1010", 40);
  student("00000002").prev(450, 600);  // no college marks
  student("00000003").prev(450, 600).college("S1010", 40).inactive();
  student("00000004").prev(450, 600).college("S9990", 40);  // no such paper
  student("00000100").prev(450, 600).college("S1010", 40);  // outside the range

  EXPECT_EQ(Outcome::Completed, process());
  // Student 00000004 gets a percentage because a college mark exists, and drops out only when
  // marks are matched to papers, so the two dumps differ.
  EXPECT_EQ("00000001: 450/600 = 75, half 37.5; 00000004: 450/600 = 75, half 37.5", percents());
  EXPECT_EQ("00000001/S1010 37.5 + 40 = 77.5 of 100 -> 78 F", computed());
  EXPECT_EQ("00000001/S1010 = 78", written());
}

// The other tests that show a written row have examination C in it. Here 300 of 600 gives 50, its
// half is 25, and 25 + 30 = 55.
TEST_F(Code005Marks, SemesterBTakesTheTotalsOfA) {
  controls_.text[kSemester] = "B";
  paper("S101", "0", 100);
  student("00000001").prev(300, 600).college("S1010", 30);

  EXPECT_EQ(Outcome::Completed, process());
  EXPECT_EQ("00000001: 300/600 = 50, half 25", percents());
  EXPECT_EQ("00000001/S1010 = 55", written());
}

// The schema options are constructor arguments, so another column type for the totals needs a
// fixture class of its own. With these options 2 of 3 gives 66.67 instead of 66.
class Code005DecimalTotals : public Code005Test {
 protected:
  Code005DecimalTotals() : Code005Test(sample::SchemaOptions{false, true}) {}
};

// Rounding happens at each stage. 66.67 / 2 = 33.335 is stored as 33.34 and the sum is 43.34, not
// 43.335; likewise 67.35 / 2 = 33.675 becomes 33.68.
TEST_F(Code005DecimalTotals, PercentKeepsItsDecimalsAndHalfIsRoundedBeforeTheSum) {
  paper("S101", "0", 100);
  student("00000001").prev(2, 3).college("S1010", 10);
  student("00000002").prev(1347, 2000).college("S1010", 10);

  EXPECT_EQ(Outcome::Completed, process());
  EXPECT_EQ("00000001: 2/3 = 66.67, half 33.34; 00000002: 1347/2000 = 67.35, half 33.68", percents());
  EXPECT_EQ(
      "00000001/S1010 33.34 + 10 = 43.34 of 100 -> 43 F; 00000002/S1010 33.68 + 10 = 43.68 of 100 -> 44 F",
      computed());
}

}  // namespace
}  // namespace quorvex::testing
