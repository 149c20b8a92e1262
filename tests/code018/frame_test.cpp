// The frame of the procedure: confirmation, refused names, the order of the steps and the pause,
// the work tables and the failure recovery, and --print-sql.
#include <cstdio>
#include <filesystem>

#include "procedures/code018/code018_procedure.h"
#include "tests/code018/code018_fixture.h"

namespace quorvex::testing {
namespace {

class FrameTest : public Code018Test {
 protected:
  // One student with one missing paper that Step 5 marks.
  void oneMissingPaper() {
    paper("S2010", 75);
    student("00000001")
        .earlier("OCT15", "A", "S1010", 60, 100)
        .earlier("OCT18", "A", "S1010", 50, 100)
        .missing("S2010");
  }
  void createView(const std::string& name) { exec("CREATE VIEW \"" + name + "\" AS SELECT 1 AS x"); }
};

TEST_F(FrameTest, NoToAreYouSureChangesNothing) {
  oneMissingPaper();
  op_.answerNext(false);
  EXPECT_EQ(Outcome::Completed, process());
  EXPECT_EQ(std::vector<std::string>{"[question] Are you sure?"}, op_.shown());
  EXPECT_TRUE(op_.captions().empty());
  EXPECT_FALSE(tableExists("BABC19E1"));
  EXPECT_EQ("", written());
}

TEST_F(FrameTest, DegreeAndSemesterThatCannotBeNamePartsAreRefused) {
  static const struct {
    const char* degree;
    const char* semester;
    const char* message;
  } cases[] = {
      {"B-A", "B", "[exclamation] Degree 'B-A' is not accepted: use letters, digits and _ only!!"},
      {"BA ", "B", "[exclamation] Degree 'BA ' is not accepted: use letters, digits and _ only!!"},
      {"BA", "'", "[exclamation] Semester ''' is not accepted: use letters, digits and _ only!!"},
  };
  for (const auto& c : cases) {
    TestOperator op;
    controls_.text[kDegree] = c.degree;
    controls_.text[kSemester] = c.semester;
    const UniversityRules rules = universityRules(univCode_);
    ProcedureContext context{*db_, op, univCode_, rules, controls_, state_};
    EXPECT_EQ(Outcome::Refused, TELMAR_UPD_COVID(context, runDate())) << c.degree << c.semester;
    EXPECT_EQ(std::vector<std::string>{c.message}, op.shown()) << c.degree << c.semester;
    EXPECT_TRUE(op.captions().empty()) << c.degree << c.semester;
  }
  EXPECT_TRUE(rowsOf("SELECT name FROM sqlite_master WHERE name LIKE '%C19E%'").empty());
}

TEST_F(FrameTest, StepsRunInOrderWithThePauseBeforeTheMissingListIsRead) {
  paper("S2010", 75);
  student("00000001").earlier("OCT15", "A", "S1010", 60, 100);
  // Quorvex's computation fills the missing-marks list while the procedure waits.
  bool bestKeptBeforePause = false;
  op_.atPause = [&] {
    bestKeptBeforePause = tableExists("BABC19E2") && !tableExists("BABC19E3");
    the("00000001").missing("S2010");
  };

  EXPECT_EQ(Outcome::Completed, process());

  EXPECT_TRUE(bestKeptBeforePause);
  EXPECT_EQ((std::vector<std::string>{"[question] Are you sure?",
                                      "[pause] Compute in Quorvex and Click OK to continue",
                                      "[exclamation] Updated!! 1"}),
            op_.shown());
  std::vector<std::string> captions = {"Step 1", "Step 2"};
  for (const char* database :
       {"OCT15", "APR16", "OCT16", "APR17", "OCT17", "APR18", "OCT18", "APR19", "OCT19", "APR20", "OCT20"}) {
    for (char letter : std::string("ABCDEFGHIJ"))
      captions.push_back("Step 2.." + std::string(database) + " " + letter);
  }
  for (const char* later : {"Step 3", "Step 4", "Step 5", "Step 6", "Utility"}) captions.emplace_back(later);
  EXPECT_EQ(captions, op_.captions());
  EXPECT_EQ("00000001/S2010 = 45 C", written());
}

TEST_F(FrameTest, WorkTablesAreNamedFromDegreeAndSemesterAndStayAfterTheRun) {
  oneMissingPaper();
  process();
  for (const char* name : {"BABC19E1", "BABC19E2", "BABC19E3", "BABC19E7"})
    EXPECT_TRUE(tableExists(name)) << name;
  for (const char* name : {"BABC19E4", "BABC19E5", "BABC19E6"}) EXPECT_FALSE(tableExists(name)) << name;
}

TEST_F(FrameTest, ASecondRunReplacesTheFirstRunsWorkTables) {
  oneMissingPaper();
  exec("CREATE TABLE BABC19E4 (x INTEGER)");  // only a name: cleared when found
  ASSERT_EQ(Outcome::Completed, process());
  ASSERT_EQ(Outcome::Completed, process());
  // Collected once, not twice.
  EXPECT_EQ("00000001 A S1010 50/100 = 50; 00000001 A S1010 60/100 = 60", collected());
  EXPECT_FALSE(tableExists("BABC19E4"));
  // The first run's mark is found by the second, which writes none.
  EXPECT_EQ("00000001/S2010 = 45 C", written());
  EXPECT_EQ((std::vector<std::string>{"[exclamation] Updated!! 1", "[exclamation] Updated!! 0"}),
            op_.messages());
}

TEST_F(FrameTest, AMissingEarlierDatabaseIsReportedAndTheEarlierRowsStay) {
  oneMissingPaper();
  the("00000001").earlier("OCT16", "A", "S1010", 70, 100).earlier("OCT18", "B", "S1010", 80, 100);
  std::filesystem::remove(dir_.file("OCT17.sqlite"));

  EXPECT_EQ(Outcome::Failed, process());

  EXPECT_EQ(
      std::vector<std::string>{
          "[exclamation] Database 'OCT17' does not exist. Make sure that the name is entered correctly. 911"},
      op_.messages());
  EXPECT_EQ("Step 2..OCT17 J", op_.lastCaption());
  // OCT15 and OCT16 were collected; OCT18 was never reached.
  Rows rows = rowsOf("SELECT fmarks FROM BABC19E1 ORDER BY fmarks");
  ASSERT_EQ(2, rows.size());
  EXPECT_EQ("60", rows.text(0, "fmarks"));
  EXPECT_EQ("70", rows.text(1, "fmarks"));
  EXPECT_FALSE(tableExists("BABC19E2"));
  EXPECT_EQ("", written());
}

// A failure of Step 5's insert: the one report, no count, and the IA pass is not reached.
TEST_F(FrameTest, AFailureWhileWritingIsReportedOnceWithoutACount) {
  oneMissingPaper();
  // The embedded engine numbers a trigger's refusal 1811.
  exec(
      "CREATE TRIGGER closed BEFORE INSERT ON TABULATE BEGIN SELECT RAISE(ABORT, 'TABULATE is closed'); END");
  EXPECT_EQ(Outcome::Failed, process(/*iaMarksOnly=*/true));
  EXPECT_EQ(std::vector<std::string>{"[exclamation] TABULATE is closed 1811"}, op_.messages());
  EXPECT_EQ("Step 5", op_.lastCaption());
  EXPECT_FALSE(tableExists("BABC19E5"));
  EXPECT_EQ("", written());
}

TEST_F(FrameTest, AWorkTableLeftInTheWayIsDroppedAndTheStatementRepeated) {
  oneMissingPaper();
  // Something leaves a table of the run's name behind while the procedure waits.
  op_.atPause = [&] { exec("CREATE TABLE BABC19E3 (x INTEGER)"); };
  EXPECT_EQ(Outcome::Completed, process());
  EXPECT_EQ(std::vector<std::string>{"[exclamation] Updated!! 1"}, op_.messages());
  EXPECT_EQ("00000001/S2010 = 45 C", written());
  EXPECT_EQ(1, rowsOf("SELECT fdeleted FROM BABC19E3").size());
}

TEST_F(FrameTest, AFailureNamingC19E7IsReportedNotRecovered) {
  oneMissingPaper();
  // Not a table, so not cleared; it takes the name C19E7 is created under.
  exec("CREATE INDEX BABC19E7 ON subject (fqpcode)");
  EXPECT_EQ(Outcome::Failed, process());
  EXPECT_EQ(std::vector<std::string>{"[exclamation] there is already an index named BABC19E7 1"},
            op_.messages());
  EXPECT_EQ("Step 2", op_.lastCaption());
}

TEST_F(FrameTest, AFailingRecoveryDropIsReported) {
  oneMissingPaper();
  createView("BABC19E1");  // named by the failure, and its drop fails too
  EXPECT_EQ(Outcome::Failed, process());
  EXPECT_EQ(std::vector<std::string>{"[exclamation] use DROP VIEW to delete view BABC19E1 1"},
            op_.messages());
  EXPECT_EQ("Step 1", op_.lastCaption());
  EXPECT_EQ("", written());
}

TEST_F(FrameTest, EmptyDegreeAndSemesterNameTheBareSuffixes) {
  controls_.text[kDegree] = "";
  controls_.text[kSemester] = "";
  // Left by an earlier run with empty boxes: cleared by this one.
  for (const char* name : {"C19E1", "C19E2", "C19E3", "C19E4", "C19E5", "C19E6", "C19E7"})
    exec("CREATE TABLE \"" + std::string(name) + "\" (x INTEGER)");
  EXPECT_EQ(Outcome::Failed, process());
  // The results table of the semester is then "result", which an examination database lacks; the
  // empty C19E1 is made with the collection's filters, which read it, so the run stops there.
  EXPECT_EQ(std::vector<std::string>{"[exclamation] Invalid object name 'result'. 208"}, op_.messages());
  EXPECT_EQ("Step 1", op_.lastCaption());
  EXPECT_TRUE(rowsOf("SELECT name FROM sqlite_master WHERE name LIKE '%C19E%'").empty());
}

// --print-sql: the recording engine runs nothing and reports one row for every statement but
// Step 5's insert, so that the print shows the IA pass as well.
TEST(PrintSqlTest, TheIaPassIsPrintedInFull) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(nullptr, out);
  std::unique_ptr<Connection> recorder = makeRecorder(out, "EXAM");
  TestOperator op;
  const std::string univCode = "018";
  PromoteControls controls;
  controls.text = {"BA", "B", "00000001", "00000099", "OCT15", "OCT20"};
  controls.iaMarksOnly = true;
  PromoteState state;
  const UniversityRules rules = universityRules(univCode);
  ProcedureContext context{*recorder, op, univCode, rules, controls, state};

  EXPECT_EQ(Outcome::Completed, TELMAR_UPD_COVID(context, runDate()));

  std::rewind(out);
  std::string printed;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) printed.append(buffer, n);
  std::fclose(out);

  EXPECT_EQ(std::vector<std::string>{"[exclamation] Updated!! 1"}, op.messages());
  EXPECT_EQ("Utility", op.lastCaption());
  for (const char* expected :
       {"INTO [BABC19E1]", "[OCT15]..[resultA]", "[OCT20]..[resultJ]", "INTO [BABC19E2]", "INTO [BABC19E3]",
        "INTO [BABC19E5]", "INTO [BABC19E6]", "UPDATE [BABC19E6]",
        // Each examination letter collected is bound beside the degree and range.
        "-- ? = 'BA', 'A', '00000001', '00000099', 'BA', 'B', '00000001', '00000099', 'BA', 'C'",
        // The entry stamp is bound as a number, before the degree, semester and range.
        "M1.fmetype, M1.fqpcode, ? FROM [BABC19E6]", "-- ? = 50321, 'BA', 'B', '00000001', '00000099'"}) {
    EXPECT_NE(std::string::npos, printed.find(expected)) << expected;
  }
  size_t inserts = 0;
  for (size_t at = printed.find("INSERT INTO [TABULATE]"); at != std::string::npos;
       at = printed.find("INSERT INTO [TABULATE]", at + 1))
    ++inserts;
  EXPECT_EQ(2u, inserts);  // Step 5 and Step 10
}

}  // namespace
}  // namespace quorvex::testing
