// Writing the awarded marks into TABULATE: never over existing marks, Delete and Process, the
// second valuation, the entry stamp, and the verification-only branch that writes nothing.
#include "tests/code005/code005_fixture.h"

#include "db/entry_date.h"
#include "procedures/frame.h"

namespace quorvex::testing {
namespace {

// One student with two papers and the same half of 37.5: S1010 gives 37.5 + 40 = 77.5, written as
// 78, and S1020 gives 37.5 + 20 = 57.5, written as 58. There is no degree row, so a single
// valuation is written.
class Code005Writing : public Code005Test {
 protected:
  void SetUp() override {
    Code005Test::SetUp();
    paper("S101", "0", 100);
    paper("S102", "0", 100);
    student("00000001").prev(450, 600).college("S1010", 40).college("S1020", 20);
  }
};

// The second run computes the same marks again but finds both papers already marked, so both rows
// end as X and none is created.
TEST_F(Code005Writing, SecondRunCreatesNothing) {
  ASSERT_EQ(Outcome::Completed, process());
  const std::string first = written();

  EXPECT_EQ(Outcome::Completed, process());
  EXPECT_EQ(first, written());
  EXPECT_EQ("00000001/S1010 37.5 + 40 = 77.5 of 100 -> 78 X; 00000001/S1020 37.5 + 20 = 57.5 of 100 -> 58 X",
            computed());
  // op_ keeps the messages of both runs; the last one belongs to the second.
  EXPECT_EQ("[exclamation] Updated!!\r\nTotal Records Created 0", op_.messages().back());
}

// A paper is blocked by a mark of 0 or more under either entry type tried here. A row with -1 or
// null stays as it is and the computed row is added beside it, listed first because 'C' sorts
// before 'E'. S1020 has no earlier row, so it gets 58 in every case.
TEST_F(Code005Writing, OnlyRowsWithMarksBlockAPaper) {
  static const struct {
    const char* name;
    const char* meType;
    std::optional<double> marks;
    const char* written;
  } cases[] = {
      {"-1 is no mark", "E", -1, "00000001/S1010 = 78; 00000001/S1010 = -1; 00000001/S1020 = 58"},
      {"null is no mark", "E", std::nullopt,
       "00000001/S1010 = 78; 00000001/S1010 = null; 00000001/S1020 = 58"},
      {"0 is a mark", "E", 0, "00000001/S1010 = 0; 00000001/S1020 = 58"},
      {"a computed mark blocks too", "C", 61, "00000001/S1010 = 61; 00000001/S1020 = 58"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Rows written in the previous case would block the papers in this one.
    exec(R"(DELETE FROM "CURR".TABULATE)");
    tabulated("00000001", "S1010", c.meType, c.marks);
    EXPECT_EQ(Outcome::Completed, process());
    EXPECT_EQ(c.written, written());
  }
}

// The old rows go only when the box is ticked, both register numbers are the same and the number
// has 8 characters. Then the student's type 'C' rows go in every degree and examination, so S3010
// disappears and S1010 becomes 78 instead of 61. The type 'E' mark 44 stays and keeps S1020 from
// getting 58.
TEST_F(Code005Writing, DeleteAndProcessReplacesOneStudentsComputedRows) {
  // Register numbers are text, so "1234567" sorts after "00000002" and this student stays out of
  // the other cases' ranges.
  student("1234567").prev(450, 600).college("S1010", 40).college("S1020", 20);
  static const struct {
    const char* name;
    bool ticked;
    const char* from;
    const char* to;
    const char* written;  // of the student in `from`
  } cases[] = {
      {"ticked, one register number of 8 characters", true, "00000001", "00000001",
       "00000001/S1010 = 78; 00000001/S1020 = 44"},
      {"ticked, a range of two numbers", true, "00000001", "00000002",
       "00000001/S3010 = 50; 00000001/S1010 = 61; 00000001/S1020 = 44"},
      {"ticked, a number of 7 characters", true, "1234567", "1234567",
       "1234567/S3010 = 50; 1234567/S1010 = 61; 1234567/S1020 = 44"},
      {"not ticked", false, "00000001", "00000001",
       "00000001/S3010 = 50; 00000001/S1010 = 61; 00000001/S1020 = 44"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    exec(R"(DELETE FROM "CURR".TABULATE)");
    tabulated(c.from, "S1010", "C", 61);
    tabulated(c.from, "S3010", "C", 50, "BCOM", "B");  // another degree and examination
    tabulated(c.from, "S1020", "E", 44);               // marks of another entry type stay
    controls_.text[kRegNoFrom] = c.from;
    controls_.text[kRegNoTo] = c.to;
    controls_.deleteAndProcess = c.ticked;

    EXPECT_EQ(Outcome::Completed, process());
    EXPECT_EQ(c.written, written());
  }
}

// The number of valuations is compared as text: "02" does not count as two. With "2" the awarded
// mark is repeated in fmarks21 and fmarks22; otherwise both hold -1.
TEST_F(Code005Writing, SecondValuationOnlyWhenNumberOfValuationsIsTwo) {
  static const struct {
    const char* name;
    std::optional<std::string> noVal;  // nullopt: no degree row at all
    const char* secondValuation;
  } cases[] = {
      {"2", "2", "fmarks21=78 fmarks22=78"},
      {"1", "1", "fmarks21=-1 fmarks22=-1"},
      {"02", "02", "fmarks21=-1 fmarks22=-1"},
      {"no degree row", std::nullopt, "fmarks21=-1 fmarks22=-1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    exec(R"(DELETE FROM "CURR".TABULATE)");
    exec(R"(DELETE FROM "CURR".degree)");
    // nullopt skips the call, because valuations(std::nullopt) would insert a row with a null and
    // the run would fail.
    if (c.noVal) valuations(*c.noVal);
    EXPECT_EQ(Outcome::Completed, process());
    const std::string row = writtenRow("00000001", "S1010");
    EXPECT_NE(std::string::npos, row.find(c.secondValuation)) << row;
  }
}

// The stamp reads as day times 100 plus month, without a leading zero: 5 March is 5 * 100 + 3 =
// 503, and 1 December is 112.
TEST_F(Code005Writing, EntryStampIsDayAndMonth) {
  static const struct {
    int day, month;
    const char* stamp;
  } cases[] = {{25, 11, "fentord=2511"}, {5, 3, "fentord=503"}, {1, 12, "fentord=112"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stamp);
    exec(R"(DELETE FROM "CURR".TABULATE)");
    EXPECT_EQ(Outcome::Completed, process(dayOf(c.day, c.month)));
    const std::string row = writtenRow("00000001", "S1010");
    EXPECT_NE(std::string::npos, row.find(c.stamp)) << row;
  }
}

TEST_F(Code005Writing, ProcessRunsThisProcedureForCode005WithTodaysDate) {
  const UniversityRules rules = universityRules(univCode_);
  ProcedureContext context{*db_, op_, univCode_, rules, controls_, state_};
  const long long before = dayMonthNumber(localToday());
  // The namespace is needed here, since the fixture's own process() hides the dispatching
  // function.
  EXPECT_EQ(Outcome::Completed, quorvex::process(context));
  const long long after = dayMonthNumber(localToday());  // a run across midnight
  const std::string row = writtenRow("00000001", "S1010");
  // The space after the number ends it: without it "fentord=101" for 1 January would also match
  // 1012 for 10 December.
  EXPECT_TRUE(row.find("fentord=" + std::to_string(before) + " ") != std::string::npos ||
              row.find("fentord=" + std::to_string(after) + " ") != std::string::npos)
      << row;
}

// The mark 61 stays and does not turn its row to X: both rows show F, as this mode stops after
// Step 1.
TEST_F(Code005Writing, VerificationListShowsTheSheetAndWritesNothing) {
  tabulated("00000001", "S1020", "C", 61);
  controls_.verificationList = true;
  controls_.deleteAndProcess = true;  // has no effect in this mode
  // One register number of 8 characters meets the other conditions of Delete and Process, so the
  // 61 survives only because of the verification mode.
  controls_.text[kRegNoTo] = "00000001";

  // The second run must give the same result as the first, over the work tables the first one
  // left.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    EXPECT_EQ(Outcome::Completed, process());
    EXPECT_EQ("00000001/S1020 = 61", written());
    EXPECT_EQ(
        "00000001/S1010 37.5 + 40 = 77.5 of 100 -> 78 F; 00000001/S1020 37.5 + 20 = 57.5 of 100 -> 58 F",
        computed());
  }
  // Each run shows the sheet once, at the path that SetUp gave the operator.
  EXPECT_EQ(std::vector<std::string>(2, dir_.file("sheet.xlsx")), op_.shownWorkbooks());
  EXPECT_EQ(Pointer::Default, op_.lastPointer());
  EXPECT_TRUE(op_.messages().empty()) << op_.messages().front();
  EXPECT_EQ("Step 1", op_.lastCaption());
}

}  // namespace
}  // namespace quorvex::testing
