// The run around the marks: the checks before anything is sent, the confirmation, the empty result,
// the failure reports and recovery, and the statements as --print-sql records them.
#include <cstdio>

#include "procedures/code005/code005_procedure.h"
#include "tests/code005/code005_fixture.h"

namespace quorvex::testing {
namespace {

// One student and one paper, worked out by hand: 450 of 600 is 75 percent, half of that is 37.5,
// and with the college mark 40 the sum is 77.5, written as 78.
class Code005Flow : public Code005Test {
 protected:
  // The base SetUp has to run first, since the verbs need its connection and the semester in
  // controls_.
  void SetUp() override {
    Code005Test::SetUp();
    paper("S101", "0", 100);
    student("00000001").prev(450, 600).college("S1010", 40);
  }
};

// The number after [focus] is the index of the box. The third case lists the last register number
// before the semester and still expects 1, so the boxes are checked in index order.
TEST_F(Code005Flow, EveryBoxMustBeFilledFirstEmptyOneTakesTheFocus) {
  static const struct {
    const char* name;
    std::vector<int> boxes;
    const char* text;
    const char* focus;
  } cases[] = {
      {"empty degree", {kDegree}, "", "[focus] 0"},
      {"previous database, though unused", {kPrevDb}, "", "[focus] 4"},
      {"semester and last register number", {kRegNoTo, kSemester}, "", "[focus] 1"},
      {"current database of blanks", {kCurrDb}, "   ", "[focus] 5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case spoils the boxes, so the filled set is kept here and put back at the end of the
    // loop.
    PromoteControls filled = controls_;
    for (int box : c.boxes) controls_.text[static_cast<size_t>(box)] = c.text;
    // A new operator forgets what the previous case showed; the comparison below is with the whole
    // list.
    op_ = TestOperator();

    EXPECT_EQ(Outcome::Refused, process());
    EXPECT_EQ((std::vector<std::string>{"[exclamation] Information should be entered!!", c.focus}),
              op_.shown());
    // The run makes CURR the default before it asks for confirmation, so EXAM here shows that the
    // refusal came earlier still.
    EXPECT_EQ("EXAM", db_->defaultDatabase());
    controls_ = filled;
  }
  EXPECT_EQ("", written());
}

// Neither "A" nor "1" has an examination before it whose totals could be read. This refusal moves
// no focus: the message is all that is shown.
TEST_F(Code005Flow, FirstExaminationHasNoPreviousOne) {
  for (const char* semester : {"A", "1"}) {
    SCOPED_TRACE(semester);
    controls_.text[kSemester] = semester;
    op_ = TestOperator();
    EXPECT_EQ(Outcome::Refused, process());
    EXPECT_EQ(std::vector<std::string>{"[exclamation] Invalid Exam"}, op_.shown());
    EXPECT_EQ("EXAM", db_->defaultDatabase());
  }
}

// The semester and the current database become parts of table, column and database names, where no
// parameter can be bound, so they are checked instead. "[" follows Z in the character set, so its
// previous character is a proper letter and a check of that one alone would let it pass.
TEST_F(Code005Flow, NamesThatWouldChangeTheStatementsAreRefused) {
  static const struct {
    const char* name;
    int box;
    const char* value;
  } cases[] = {
      {"semester that is no letter", kSemester, "["},
      {"lower-case a, whose previous letter is a back quote", kSemester, "a"},
      {"current database with a bracket", kCurrDb, "CURR]; DROP"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PromoteControls filled = controls_;
    controls_.text[static_cast<size_t>(c.box)] = c.value;
    op_ = TestOperator();
    EXPECT_EQ(Outcome::Refused, process());
    // Stops before messages()[0] would index an empty list.
    ASSERT_FALSE(op_.messages().empty());
    EXPECT_NE(std::string::npos, op_.messages()[0].find("not accepted")) << op_.messages()[0];
    EXPECT_EQ("EXAM", db_->defaultDatabase());
    controls_ = filled;
  }
  EXPECT_EQ("", written());
}

// The run switches to the current database before it asks, so a No leaves CURR as the default.
// Declining counts as Completed, not as Refused or Failed.
TEST_F(Code005Flow, NoToAreYouSureChangesNoTableButTheDefaultDatabase) {
  op_.answerNext(false);
  EXPECT_EQ(Outcome::Completed, process());
  EXPECT_EQ(std::vector<std::string>{"[question] Are you sure?"}, op_.shown());
  EXPECT_EQ("CURR", db_->defaultDatabase());
  EXPECT_FALSE(tableExists("CURR", "tmppromot"));
  EXPECT_FALSE(tableExists("CURR", "tmppromot2"));
  // No step caption was set, so the work had not begun.
  EXPECT_TRUE(op_.captions().empty());
}

// The only student is 00000001, outside the range 500 to 600. Step 1 still creates tmppromot2, and
// the run ends there, as Completed, because the table is empty.
TEST_F(Code005Flow, EmptyRangeGivesNoRecordsFound) {
  controls_.text[kRegNoFrom] = "00000500";
  controls_.text[kRegNoTo] = "00000600";
  EXPECT_EQ(Outcome::Completed, process());
  EXPECT_EQ(
      (std::vector<std::string>{"[question] Are you sure?", "[exclamation] No records found!!", "[focus] 0"}),
      op_.shown());
  EXPECT_EQ("Step 1", op_.lastCaption());
  EXPECT_TRUE(tableExists("CURR", "tmppromot2"));
  EXPECT_EQ("", computed());
  EXPECT_EQ("", written());
}

// The leftovers have none of the columns the run needs, so a mark of 78 can only come from work
// tables built anew.
TEST_F(Code005Flow, LeftoverWorkTablesAreReplaced) {
  exec(R"(CREATE TABLE "CURR".tmppromot (junk TEXT))");
  exec(R"(CREATE TABLE "CURR".tmppromot2 (junk TEXT))");
  EXPECT_EQ(Outcome::Completed, process());
  EXPECT_EQ("00000001/S1010 = 78", written());
}

TEST_F(Code005Flow, WorkTableThatCannotBeDroppedEndsTheRunOnce) {
  // A view of the work table's name: the drop fails naming it, the recovery's own drop fails too,
  // and the run stops with that failure instead of repeating.
  exec(R"(CREATE VIEW "CURR".tmppromot2 AS SELECT 1 AS x)");
  // SQLite's DROP TABLE refuses a view, which is what makes both drops fail.
  EXPECT_EQ(Outcome::Failed, process());
  // A run that repeated itself would report more than once. The question is not counted here; it
  // appears in shown() only.
  ASSERT_EQ(1u, op_.messages().size());
  EXPECT_NE(std::string::npos, op_.messages()[0].find("tmppromot2")) << op_.messages()[0];
  EXPECT_EQ("Step 1", op_.lastCaption());
  EXPECT_EQ("", written());
}

// A failure in the last step, once every earlier step has run: the one report and no count.
TEST_F(Code005Flow, AFailureWhileWritingIsReportedOnceWithoutACount) {
  // The embedded engine numbers a trigger's refusal 1811.
  exec(
      R"(CREATE TRIGGER "CURR".closed BEFORE INSERT ON TABULATE BEGIN SELECT RAISE(ABORT, 'TABULATE is closed'); END)");
  // The trigger acts on inserts into TABULATE alone, so the work tables are built as usual and the
  // failure comes at Step 4. The exact list below also shows that no "Updated!!" message follows
  // the report.
  EXPECT_EQ(Outcome::Failed, process());
  EXPECT_EQ((std::vector<std::string>{"[question] Are you sure?", "[exclamation] TABULATE is closed 1811"}),
            op_.shown());
  EXPECT_EQ("Step 4", op_.lastCaption());
  EXPECT_EQ("", written());
}

// The captions tell how far each run came: the division fails inside Step 1, while the null number
// of valuations and the missing database stop it before any caption is set.
TEST_F(Code005Flow, FailuresAreReportedWithTheirNumberAndStopTheRun) {
  static const struct {
    const char* name;
    const char* arrange;  // a statement on the databases
    const char* currDb;
    const char* report;
    const char* caption;  // "" when no caption was set
  } cases[] = {
      {"previous maximum 0 with marks", R"(UPDATE "EXAM".student SET fmaxmarksB = 0, fmarksB = 5)", "CURR",
       "[exclamation] Divide by zero error encountered. 8134", "Step 1"},
      {"null number of valuations", R"(INSERT INTO "CURR".degree (fdegree, fexamno) VALUES ('BSC', 'C'))",
       "CURR", "[exclamation] Invalid use of Null 94", ""},
      {"current database missing", "", "NOPE",
       "[exclamation] Database 'NOPE' does not exist. Make sure that the name is entered correctly. 911", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (*c.arrange != '\0') exec(c.arrange);
    controls_.text[kCurrDb] = c.currDb;
    // Without a new operator the "Step 1" of the first case would still be the last caption in the
    // cases that expect none.
    op_ = TestOperator();
    EXPECT_EQ(Outcome::Failed, process());
    ASSERT_FALSE(op_.messages().empty());
    EXPECT_EQ(c.report, op_.messages().back());
    EXPECT_EQ(c.caption, op_.lastCaption());
    EXPECT_EQ("", written());
    // Undo the arrangement for the next case.
    exec(R"(UPDATE "EXAM".student SET fmaxmarksB = 600, fmarksB = 450)");
    // With the degree row gone, the next case does not meet the null number of valuations again.
    exec(R"(DELETE FROM "CURR".degree)");
  }
}

// The recorder takes the place of db_ and writes the statements to a temporary file, which is read
// back as one script.
TEST_F(Code005Flow, PrintSqlRecordsEveryStatementWithTheTypedValuesBound) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(nullptr, out);
  std::unique_ptr<Connection> recorder = makeRecorder(out, "EXAM");
  controls_.text = {"BSC", "C", "00000001", "00000001", "PREV", "CURR"};
  const UniversityRules rules = universityRules(univCode_);
  ProcedureContext context{*recorder, op_, univCode_, rules, controls_, state_};

  EXPECT_EQ(Outcome::Completed, ORVA_UPD_COVID(context, dayOf(25, 11)));
  EXPECT_EQ("[exclamation] Updated!!\r\nTotal Records Created 1", op_.messages().back());

  // A stream that was written to must be repositioned before it is read.
  std::rewind(out);
  std::string script;
  // ch is an int so that EOF stays distinct from every character.
  for (int ch; (ch = std::fgetc(out)) != EOF;) script += static_cast<char>(ch);
  std::fclose(out);
  // The script must open with the switch to CURR. Semester C then shows in the names below, as
  // resultC for its results and fmarksB and fmaxmarksB for the previous totals.
  EXPECT_EQ(0u, script.find("USE [CURR]\nGO\n")) << script;
  for (const char* part : {"[EXAM]..[student]", "s.[fmaxmarksB]", "s.[fmarksB]", "INTO [tmppromot]",
                           "INTO [tmppromot2]", "[resultC]", "INSERT INTO [TABULATE]"}) {
    EXPECT_NE(std::string::npos, script.find(part)) << part;
  }
  // The typed values travel only as parameters: no statement text holds them.
  std::string texts;
  // Collects every line except those that list bound values. On a last line without a newline, end
  // is npos: substr then takes the rest and the loop ends.
  for (size_t at = 0; at < script.size();) {
    size_t end = script.find('\n', at);
    std::string line = script.substr(at, end - at);
    if (line.rfind("  -- ? = ", 0) != 0) texts += line + "\n";
    at = end == std::string::npos ? script.size() : end + 1;
  }
  // The semester "C" is left out of this check because it rightly occurs in names such as resultC.
  for (const char* typed : {"BSC", "00000001"}) {
    EXPECT_EQ(std::string::npos, texts.find(typed)) << typed;
  }
  // The values are bound in the order degree, semester, first and last register number.
  EXPECT_NE(std::string::npos, script.find("-- ? = 'BSC', 'C', '00000001', '00000001'"));
}

}  // namespace
}  // namespace quorvex::testing
