// Steps 1 to 3: which earlier results are collected (C19E1) and each student's best paper
// percentage (C19E2). Nothing is listed missing in these runs, so each ends at Step 4.
#include <functional>
#include <map>

#include "tests/code018/code018_fixture.h"

namespace quorvex::testing {
namespace {

// Gives the tests a view of C19E2 by student. Most of the checks arrange many students, make a
// single run and then look each one up, which works because the work tables remain after the
// program has ended at Step 4.
class PreviousPercentageTest : public Code018Test {
 protected:
  // Maps each register number to its percentage as text. A student without a C19E2 row is simply
  // not in the map.
  std::map<std::string, std::string> bestByStudent() {
    std::map<std::string, std::string> out;
    Rows rows = rowsOf("SELECT fregno, fper FROM \"" + workTable("C19E2") + "\"");
    for (size_t i = 0; i < rows.size(); ++i) out[rows.text(i, "fregno")] = rows.text(i, "fper");
    return out;
  }
};

// Many cases give the student 57 of 60, which is 95 percent. An excluded result that slipped
// through would therefore show up as 95 instead of the expected value.
TEST_F(PreviousPercentageTest, BestIsTheLargestSinglePaperOfEachStudent) {
  static const struct {
    const char* regNo;
    const char* name;
    std::function<void(Code018Test&, const std::string&)> arrange;
    const char* best;  // "" when the student gets no C19E2 row
  } cases[] = {
      {"00000001", "over databases and letters, not a total",
       [](Code018Test& t, const std::string& r) {
         // The percentages are 75, 80 and 60, so the best is 80. Dividing the totals, 155 by 210,
         // would give about 74.
         t.student(r)
             .earlier("OCT15", "A", "S1010", 45, 60)
             .earlier("APR20", "C", "S3010", 80, 100)
             .earlier("OCT20", "J", "S5010", 30, 50);
       },
       "80"},
      {"00000002", "grace marks added",
       [](Code018Test& t, const std::string& r) { t.student(r).earlier("OCT16", "B", "S2010", 33, 100, 4); },
       "37"},
      {"00000003", "all percentages 0",
       [](Code018Test& t, const std::string& r) {
         t.student(r).earlier("OCT15", "A", "S1010", 0, 60).earlier("APR16", "B", "S2010", 0, 100);
       },
       ""},
      {"00000004", "null marks",
       [](Code018Test& t, const std::string& r) {
         t.student(r).earlier("OCT15", "A", "S1010", std::nullopt, 60);
       },
       ""},
      {"00000005", "withdrawn result not collected",
       [](Code018Test& t, const std::string& r) {
         // The withdrawal covers only letter A of OCT17. Letter B of the same database is still
         // collected and gives 50.
         t.student(r)
             .result("OCT17", "A", "W")
             .earlier("OCT17", "A", "S1010", 57, 60)
             .earlier("OCT17", "B", "S2010", 50, 100);
       },
       "50"},
      {"00000006", "empty result not collected",
       [](Code018Test& t, const std::string& r) {
         t.student(r).result("OCT17", "A", "").earlier("OCT17", "A", "S1010", 57, 60);
       },
       ""},
      {"00000007", "null result not collected",
       [](Code018Test& t, const std::string& r) {
         t.student(r).result("OCT17", "A", std::nullopt).earlier("OCT17", "A", "S1010", 57, 60);
       },
       ""},
      {"00000008", "inactive earlier record not collected",
       [](Code018Test& t, const std::string& r) {
         t.student(r).result("APR18", "A", "P", "F").earlier("APR18", "A", "S1010", 57, 60);
       },
       ""},
      {"00000009", "IA paper not collected",
       [](Code018Test& t, const std::string& r) {
         t.earlierIaPaper("OCT18", "A", "S1011", 25);
         // The IA paper's 25 of 25 would be 100 percent and would win if it were collected.
         t.student(r).earlier("OCT18", "A", "S1011", 25, 25).earlier("OCT18", "A", "S1010", 40, 100);
       },
       "40"},
      {"00000010", "not active in the current semester",
       [](Code018Test& t, const std::string& r) {
         // The 'F' in the current resultB row rules the student out, whatever the earlier
         // examinations hold.
         t.exec("INSERT INTO resultB (fdegree, fexamno, fregno, factive) VALUES ('BA', 'B', ?, 'F')", {r});
         t.the(r).earlier("APR19", "A", "S1010", 57, 60);
       },
       ""},
      {"00000011", "degree finished in EXAM",
       [](Code018Test& t, const std::string& r) {
         t.student(r).finished("D").earlier("OCT19", "A", "S1010", 57, 60);
       },
       ""},
      {"00000012", "dummy paper removed",
       [](Code018Test& t, const std::string& r) {
         // The dummy entry S901 takes out paper S9010, so 95 gives way to 60. It applies to the
         // whole run, so no other case should use a paper of that group.
         t.dummy("S901");
         t.student(r).earlier("APR20", "A", "S9010", 95, 100).earlier("APR20", "A", "S1010", 60, 100);
       },
       "60"},
      // Flags and results compare as on the server, without regard to case and trailing blanks.
      {"00000013", "withdrawn result 'w ' not collected",
       [](Code018Test& t, const std::string& r) {
         t.student(r)
             .result("OCT17", "A", "w ")
             .earlier("OCT17", "A", "S1010", 57, 60)
             .earlier("OCT17", "B", "S2010", 50, 100);
       },
       "50"},
      {"00000014", "active flag 't' collected",
       [](Code018Test& t, const std::string& r) {
         t.student(r).result("APR18", "A", "p", "t").earlier("APR18", "A", "S1010", 57, 60);
       },
       "95"},
      {"00000015", "blank result not collected",
       [](Code018Test& t, const std::string& r) {
         // A single blank compares equal to the empty string, so this ends like the empty result
         // of 00000006.
         t.student(r).result("OCT18", "A", " ").earlier("OCT18", "A", "S1010", 57, 60);
       },
       ""},
      {"00000099", "last register number of the range",
       [](Code018Test& t, const std::string& r) { t.student(r).earlier("OCT20", "A", "S1010", 30, 60); },
       "50"},
      {"00000100", "beyond the range",
       [](Code018Test& t, const std::string& r) { t.student(r).earlier("OCT20", "A", "S1010", 30, 60); }, ""},
  };
  // All students are arranged before the one run, so each case needs its own register number.
  for (const auto& c : cases) c.arrange(*this, c.regNo);

  EXPECT_EQ(Outcome::ProgramEnded, process());

  std::map<std::string, std::string> best = bestByStudent();
  for (const auto& c : cases) {
    // No row is compared as "", so a student expected to have none also fails if C19E2 holds a 0
    // for them.
    auto it = best.find(c.regNo);
    EXPECT_EQ(c.best, it == best.end() ? std::string() : it->second) << c.regNo << " " << c.name;
  }
}

// The collection does not remove duplicates. The best is unaffected, since the largest of 75 and
// 75 is still 75.
TEST_F(PreviousPercentageTest, TheSameResultInTwoDatabasesIsCollectedTwice) {
  student("00000001").earlier("OCT15", "A", "S1010", 45, 60).earlier("OCT16", "A", "S1010", 45, 60);
  process();
  EXPECT_EQ("00000001 A S1010 45/60 = 75; 00000001 A S1010 45/60 = 75", collected());
  EXPECT_EQ("00000001 = 75", best());
}

TEST_F(PreviousPercentageTest, PercentagesKeepTheirDecimals) {
  student("00000001").earlier("OCT15", "A", "S1010", 50, 75);
  process();
  // 50 of 75 is 66.666..., kept to two decimals.
  EXPECT_EQ("00000001 A S1010 50/75 = 66.67", collected());
}

TEST_F(Code018WholeNumberTest, WholeNumberMarksDivideInWholeNumbers) {
  student("00000001").earlier("OCT15", "A", "S1010", 50, 75);
  process();
  // The marks are multiplied by 100 before dividing: 5000 / 75 is cut to 66, while 50 / 75 in
  // whole numbers would already be 0.
  EXPECT_EQ("00000001 A S1010 50/75 = 66", collected());
  EXPECT_EQ("00000001 = 66", best());
}

// The division error stops the run at Step 3, so the outcome is Failed and the empty missing list
// of Step 4 is never reached.
TEST_F(PreviousPercentageTest, AZeroMaximumIsAFailureReported) {
  student("00000001").earlier("OCT15", "A", "S1010", 50, 0);
  EXPECT_EQ(Outcome::Failed, process());
  EXPECT_EQ(std::vector<std::string>{"[exclamation] Divide by zero error encountered. 8134"}, op_.messages());
  EXPECT_EQ("Step 3", op_.lastCaption());
}

}  // namespace
}  // namespace quorvex::testing
