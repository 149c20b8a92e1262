// promote-run on the sample examination: what an operator's script sees.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>

#include "db/file_path.h"
#include "db/sqlite/sqlserver_functions.h"
#include "tests/cli/run_program.h"
#include "tests/support/temp_dir.h"

namespace quorvex {
namespace {

// Returns the first column of the query's first row, or -1 when opening, registering, preparing or
// stepping fails. A count(*) is never negative, so -1 cannot be mistaken for an empty table.
// sqlite3_open creates a file that is not there, so a wrong path shows up only when the prepare
// finds no such table.
long long count(const std::string& file, const std::string& sql) {
  sqlite3* db = nullptr;
  long long n = -1;
  // The sample's text columns compare under the engine's collation, which a bare connection lacks.
  if (sqlite3_open(file.c_str(), &db) == SQLITE_OK && registerSqlServerFunctions(db) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
      n = sqlite3_column_int64(stmt, 0);
    // Finalizing is harmless when the prepare failed and left stmt null, so both outcomes share
    // this line.
    sqlite3_finalize(stmt);
  }
  // SQLite wants the handle closed even after a failed open, hence the call outside the if.
  sqlite3_close(db);
  return n;
}

// googletest builds a new fixture object for each TEST_F, so every test starts with its own two
// folders and must call sample() before it runs anything on the databases.
class EndToEndTest : public ::testing::Test {
 protected:
  // Fills the data folder for one code by running the sample program. It returns void because
  // googletest's ASSERT macros compile only in functions that do.
  void sample(const std::string& code) {
    testing::ProgramRun r = testing::runProgram(
        PROMOTE_SAMPLE, {"--data", data.str(), "--code", code, "--students", "40", "--seed", "7"});
    ASSERT_EQ(r.exitStatus, 0) << r.out << r.err;
  }
  testing::ProgramRun run(std::vector<std::string> args) {
    std::vector<std::string> all = {"--home", home.str(), "--data", data.str()};
    all.insert(all.end(), args.begin(), args.end());
    return testing::runProgram(PROMOTE_RUN, all);
  }
  // Counts the TABULATE rows marked 'C' in the current database. Tests compare it before and after
  // a run instead of relying on a fixed total.
  long long computedRows() {
    return count(data.file("CURR.sqlite"), "SELECT count(*) FROM TABULATE WHERE fmetype = 'C'");
  }
  // The order matters: tests replace values by their position from the end, the last being the
  // current database. The upper end matches the 40 students asked of the sample, and the
  // lower-case degree and semester let the print-sql test see them turned into capitals.
  const std::vector<std::string> range = {"--degree", "bsc",      "--semester", "b",    "--from", "20BS0001",
                                          "--to",     "20BS0040", "--prev",     "PREV", "--curr", "CURR"};
  // Puts `before` ahead of the command and `after` behind the range. With {"--yes"} alone the
  // result has 14 entries: --yes, process and the 12 of the range.
  std::vector<std::string> process(std::vector<std::string> before, std::vector<std::string> after = {}) {
    before.push_back("process");
    before.insert(before.end(), range.begin(), range.end());
    before.insert(before.end(), after.begin(), after.end());
    return before;
  }

  testing::TempDir home, data;
};

TEST_F(EndToEndTest, AGeneralRunWritesOnceAndASecondRunCreatesNothing) {
  sample("041");
  const long long before = computedRows();
  testing::ProgramRun first = run(process({"--yes"}));
  ASSERT_EQ(first.exitStatus, 0) << first.out << first.err;
  // rfind with position 0 can match only at the start, so this pins the first lines of the output
  // and their order.
  EXPECT_EQ(first.out.rfind("[question] Are you sure?\n[exclamation] Updated!!\nTotal Records Created ", 0),
            0u)
      << first.out;
  // The printed total must equal the rows that really appeared in the table, so the report is
  // checked against the database and not against itself.
  const long long created = computedRows() - before;
  EXPECT_GT(created, 0);
  EXPECT_NE(first.out.find("Total Records Created " + std::to_string(created) + "\n"), std::string::npos);
  EXPECT_NE(first.err.find("Step 1\nStep 3\nStep 4\nUtility\n"), std::string::npos) << first.err;

  testing::ProgramRun second = run(process({"--yes"}));
  EXPECT_EQ(second.exitStatus, 0);
  EXPECT_NE(second.out.find("Total Records Created 0\n"), std::string::npos) << second.out;
  // Still measured from the first baseline: the second run neither added rows nor removed those of
  // the first.
  EXPECT_EQ(computedRows() - before, created);
}

TEST_F(EndToEndTest, WithoutATerminalTheAnswerIsNoAndNothingIsWritten) {
  sample("041");
  const long long before = computedRows();
  testing::ProgramRun r = run(process({}));
  // An answer of No is a normal end, not a refusal, so the status stays 0 and the question is the
  // only line on standard output.
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(r.out, "[question] Are you sure?\n");
  EXPECT_NE(r.err.find("no terminal to answer on: the answer is No"), std::string::npos) << r.err;
  EXPECT_EQ(computedRows(), before);
}

TEST_F(EndToEndTest, PrintSqlSendsNothingAndShowsTheServersStatements) {
  sample("041");
  const long long before = computedRows();
  testing::ProgramRun r = run(process({"--yes"}, {"--print-sql"}));
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  // Holds even though --yes has answered the question: --print-sql alone keeps the rows from being
  // written.
  EXPECT_EQ(computedRows(), before);
  for (const char* text :
       {"USE [CURR]", "INTO [tmppromot2]", "INSERT INTO [TABULATE]", "  -- ? = 'BSC', 'B'"})
    EXPECT_NE(r.out.find(text), std::string::npos) << text;
  // "main" is SQLite's own name for the opened database; it must not leak into statements meant
  // for the server.
  EXPECT_EQ(r.out.find("main."), std::string::npos);
  // A script an administrator can read or run: it says first and last that nothing was executed,
  // and the run's messages are comments in it.
  EXPECT_EQ(r.out.rfind("-- promote-run --print-sql: ", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("\n-- NOTHING WAS EXECUTED."), std::string::npos) << r.out;
  EXPECT_TRUE(r.out.ends_with("\n-- End of the statements: nothing was executed.\n")) << r.out;
  EXPECT_NE(r.out.find("\n-- [exclamation] Updated!!\n-- Total Records Created "), std::string::npos)
      << r.out;
  // A line that starts with a bracket or with the total would be a message left outside a comment,
  // which would break the script.
  for (const char* notScript : {"\n[", "\nTotal Records"})
    EXPECT_EQ(r.out.find(notScript), std::string::npos) << notScript << "\n" << r.out;
}

TEST_F(EndToEndTest, RefusalsExitWithTwo) {
  sample("005");
  testing::ProgramRun badPath = run({"--yes", "import", "--curr", "CURR", data.file("no-such.xlsx")});
  EXPECT_EQ(badPath.exitStatus, 2);
  EXPECT_EQ(badPath.out, "[exclamation] Invaid file path / name\n");
  // Standard error tells it too, with the path the message does not name.
  EXPECT_EQ(badPath.err,
            "promote-run: refused: Invaid file path / name: " + data.file("no-such.xlsx") + "\n");

  // The register number range and both databases are left out, so the run stops at its empty
  // boxes.
  testing::ProgramRun emptyBox = run({"--yes", "process", "--degree", "BSC", "--semester", "B"});
  EXPECT_EQ(emptyBox.exitStatus, 2);
  EXPECT_EQ(emptyBox.out, "[exclamation] Information should be entered!!\n");
  EXPECT_EQ(emptyBox.err, "promote-run: refused: Information should be entered!!\n");

  std::vector<std::string> firstExam = process({"--yes"});
  // With 14 entries, 14 - 9 = 5 is the value after --semester: --yes, process, --degree, bsc,
  // --semester, then this one.
  firstExam[firstExam.size() - 9] = "A";  // the semester
  testing::ProgramRun invalidExam = run(firstExam);
  EXPECT_EQ(invalidExam.exitStatus, 2);
  EXPECT_EQ(invalidExam.out, "[exclamation] Invalid Exam\n");
}

TEST_F(EndToEndTest, AFailureReportExitsWithOne) {
  sample("041");
  std::vector<std::string> args = process({"--yes"});
  // The range ends with --curr's value and nothing follows it here, so back() is that value.
  args.back() = "NOSUCHDB";  // the current database
  testing::ProgramRun r = run(args);
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_NE(r.out.find("[exclamation] Database 'NOSUCHDB' does not exist."), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" 911\n"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("promote-run: failed: Database 'NOSUCHDB' does not exist."), std::string::npos)
      << r.err;
}

TEST_F(EndToEndTest, Code018SaysItSkipsItsPauseWithoutATerminal) {
  sample("018");
  // Spelled out instead of using process(), whose range carries --prev and --curr; the runner
  // refuses those for code 018.
  testing::ProgramRun r = run({"--yes", "--quiet", "process", "--degree", "bsc", "--semester", "b", "--from",
                               "20BS0001", "--to", "20BS0040"});
  EXPECT_EQ(r.exitStatus, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("[information] Compute in Quorvex and Click OK to continue\n"), std::string::npos)
      << r.out;
  // An exact match: --quiet drops the progress lines but not the notice that a pause was skipped.
  EXPECT_EQ(r.err, "promote-run: no terminal to wait on: carrying on without the pause\n");
}

TEST_F(EndToEndTest, Code005ImportThenProcess) {
  sample("005");
  std::filesystem::create_directories(home.path() / "CSV");
  testing::ProgramRun imported = run({"--yes", "import", "--curr", "CURR", data.file("college-marks.xlsx")});
  ASSERT_EQ(imported.exitStatus, 0) << imported.out;
  EXPECT_NE(imported.out.find("[information] Importing Completed!!\nTotal Records : "), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(home.path() / "CSV" / "imppromerr.csv"));
  // Without a terminal, a progress line at the start and one with the whole count instead of a
  // caption per row.
  const std::string rows =
      std::to_string(std::stoul(imported.out.substr(imported.out.find("Total Records : ") + 16)));
  // The count is read from standard output, so both streams must agree. "Total Records : " is 16
  // characters long, and stoul stops at the first character after the digits.
  EXPECT_EQ(imported.err, "Import: 0 of " + rows + " rows\nImport: " + rows + " of " + rows + " rows\n");
  // --quiet: nothing on standard error for a run that goes well.
  testing::ProgramRun quiet =
      run({"--yes", "--quiet", "import", "--curr", "CURR", data.file("college-marks.xlsx")});
  EXPECT_EQ(quiet.exitStatus, 0) << quiet.out;
  EXPECT_EQ(quiet.err, "");
  // Taken after both imports, so the gain checked below comes from processing alone.
  const long long before = computedRows();
  testing::ProgramRun processed = run(process({"--yes"}));
  EXPECT_EQ(processed.exitStatus, 0) << processed.out;
  EXPECT_GT(computedRows(), before);
}

// Folder and file names with a letter of the Western code page and one beyond every ANSI code page
// (é, 試): the arguments, the databases, the workbook read, the error file and the sheet written all
// reach their files (on Windows through the wide-character calls).
TEST(EndToEndNames, LettersBeyondTheCodePageReachEveryFile) {
  testing::TempDir top;
  // The literal is split after \xa9 because a hex escape takes in every hex digit that follows,
  // and the "e" of "es" is one.
  const std::string data = top.str() + "/donn\xc3\xa9" "es-\xe8\xa9\xa6\xe9\xa8\x93";
  const std::string home = top.str() + "/home-\xc3\xa9-\xe8\xa9\xa6";
  const std::string workbook = data + "/coll\xc3\xa8ge-\xe8\xa9\xa6.xlsx";
  const std::string sheet = home + "/v\xc3\xa9rification-\xe8\xa9\xa6.xlsx";
  // Only the home is created here; the data folder is left to the sample program.
  std::filesystem::create_directories(filePath(home + "/CSV"));
  testing::ProgramRun sampled = testing::runProgram(
      PROMOTE_SAMPLE, {"--data", data, "--code", "005", "--students", "40", "--seed", "7", "--workbook", workbook});
  ASSERT_EQ(sampled.exitStatus, 0) << sampled.out << sampled.err;
  ASSERT_TRUE(std::filesystem::is_regular_file(filePath(workbook))) << sampled.out;

  testing::ProgramRun imported =
      testing::runProgram(PROMOTE_RUN, {"--home", home, "--data", data, "--yes", "import", "--curr", "CURR", workbook});
  ASSERT_EQ(imported.exitStatus, 0) << imported.out << imported.err;
  EXPECT_NE(imported.out.find("[information] Importing Completed!!"), std::string::npos) << imported.out;
  EXPECT_TRUE(std::filesystem::is_regular_file(filePath(home + "/CSV/imppromerr.csv")));

  const std::vector<std::string> process = {"--home", home, "--data", data, "--yes", "process", "--degree", "BSC",
                                            "--semester", "B", "--from", "20BS0001", "--to", "20BS0040",
                                            "--prev", "PREV", "--curr", "CURR"};
  testing::ProgramRun processed = testing::runProgram(PROMOTE_RUN, process);
  EXPECT_EQ(processed.exitStatus, 0) << processed.out << processed.err;
  // sqlite3_open takes its file name as UTF-8 on every system, so the path goes in as it is. A
  // failed count gives -1 and fails this check too.
  EXPECT_GT(count(data + "/CURR.sqlite", "SELECT count(*) FROM TABULATE WHERE fmetype = 'C'"), 0);

  // The same arguments with --verify added, run on data already processed; the sheet goes into the
  // home folder.
  std::vector<std::string> verify = process;
  verify.insert(verify.end(), {"--verify", sheet});
  testing::ProgramRun verified = testing::runProgram(PROMOTE_RUN, verify);
  EXPECT_EQ(verified.exitStatus, 0) << verified.out << verified.err;
  EXPECT_TRUE(std::filesystem::is_regular_file(filePath(sheet))) << verified.out;
}

}  // namespace
}  // namespace quorvex
