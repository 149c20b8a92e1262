// The batch runner's contract: its refusals and exit statuses, before any procedure runs.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>

#include "db/sqlite/sqlserver_functions.h"
#include "db/text.h"
#include "tests/cli/run_program.h"
#include "tests/import/hostile_workbooks.h"
#include "tests/support/temp_dir.h"

namespace quorvex {
namespace {

class CliTest : public ::testing::Test {
 protected:
  void withCode(const std::string& code) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(data.file("EXAM.sqlite").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(registerSqlServerFunctions(db), SQLITE_OK);  // the collation its text column declares
    std::string sql = "CREATE TABLE control (funivcode TEXT COLLATE SQL_Latin1_General_CP1_CI_AS); INSERT INTO control VALUES ('" + code + "');";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  testing::ProgramRun run(std::vector<std::string> args) {
    std::vector<std::string> all = {"--home", home.str(), "--data", data.str()};
    all.insert(all.end(), args.begin(), args.end());
    return testing::runProgram(PROMOTE_RUN, all);
  }
  std::vector<std::string> process(std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"--yes", "process", "--degree", "bsc",  "--semester",
                                     "b",     "--from",  "20BS0001", "--to", "20BS0009"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }

  testing::TempDir home, data;
};

TEST_F(CliTest, HelpDescribesBothCommands) {
  testing::ProgramRun r = testing::runProgram(PROMOTE_RUN, {"--help"});
  EXPECT_EQ(r.exitStatus, 0);
  for (const char* word : {"process", "import", "--print-sql", "--verify", "--delete-and-process", "--quiet",
                           "--degree=BSC", "\"--\"", "without a terminal", "Exit status"})
    EXPECT_NE(r.out.find(word), std::string::npos) << word;
}

// Both programs' help names the home's fallback, the error file and the driver as this system has them,
// and none of the other system's.
TEST(HelpTest, NamesThisSystemsFolderAndDriver) {
  struct Words {
    std::vector<std::string> present, absent;
  };
#ifdef _WIN32
  const Words words = {{"%APPDATA%\\Promote", "CSV\\imppromerr.csv", "Windows' own ODBC driver \"SQL Server\"",
                        "SERVERNAME as HOST,PORT"},
                       {"~/.config", "FreeTDS", "TDSPORT", "CSV/imppromerr.csv", "promote(1)"}};
#else
  const Words words = {{"~/.config/promote", "CSV/imppromerr.csv", "TDSPORT gives FreeTDS the server's port"},
                       {"%APPDATA%", "Windows", "CSV\\imppromerr.csv"}};
#endif
  std::vector<std::string> programs = {PROMOTE_RUN};
#ifdef PROMOTE_WINDOW_PROGRAM
  programs.push_back(PROMOTE_WINDOW_PROGRAM);  // answered before the toolkit starts
#endif
  for (const std::string& program : programs) {
    testing::ProgramRun r = testing::runProgram(program, {"--help"});
    EXPECT_EQ(r.exitStatus, 0) << program;
    for (const std::string& word : words.present)
      EXPECT_NE(r.out.find(word), std::string::npos) << program << ": " << word << "\n" << r.out;
    for (const std::string& word : words.absent)
      EXPECT_EQ(r.out.find(word), std::string::npos) << program << ": " << word << "\n" << r.out;
  }
}

const char kHelpHint[] = "Try 'promote-run --help' for more information.\n";

TEST_F(CliTest, UsageErrorsExitWithTwo) {
  withCode("029");
  static const struct {
    const char* name;
    std::vector<std::string> args;
  } cases[] = {
      {"no command", {}},
      {"unknown option", {"process", "--frobnicate"}},
      {"value missing", {"process", "--degree"}},
      {"degree longer than its box", {"process", "--degree", "BSCHON"}},
      {"semester longer than its box", {"process", "--semester", "BC"}},
      {"register number longer than its box", {"process", "--from", "123456789"}},
      {"import without a file", {"import"}},
      {"import for a code other than 005", {"import", "marks.xlsx"}},
      {"delete and process hidden for 029", {"process", "--delete-and-process"}},
  };
  for (const auto& c : cases) {
    testing::ProgramRun r = run(c.args);
    EXPECT_EQ(r.exitStatus, 2) << c.name << "\n" << r.out << r.err;
    // One line that says what is wrong, and where the whole usage is; not the usage itself.
    EXPECT_EQ(r.err.rfind("promote-run: ", 0), 0u) << c.name << "\n" << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << c.name << "\n" << r.err;
    EXPECT_TRUE(r.err.ends_with(kHelpHint)) << c.name << "\n" << r.err;
  }
}

// GNU programs' habits: a value attached with "=", and "--" ending the options.
TEST_F(CliTest, AttachedValuesAndTheEndOfOptions) {
  withCode("029");
  static const struct {
    const char* name;
    std::vector<std::string> args;
    const char* problem;  // the first line on standard error
  } cases[] = {
      {"attached values reach the boxes",
       {"process", "--degree=BSCHON"},
       "promote-run: --degree is longer than its box allows (5 characters)"},
      {"an empty attached value is a value", {"process", "--degree=", "--from="}, nullptr},
      {"a flag takes no value", {"--yes=1", "process"}, "promote-run: --yes takes no value"},
      {"after -- a dash begins a name",
       {"process", "--", "--degree"},
       "promote-run: unexpected argument --degree"},
      {"before -- it begins an option", {"process", "--bogus=1"}, "promote-run: unknown option --bogus"},
  };
  for (const auto& c : cases) {
    testing::ProgramRun r = run(c.args);
    if (c.problem == nullptr) {
      // Accepted: the run goes on to the window's own refusal of the empty boxes.
      EXPECT_EQ(r.out, "[exclamation] Information should be entered!!\n") << c.name << "\n" << r.err;
      continue;
    }
    EXPECT_EQ(r.exitStatus, 2) << c.name;
    EXPECT_EQ(r.err, std::string(c.problem) + "\n" + kHelpHint) << c.name;
  }
}

TEST_F(CliTest, ControlsHiddenForCode018AreRefused) {
  withCode("018");
  // The first list names its type so that the loop can deduce the element type; the bare braces
  // after it are then converted to it.
  for (const std::vector<std::string>& extra : {std::vector<std::string>{"--verify", "sheet.xlsx"},
                                                {"--prev", "OCT15"},
                                                {"--curr", "OCT20"},
                                                {"--delete-and-process"}}) {
    testing::ProgramRun r = run(process(extra));
    EXPECT_EQ(r.exitStatus, 2) << extra[0] << "\n" << r.err;
  }
}

TEST_F(CliTest, UnservedCodeIsNotConfigured) {
  withCode("002");
  testing::ProgramRun r = run(process());
  EXPECT_EQ(r.exitStatus, 3);
  // Compared whole, so standard output may hold nothing besides this message line.
  EXPECT_EQ(r.out, "[error] NOT CONFIGURED!!\n");
}

TEST_F(CliTest, StartupFailureExitsWithOneAndNamesTheError) {
  // No EXAM database in the data folder.
  testing::ProgramRun r = run(process());
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_NE(r.err.find("911"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("EXAM"), std::string::npos) << r.err;
  // ... and as the message line the window would show in its box.
  EXPECT_EQ(r.out.rfind("[error] ", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("EXAM"), std::string::npos) << r.out;
  // The last five characters are the blank, the three digits and the newline, so the number must
  // close the message.
  EXPECT_EQ(r.out.substr(r.out.size() - 5), " 911\n") << r.out;
}

// Three of these letters are six bytes, so a count of bytes would already refuse the first case;
// five letters are ten bytes and must still fit.
TEST_F(CliTest, BoxLengthsAreCountedInCharacters) {
  withCode("029");
  const std::string a = "\xc3\x84";  // Ä, two bytes
  static const struct {
    const char* name;
    int repeat;
    bool refused;
  } cases[] = {{"three characters in a box of five", 3, false},
               {"five fill it", 5, false},
               {"six are too many", 6, true}};
  for (const auto& c : cases) {
    std::string degree;
    for (int i = 0; i < c.repeat; ++i) degree += a;
    // No CURR database: a degree the box takes goes on to a run that fails there (exit 1).
    testing::ProgramRun r = run(process({"--degree", degree, "--prev", "PREV", "--curr", "CURR"}));
    EXPECT_EQ(r.exitStatus, c.refused ? 2 : 1) << c.name << "\n" << r.out << r.err;
    // The message ties status 2 to the length, and its absence shows that status 1 came from the
    // run itself.
    EXPECT_EQ(r.err.find("longer than its box") != std::string::npos, c.refused) << c.name << "\n" << r.err;
  }
}

TEST_F(CliTest, RefusedValuesAreEchoedWithControlCharactersShown) {
  withCode("029");
  // A terminal acts on these sequences: the first sets the window title, the second clears the
  // screen. A hex escape in C++ takes in every hex digit after it, so the character following each
  // one here must not be a hex digit.
  testing::ProgramRun r = run({"process", "--\x1b]0;owned\x07\x1b[2J"});
  EXPECT_EQ(r.exitStatus, 2);
  EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find('\x07'), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("--\\x1b]0;owned\\x07\\x1b[2J"), std::string::npos) << r.err;
}

// An option or a workbook's text of any length is echoed as a line: what the runner prints grows by
// the few characters of the length, not by the value.
TEST_F(CliTest, LongValuesAreEchoedCutWithTheirLength) {
  withCode("005");
  const std::string ellipsis = "\xe2\x80\xa6";
  // Within what a Windows command line holds (32,767 characters).
  const testing::ProgramRun shortOption = run({"process", "--x"});
  const testing::ProgramRun longOption = run({"process", "--" + std::string(30000, 'x')});
  EXPECT_EQ(longOption.exitStatus, 2);
  EXPECT_NE(
      longOption.err.find("unknown option --" + std::string(78, 'x') + ellipsis + " (30,002 characters)\n"),
      std::string::npos)
      << longOption.err.substr(0, 300);
  EXPECT_LE(longOption.err.size(), shortOption.err.size() + 120);

  const std::string workbook = home.file("college.xlsx");
  std::string error;
  ASSERT_TRUE(testing::writeLongCellAddressWorkbook(workbook, 4u << 20, &error)) << error;
  const testing::ProgramRun imported = run({"--yes", "import", workbook});
  EXPECT_EQ(imported.exitStatus, 1);
  EXPECT_NE(imported.out.find("has a cell at '" + std::string(80, 'A') + ellipsis +
                              " (4,194,304 characters)' 1004\n"),
            std::string::npos)
      << imported.out.substr(0, 600);
  EXPECT_LT(imported.out.size() + imported.err.size(), 1000u) << imported.out.substr(0, 600);

  // A workbook that is not there, its path of several thousand characters: the refusal's line on
  // standard error names it cut, keeping its end.
  std::string missing = home.str();
  for (int i = 0; i < 20; ++i) missing += "/" + std::string(200, 'm');
  missing += "/college.xlsx";
  const testing::ProgramRun refused = run({"--yes", "import", missing});
  EXPECT_EQ(refused.exitStatus, 2) << refused.err.substr(0, 300);
  EXPECT_NE(refused.err.find("promote-run: refused: Invaid file path / name: " + ellipsis + std::string(67, 'm') +
                             "/college.xlsx ("),
            std::string::npos)
      << refused.err.substr(0, 300);
  EXPECT_NE(refused.err.find(echoedPath(missing) + "\n"), std::string::npos) << refused.err.substr(0, 300);
  EXPECT_LT(refused.out.size() + refused.err.size(), 400u) << refused.err.substr(0, 300);
}

}  // namespace
}  // namespace quorvex
