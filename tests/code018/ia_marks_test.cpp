// Steps 7 to 10, "Based on IA Marks Only": missing papers marked in proportion to the IA marks of
// their paper group. No student has earlier results here, so Step 5 writes nothing.
#include "tests/code018/code018_fixture.h"

namespace quorvex::testing {
namespace {

// Prepares three paper groups before each test; the tests then add students, run the procedure and
// check the P rows it writes. A group goes by the first four characters of its papers, so S2010
// and S2011 both belong to S201. The mark is the paper's maximum times the group's IA marks over
// the group's IA maximum, rounded: 75 * 18 / 25 = 54.
class IaMarksTest : public Code018Test {
 protected:
  void SetUp() override {
    Code018Test::SetUp();
    arrangeGroupsFor(*this);
  }

 public:
  // S201: a paper of 75 with one IA paper of 25; S301: a paper of 100 with two IA papers of 15;
  // S401: a paper of 100 without IA papers.
  static void arrangeGroupsFor(Code018Test& t) {
    t.paper("S2010", 75);
    t.iaPaper("S2011", 25);
    t.paper("S3010", 100);
    t.iaPaper("S3011", 15);
    t.iaPaper("S3012", 15);
    t.paper("S4010", 100);
  }
};

TEST_F(IaMarksTest, MarkIsInProportionToTheIaMarksOfTheGroup) {
  student("00000001").missing("S2010").ia("S2011", 18);
  // The IA papers of a group are added up before the division: 10 + 10 out of 15 + 15 gives 100 *
  // 20 / 30 = 66.67, written as 67.
  student("00000002").missing("S3010").ia("S3011", 10).ia("S3012", 10);
  // No IA marks in TABULATE (none, null, -1): the group counts 0.
  student("00000003").missing("S2010").ia("S2011", std::nullopt);
  // Neither -1 nor null adds to the marks, but both maxima still count, so the total is 0/30 and
  // the paper gets a row with mark 0 rather than no row.
  student("00000004").missing("S3010").ia("S3011", -1).ia("S3012", std::nullopt);

  EXPECT_EQ(Outcome::Completed, process(/*iaMarksOnly=*/true));
  EXPECT_EQ("00000001 S201 18/25; 00000002 S301 20/30; 00000003 S201 0/25; 00000004 S301 0/30", iaTotals());
  EXPECT_EQ("00000001/S2010 = 54 P; 00000002/S3010 = 67 P; 00000003/S2010 = 0 P; 00000004/S3010 = 0 P",
            written());
  EXPECT_EQ(std::vector<std::string>{"[exclamation] Updated!! 4"}, op_.messages());
  // The mark goes into both fmarks11 and fmarks12. The type P tells this row from one of Step 5,
  // which has type C.
  EXPECT_EQ(
      "fdegree=BA fexamno=B fpacket=C01 fregcode=00000001 fmarks11=54 fmarks12=54 fmarks21=null "
      "fmarks22=null fqpcode=QS2010 fentord=50321 fdeleted=null",
      writtenRow("00000001", "S2010", "P"));
  EXPECT_EQ("Utility", op_.lastCaption());
}

TEST_F(IaMarksTest, PapersWithoutIaGroupOrWithMarksAreLeftOut) {
  // Where a row is expected, the IA marks are 20 of 25, so the mark is 75 * 20 / 25 = 60. A 0 in
  // TABULATE counts as marks and keeps the row out; -1 counts as no marks.
  static const struct {
    const char* regNo;
    const char* name;
    std::function<void(Code018Test&, const std::string&)> arrange;
    const char* written;  // "" when no row
  } cases[] = {
      {"00000001", "no IA paper in the group",
       [](Code018Test& t, const std::string& r) { t.student(r).missing("S4010").ia("S2011", 20); }, ""},
      {"00000002", "marks 0 in TABULATE",
       [](Code018Test& t, const std::string& r) {
         t.student(r).missing("S2010").ia("S2011", 20).tabulated("S2010", 0);
       },
       ""},
      {"00000003", "marks -1 in TABULATE",
       [](Code018Test& t, const std::string& r) {
         t.student(r).missing("S2010").ia("S2011", 20).tabulated("S2010", -1);
       },
       "00000003/S2010 = 60 P"},
      {"00000004", "absent: not consulted in this pass",
       [](Code018Test& t, const std::string& r) {
         t.student(r).missing("S2010").ia("S2011", 20).absent("S2010");
       },
       "00000004/S2010 = 60 P"},
  };
  std::string expected;
  // The cases share one run, and their rows are joined in table order, so keep the table sorted by
  // register number to match written().
  for (const auto& c : cases) {
    c.arrange(*this, c.regNo);
    if (*c.written) expected += (expected.empty() ? "" : "; ") + std::string(c.written);
  }

  EXPECT_EQ(Outcome::Completed, process(/*iaMarksOnly=*/true));
  EXPECT_EQ(expected, written());
}

// This stop still returns Completed, unlike the empty missing list of Step 4, which returns
// ProgramEnded.
TEST_F(IaMarksTest, NoIaPapersStopTheRun) {
  student("00000001").missing("S2010");
  EXPECT_EQ(Outcome::Completed, process(/*iaMarksOnly=*/true));
  EXPECT_EQ(std::vector<std::string>{"[exclamation] No IA marks details found in tabulate!!"},
            op_.messages());
  EXPECT_EQ(1, op_.pointerResets);
  EXPECT_EQ("Step 7", op_.lastCaption());
  EXPECT_FALSE(tableExists("BABC19E6"));
}

// The same student would get 54 with the option on. The count of 0 comes from Step 5.
TEST_F(IaMarksTest, WithoutTheOptionNoIaMarkIsWritten) {
  student("00000001").missing("S2010").ia("S2011", 18);
  EXPECT_EQ(Outcome::Completed, process(/*iaMarksOnly=*/false));
  EXPECT_EQ("", written());
  EXPECT_EQ(std::vector<std::string>{"[exclamation] Updated!! 0"}, op_.messages());
  EXPECT_FALSE(tableExists("BABC19E5"));
}

// S4011 gives S4010 a group whose IA maximum is 0. The division happens only in Step 10, so
// BABC19E6 already exists when the run fails.
TEST_F(IaMarksTest, AGroupWithoutIaMaximumIsAFailureReported) {
  iaPaper("S4011", 0);
  student("00000001").missing("S4010").ia("S4011", 5);
  EXPECT_EQ(Outcome::Failed, process(/*iaMarksOnly=*/true));
  EXPECT_EQ(std::vector<std::string>{"[exclamation] Divide by zero error encountered. 8134"}, op_.messages());
  EXPECT_EQ("Step 10", op_.lastCaption());
  EXPECT_TRUE(tableExists("BABC19E6"));
  EXPECT_EQ("", written());
}

// Built on Code018Test because IaMarksTest would arrange the papers in SetUp, before the semester
// could be changed to C.
TEST_F(Code018Test, TheCollegeOfAnIaRowComesFromResultBWhateverTheSemester) {
  controls_.text[kSemester] = "C";
  IaMarksTest::arrangeGroupsFor(*this);
  student("00000001").missing("S2010").ia("S2011", 20);
  student("00000002").missing("S2010").ia("S2011", 20);
  // Only this student has a resultB row, and only this student gets a mark. The row supplies
  // college C09 although its factive is 'F'.
  exec(
      "INSERT INTO resultB (fdegree, fexamno, fregno, fcollcode, factive) VALUES ('BA', 'B', '00000002', 'C09', 'F')");
  EXPECT_EQ(Outcome::Completed, process(/*iaMarksOnly=*/true));
  EXPECT_EQ("00000002/S2010 = 60 P", written());
  EXPECT_EQ(
      "fdegree=BA fexamno=C fpacket=C09 fregcode=00000002 fmarks11=60 fmarks12=60 fmarks21=null "
      "fmarks22=null fqpcode=QS2010 fentord=50321 fdeleted=null",
      writtenRow("00000002", "S2010", "P"));
}

class IaMarksWholeNumberTest : public Code018WholeNumberTest {};

TEST_F(IaMarksWholeNumberTest, WholeNumberColumnsDivideInWholeNumbers) {
  paper("S2010", 75);
  iaPaper("S2011", 25);
  paper("S3010", 100);
  iaPaper("S3011", 30);
  student("00000001").missing("S2010").ia("S2011", 18);
  // 100 * 20 / 30 is cut to 66 here, where decimal columns give 67. The product has to come first:
  // 20 / 30 in whole numbers would be 0.
  student("00000002").missing("S3010").ia("S3011", 20);
  EXPECT_EQ(Outcome::Completed, process(/*iaMarksOnly=*/true));
  EXPECT_EQ("00000001/S2010 = 54 P; 00000002/S3010 = 66 P", written());
}

}  // namespace
}  // namespace quorvex::testing
