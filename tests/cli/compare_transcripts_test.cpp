// scripts/compare-transcripts.sh: two builds' --print-sql transcripts for every served code, told
// apart as identical, identical once the bound values are put back into their markers, or different.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <map>
#include <sstream>

#include "promote/dispatch.h"
#include "tests/cli/run_program.h"
#include "tests/support/temp_dir.h"

namespace quorvex {
namespace {

// Runs the comparison script on two programs and checks its exit status and the verdict it prints
// for each code. One test compares the real build with itself; the others use small shell scripts
// from fakeRun, whose transcript, caption, exit status and table changes are chosen case by case.
// compare builds the command line and verdicts turns the output into a map from code to verdict,
// separately for transcripts and real runs. The folder of samples is shared by the whole suite,
// while the fake programs live in a folder of each test.
const std::string kScript = std::string(PROMOTE_SOURCE_DIR) + "/scripts/compare-transcripts.sh";

// The verdict line of each code in the script's output, by code: of the transcripts ("001: ..."), or
// with `runs` of the real runs ("001 runs: ...").
std::map<std::string, std::string> verdicts(const std::string& out, bool runs = false) {
  const std::string label = runs ? " runs: " : ": ";
  std::map<std::string, std::string> byCode;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    // Indented lines are details of a difference, not verdicts. The label must stand right after a
    // three-character code, which keeps the two kinds apart: in "001 runs: identical" position 3
    // holds " r", not ": ", so it is not taken for a transcript verdict. For "001: identical" the
    // verdict starts at 3 + 2 = 5.
    if (line.size() > 3 + label.size() && line[0] != ' ' && line.compare(3, label.size(), label) == 0)
      byCode[line.substr(0, 3)] = line.substr(3 + label.size());
  }
  return byCode;
}

class CompareTranscriptsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Set before the first comparison, so that the programs started from here can find it; the 1
    // replaces a value already in the environment.
    setenv("PROMOTE_SAMPLE", PROMOTE_SAMPLE, 1);
    kept_ = new testing::TempDir;  // the samples, written once for every comparison
  }
  static void TearDownTestSuite() {
    delete kept_;
    kept_ = nullptr;
  }

  testing::ProgramRun compare(const std::string& oldProgram, const std::string& newProgram,
                              const std::string& codes = "", bool transcriptsOnly = false) {
    std::vector<std::string> args = {"--keep", kept_->str()};
    // The codes go as one argument with blanks between them, such as "001 018". Left out, the
    // script compares every served code, which the first test checks.
    if (!codes.empty()) args.insert(args.end(), {"--codes", codes});
    if (transcriptsOnly) args.push_back("--transcripts-only");
    // The order matters: the old program comes first, then the new one, after all the options.
    args.insert(args.end(), {oldProgram, newProgram});
    return testing::runProgram(kScript, args);
  }

  // A stand-in for promote-run that prints `transcript` and the caption "Step 1", whatever it is asked,
  // and runs `sql` (when given) on CURR of the folder its --data names.
  std::string fakeRun(const std::string& name, const std::string& transcript, int exitStatus = 0,
                      const std::string& caption = "Step 1", const std::string& sql = "") {
    // The transcript goes into a file that the script prints with cat, so its quotes, question
    // marks and line breaks never pass through the shell's quoting. The caption does: it stands in
    // single quotes and must not contain one.
    const std::string text = programs_.file(name + ".transcript");
    std::ofstream(text) << transcript;
    const std::string program = programs_.file(name);
    std::ofstream script(program);
    script << "#!/bin/sh\ncat '" << text << "'\necho '" << caption << "' >&2\n";
    if (!sql.empty()) {
      // Arguments are dropped until --data is $1, which makes $2 the data folder. The SQL stands
      // in double quotes for the shell, so it must not hold a double quote or a dollar sign. What
      // sqlite3 prints is discarded to keep it out of the transcript.
      script << "while [ \"$1\" != --data ]; do shift; done\n"
             << "sqlite3 \"$2/CURR.sqlite\" \"" << sql << "\" > /dev/null\n";
    }
    // Written last, so the status is the one asked for, whatever sqlite3 returned.
    script << "exit " << exitStatus << "\n";
    // Closed before the program is handed out, so that its whole text is written when it is
    // started; the execute bit has to be set as well, since a new file does not get it from the
    // stream.
    script.close();
    chmod(program.c_str(), 0755);
    return program;
  }

  static testing::TempDir* kept_;
  testing::TempDir programs_;
};

testing::TempDir* CompareTranscriptsTest::kept_ = nullptr;

std::vector<std::string> servedCodes() {
  std::vector<std::string> codes;
  // Each code takes four characters, three of its own and one after it, and the last code needs
  // that fourth character too: a text of eight gives the codes at 0 and 4, a text of seven only
  // the first.
  for (size_t at = 0; at + 4 <= kGeneralCodes.size(); at += 4) codes.emplace_back(kGeneralCodes.substr(at, 3));
  codes.insert(codes.end(), {"005", "018"});
  return codes;
}

// Every served code's transcripts; run for real, a code of each procedure (the general one, 005 with
// its import, 018), whose tables must come out the same from two runs of one build.
TEST_F(CompareTranscriptsTest, ThisBuildAgainstItselfIsIdenticalForEveryServedCode) {
  const testing::ProgramRun r = compare(PROMOTE_RUN, PROMOTE_RUN, "", true);
  EXPECT_EQ(r.exitStatus, 0) << r.out << r.err;
  const std::map<std::string, std::string> seen = verdicts(r.out);
  for (const std::string& code : servedCodes()) {
    ASSERT_TRUE(seen.count(code)) << code << " was not compared:\n" << r.out;
    EXPECT_EQ(seen.at(code), "identical") << code;
  }
  // With every expected code found above, an equal count means that no other code was compared.
  EXPECT_EQ(seen.size(), servedCodes().size()) << r.out;
  // With --transcripts-only there must be no verdict on real runs.
  EXPECT_TRUE(verdicts(r.out, true).empty()) << r.out;
  const testing::ProgramRun real = compare(PROMOTE_RUN, PROMOTE_RUN, "001 005 018");
  EXPECT_EQ(real.exitStatus, 0) << real.out << real.err;
  const std::map<std::string, std::string> ran = verdicts(real.out, true);
  for (const std::string& code : {"001", "005", "018"}) {
    ASSERT_TRUE(ran.count(code)) << code << " was not run:\n" << real.out;
    EXPECT_EQ(ran.at(code).rfind("identical (", 0), 0u) << code << ": " << ran.at(code);
    // Two runs that wrote nothing would also be identical, so a count of zero rows does not pass.
    EXPECT_EQ(ran.at(code).find("(0 table rows"), std::string::npos) << code << ": " << ran.at(code);
  }
  // The transcripts compared are the program's statements, not a refusal.
  std::ifstream transcript(kept_->file("001-process.print.new.out"));
  std::stringstream text;
  text << transcript.rdbuf();
  EXPECT_NE(text.str().find("INSERT INTO [TABULATE]"), std::string::npos) << text.str();
}

TEST_F(CompareTranscriptsTest, ValuesMovedIntoParametersAreToldFromOtherChanges) {
  // The statement holds what a careless reader would trip over: a question mark inside a text and
  // one inside a bracketed name, neither of them a marker, a doubled quote, and a bound value with
  // a comma in it. Only the marker after [w?] takes a value.
  const std::string before =
      "USE [CURR]\nGO\n[question] Are you sure?\n"
      "SELECT a INTO [t] FROM [s] WHERE x = 'it''s ?' AND [w?] = ? AND n = 3 AND e = 'C'\n"
      "  -- ? = 'a, b'\nGO\n[exclamation] Updated!!\n";
  const std::string old = fakeRun("old", before);
  // In the second case 'it''s ?', 3 and 'C' become markers, three values in each transcript: 3 x 4
  // = 12 for code 001 and 3 x 2 = 6 for 018. The value 'a, b' was bound before and is not counted.
  // Blanks between words are a difference of spacing, but a blank inside a quoted text changes the
  // value.
  struct Case {
    const char* what;
    std::string transcript;
    std::string verdict001, verdict018;  // 001 runs four ways, 018 two
    int exitStatus = 0;
    std::string caption = "Step 1";
  } cases[] = {
      {"the same text", before, "identical", "identical"},
      {"three values bound instead of written",
       "USE [CURR]\nGO\n[question] Are you sure?\n"
       "SELECT a INTO [t] FROM [s] WHERE x = ? AND [w?] = ? AND n = ? AND e = ?\n"
       "  -- ? = 'it''s ?', 'a, b', 3, 'C'\nGO\n[exclamation] Updated!!\n",
       "identical after substitution (12 values moved into parameters)",
       "identical after substitution (6 values moved into parameters)"},
      {"a value bound instead of written, and another changed",
       "USE [CURR]\nGO\n[question] Are you sure?\n"
       "SELECT a INTO [t] FROM [s] WHERE x = 'it''s ?' AND [w?] = ? AND n = ? AND e = 'D'\n"
       "  -- ? = 'a, b', 3\nGO\n[exclamation] Updated!!\n",
       "differs", "differs"},
      {"a marker without its value",
       "USE [CURR]\nGO\n[question] Are you sure?\n"
       "SELECT a INTO [t] FROM [s] WHERE x = 'it''s ?' AND [w?] = ? AND n = ? AND e = 'C'\n"
       "  -- ? = 'a, b'\nGO\n[exclamation] Updated!!\n",
       "differs", "differs"},
      {"blanks added", "USE [CURR]\nGO\n[question] Are you sure?\n"
       "SELECT a INTO [t]  FROM [s] WHERE x = 'it''s ?' AND [w?] = ? AND n = 3 AND e = 'C'\n"
       "  -- ? = 'a, b'\nGO\n[exclamation] Updated!!\n",
       "differs only in spacing", "differs only in spacing"},
      {"a blank added inside a text", "USE [CURR]\nGO\n[question] Are you sure?\n"
       "SELECT a INTO [t] FROM [s] WHERE x = 'it''s  ?' AND [w?] = ? AND n = 3 AND e = 'C'\n"
       "  -- ? = 'a, b'\nGO\n[exclamation] Updated!!\n",
       "differs", "differs"},
      {"a message changed", "USE [CURR]\nGO\n[question] Are you sure?\n"
       "SELECT a INTO [t] FROM [s] WHERE x = 'it''s ?' AND [w?] = ? AND n = 3 AND e = 'C'\n"
       "  -- ? = 'a, b'\nGO\n[exclamation] Updated!\n",
       "differs", "differs"},
      {"another exit status", before, "differs", "differs", 1},
      {"another caption", before, "differs", "differs", 0, "Step 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const testing::ProgramRun r =
        compare(old, fakeRun("new", c.transcript, c.exitStatus, c.caption), "001 018", true);
    // A verdict of "identical after substitution" counts as the same and gives status 0; "differs
    // only in spacing" does not and gives 1.
    const bool same = c.verdict001.rfind("identical", 0) == 0;
    EXPECT_EQ(r.exitStatus, same ? 0 : 1) << r.out << r.err;
    const std::map<std::string, std::string> seen = verdicts(r.out);
    EXPECT_EQ(seen.size(), 2u) << r.out;
    // A missing code is compared as an empty verdict, since at() would throw and hide the output.
    EXPECT_EQ(seen.count("001") ? seen.at("001") : "", c.verdict001) << r.out;
    EXPECT_EQ(seen.count("018") ? seen.at("018") : "", c.verdict018) << r.out;
    // A difference is shown as lines of the two transcripts, the values put back.
    if (!same) EXPECT_NE(r.out.find("\n    -"), std::string::npos) << r.out;
  }
}

TEST_F(CompareTranscriptsTest, RealRunsThatLeaveOtherTablesAreTold) {
  const std::string transcript = "[exclamation] Updated!!\n";
  const std::string old = fakeRun("old", transcript, 0, "Step 1", "CREATE TABLE t (a); INSERT INTO t VALUES (5);");
  // SQLite keeps 5.0 as a REAL in a column without a declared type, so it differs from the INTEGER
  // 5. With the column declared INTEGER the stored value is the same 5, and only the table's
  // definition tells the two apart.
  struct Case {
    const char* what;
    std::string sql;
    bool same;
  } cases[] = {
      {"the same table", "CREATE TABLE t (a); INSERT INTO t VALUES (5);", true},
      {"a decimal for a whole number", "CREATE TABLE t (a); INSERT INTO t VALUES (5.0);", false},
      {"the column declared", "CREATE TABLE t (a INTEGER); INSERT INTO t VALUES (5);", false},
      {"another row", "CREATE TABLE t (a); INSERT INTO t VALUES (5), (6);", false},
      {"no table", "SELECT 1;", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Transcripts-only is left off, so the script also makes the real runs in which the fakes
    // change CURR.
    const testing::ProgramRun r = compare(old, fakeRun("new", transcript, 0, "Step 1", c.sql), "001");
    EXPECT_EQ(r.exitStatus, c.same ? 0 : 1) << r.out << r.err;
    // Both fakes print the same transcript, so this verdict stays identical even where the tables
    // differ and the exit status is 1.
    EXPECT_EQ(verdicts(r.out).at("001"), "identical") << r.out;
    const std::map<std::string, std::string> ran = verdicts(r.out, true);
    ASSERT_TRUE(ran.count("001")) << r.out;
    EXPECT_EQ(ran.at("001").rfind(c.same ? "identical (" : "differs", 0), 0u) << r.out;
  }
}

}  // namespace
}  // namespace quorvex
