// The recording engine of --print-sql: what it writes for each statement, and what it answers.
#include <gtest/gtest.h>

#include <cstdio>

#include "db/connection.h"
#include "tests/odbc/statement_of.h"
#include "tests/support/captured_file.h"

namespace quorvex {
namespace {

using testing::statement;

// Runs the connection that makeRecorder builds over a captured file and checks both sides of it:
// the text written and the answers given back. The fixture gives each test a fresh capture and a
// recorder whose default database starts as EXAM, so a test can compare the whole output and not
// just its tail. Statements go in through execute, query or setDefaultDatabase, and printed()
// returns the text gathered so far. The last test leaves the fixture aside, because it needs an
// output that refuses writes.
class RecorderTest : public ::testing::Test {
 protected:
  void SetUp() override { recorder = makeRecorder(out.get(), "EXAM"); }
  void TearDown() override { recorder.reset(); }
  std::string printed() { return out.text(); }

  // Declared before the recorder, which writes to this file's handle, so the file is also the
  // later of the two to be destroyed.
  testing::CapturedFile out;
  std::unique_ptr<Connection> recorder;
};

TEST_F(RecorderTest, WritesEachStatementAsABatchWithItsValuesListedAfter) {
  static const struct {
    const char* name;
    Statement statement;
    const char* printed;
  } cases[] = {
      {"no values", statement("DROP TABLE dbo.[tmppromot]"), "DROP TABLE dbo.[tmppromot]\nGO\n"},
      {"a value of every kind",
       statement("INSERT INTO [TABULATE] (fdegree, fexam, fsem, fmarks11, fnote) VALUES (?, ?, ?, ?, ?)",
                 {std::string("BSC"), std::string("B"), 1LL, 33.68, Value()}),
       "INSERT INTO [TABULATE] (fdegree, fexam, fsem, fmarks11, fnote) VALUES (?, ?, ?, ?, ?)\n"
       "  -- ? = 'BSC', 'B', 1, 33.68, null\nGO\n"},
      {"decimals as the program reads them", statement("SELECT ?, ?, ?", {45.0, -0.5, -12LL}),
       "SELECT ?, ?, ?\n  -- ? = 45, -0.5, -12\nGO\n"},
      {"quotes doubled", statement("SELECT ?", {std::string("O'Neil's")}),
       "SELECT ?\n  -- ? = 'O''Neil''s'\nGO\n"},
      {"line breaks cannot end the comment", statement("SELECT ?", {std::string("a\r\nDROP TABLE x")}),
       "SELECT ?\n  -- ? = 'a' + CHAR(13) + '' + CHAR(10) + 'DROP TABLE x'\nGO\n"},
      {"an empty text", statement("SELECT ?", {std::string()}), "SELECT ?\n  -- ? = ''\nGO\n"},
  };
  // One recorder serves all the cases and its output accumulates, so the expected text grows with
  // it: after the second case it must hold the DROP TABLE batch followed by the INSERT batch.
  std::string expected;
  for (const auto& c : cases) {
    long long affected = -99;
    Status s = recorder->execute(c.statement, &affected);
    ASSERT_TRUE(s.ok()) << c.name << ": " << s.report();
    expected += c.printed;
    EXPECT_EQ(printed(), expected) << c.name;
  }
}

TEST_F(RecorderTest, AnswersEachStatementsRecordedCount) {
  // No count is ever -99, so the 1 checked below must have been stored by execute.
  long long affected = -99;
  Status s =
      recorder->execute(statement("DELETE FROM [TABULATE] WHERE fregno = ?", {std::string("1")}), &affected);
  ASSERT_TRUE(s.ok()) << s.report();
  EXPECT_EQ(affected, 1);
  Statement none = statement("SELECT * INTO [tmppromot2] FROM [tmppromot] WHERE 1 = 0");
  // Replaces the answer for this statement alone; the DELETE above, which left the field as it
  // was, got 1.
  none.recordedAffected = 0;
  ASSERT_TRUE(recorder->execute(none, &affected).ok());
  EXPECT_EQ(affected, 0);
  EXPECT_TRUE(recorder->execute(none).ok());  // a caller that does not ask for the count
}

TEST_F(RecorderTest, AQueryIsWrittenAndGivesNoRows) {
  // Starts with a column and a row, so the checks below fail if query leaves old contents in
  // place.
  Rows rows(std::vector<std::string>{"stale"}, std::vector<std::vector<Value>>{{Value(1LL)}});
  Status s = recorder->query(statement("SELECT fnoval FROM [degree] WHERE fdegree = ?", {std::string("BSC")}),
                             &rows);
  ASSERT_TRUE(s.ok()) << s.report();
  EXPECT_TRUE(rows.empty());
  EXPECT_TRUE(rows.columns().empty());
  EXPECT_EQ(printed(), "SELECT fnoval FROM [degree] WHERE fdegree = ?\n  -- ? = 'BSC'\nGO\n");
}

TEST_F(RecorderTest, WritesTheChangeOfDefaultDatabaseAndRefusesOtherNames) {
  EXPECT_EQ(recorder->defaultDatabase(), "EXAM");
  EXPECT_EQ(recorder->dialect().name(), "SQL Server");
  ASSERT_TRUE(recorder->setDefaultDatabase("BSC_B").ok());
  EXPECT_EQ(recorder->defaultDatabase(), "BSC_B");
  // A closing bracket that would end the quoted name early, a space, and an empty name. Each
  // refusal must leave BSC_B current and write nothing, hence the single USE batch at the end.
  for (const char* name : {"BSC]; DROP TABLE x; --", "BSC B", ""}) {
    Status s = recorder->setDefaultDatabase(name);
    EXPECT_EQ(s.number(), errnum::kRefusedName) << name;
  }
  EXPECT_EQ(recorder->defaultDatabase(), "BSC_B");
  EXPECT_EQ(printed(), "USE [BSC_B]\nGO\n");
}

TEST(RecorderOutputTest, OutputThatCannotBeWrittenIsAFailure) {
  // Opening this Linux device succeeds, but writes to it fail for lack of space. Since stdio
  // buffers such a short text, execute can report the failure only if the text is flushed before
  // it returns.
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  auto recorder = makeRecorder(full, "EXAM");
  long long affected = -99;
  Status s = recorder->execute(statement("DROP TABLE dbo.[tmppromot]"), &affected);
  EXPECT_FALSE(s.ok());
  EXPECT_EQ(s.number(), 57);
  EXPECT_NE(s.description().find("No space left on device"), std::string::npos) << s.description();
  // The recorder goes first because it holds the raw handle, which the test itself closes.
  recorder.reset();
  std::fclose(full);
}

}  // namespace
}  // namespace quorvex
