// promote-sample's destinations: one of a folder, a server by name, or an ODBC connection text;
// a server's password from the environment only, never from the command line or Quorvex.INI.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/cli/run_program.h"
#include "tests/support/temp_dir.h"

namespace quorvex {
namespace {

// PROMOTE_SAMPLE_PASSWORD cleared for the scope, so that the program finds none.
class NoSamplePassword {
 public:
  NoSamplePassword() {
    // The value is copied into a string before the variable is removed, because the pointer from
    // getenv need not stay valid after unsetenv.
    if (const char* old = std::getenv("PROMOTE_SAMPLE_PASSWORD")) old_ = old;
    unsetenv("PROMOTE_SAMPLE_PASSWORD");
  }
  // Sets the variable again only if it existed before; one that was set but empty comes back empty
  // rather than staying unset.
  ~NoSamplePassword() {
    if (old_) setenv("PROMOTE_SAMPLE_PASSWORD", old_->c_str(), 1);
  }

 private:
  std::optional<std::string> old_;
};

const char kHelpHint[] = "Try 'promote-sample --help' for more information.\n";

TEST(SampleProgram, RefusesAnUnclearDestination) {
  testing::TempDir dir;
  NoSamplePassword none;
  const struct {
    const char* name;
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {"no destination", {"--code", "041"}, "give one of --data, --server and --odbc"},
      {"folder and server",
       {"--data", dir.str(), "--server", "127.0.0.1", "--code", "041"},
       "give one of --data, --server and --odbc"},
      {"server and connection text",
       {"--server", "127.0.0.1", "--odbc", "Driver={SQL Server};", "--code", "041"},
       "give one of --data, --server and --odbc"},
      {"port without server",
       {"--data", dir.str(), "--port", "1433", "--code", "041"},
       "--port goes with --server"},
      {"no password in the environment",
       {"--server", "127.0.0.1", "--code", "041"},
       "PROMOTE_SAMPLE_PASSWORD"},
      {"port out of range",
       {"--server", "127.0.0.1", "--port", "70000", "--code", "041"},
       "--port needs a port number"},
  };
  for (const auto& c : cases) {
    testing::ProgramRun r = testing::runProgram(PROMOTE_SAMPLE, c.args);
    EXPECT_EQ(2, r.exitStatus) << c.name;
    EXPECT_NE(std::string::npos, r.err.find(c.message)) << c.name << ": " << r.err;
    // One line that says what is wrong, and where the whole usage is; not the usage itself.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << c.name << ": " << r.err;
    EXPECT_TRUE(r.err.ends_with(kHelpHint)) << c.name << ": " << r.err;
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "a refused run wrote into the folder";
}

// The command line read as promote-run's is: a value attached with "=", "--" ending the options, and
// a usage error told in one line with a hint to --help.
TEST(SampleProgram, AttachedValuesAndTheEndOfOptions) {
  testing::TempDir dir;
  const std::string data = dir.file("data");
  const struct {
    const char* name;
    std::vector<std::string> args;
    const char* problem;  // the first line on standard error; null when the sample is written
  } cases[] = {
      {"unknown option", {"--bogus"}, "promote-sample: unknown option --bogus"},
      {"unknown option with a value",
       {"--bogus=1", "--data", data},
       "promote-sample: unknown option --bogus"},
      {"a flag takes no value", {"--merged=yes", "--data", data}, "promote-sample: --merged takes no value"},
      {"an attached value is checked",
       {"--data", data, "--code=05"},
       "promote-sample: --code needs a three-character code"},
      {"an empty attached value is a value",
       {"--data=", "--code", "041"},
       "promote-sample: give one of --data, --server and --odbc"},
      {"a value missing at the end",
       {"--data", data, "--code"},
       "promote-sample: --code needs a three-character code"},
      {"no operand is taken", {"--data", data, "sample"}, "promote-sample: unexpected argument sample"},
      {"after -- a dash begins an operand",
       {"--data", data, "--", "--merged"},
       "promote-sample: unexpected argument --merged"},
      {"attached values and a closing --",
       {"--data=" + data, "--code=005", "--students=5", "--seed=7", "--"},
       nullptr},
  };
  for (const auto& c : cases) {
    testing::ProgramRun r = testing::runProgram(PROMOTE_SAMPLE, c.args);
    if (c.problem == nullptr) {
      ASSERT_EQ(r.exitStatus, 0) << c.name << ": " << r.err;
      EXPECT_NE(r.out.find("Sample written to folder " + data), std::string::npos) << c.name << ": " << r.out;
      EXPECT_NE(r.out.find("(code 005, seed 7)"), std::string::npos) << c.name << ": " << r.out;
      EXPECT_NE(r.out.find("--to 20BS0005 "), std::string::npos) << c.name << ": " << r.out;  // five students
      EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(data) / "EXAM.sqlite")) << c.name;
      continue;
    }
    EXPECT_EQ(r.exitStatus, 2) << c.name << ": " << r.err;
    EXPECT_EQ(r.err, std::string(c.problem) + "\n" + kHelpHint) << c.name;
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_FALSE(std::filesystem::exists(data)) << c.name << ": a refused run made the folder";
  }
}

TEST(SampleProgram, ReportsAServerItCannotReachWithoutThePassword) {
  // A port nothing listens on: the driver's failure is reported, the password never shown.
  setenv("PROMOTE_SAMPLE_PASSWORD", "Unshown_Passw0rd", 1);
  testing::ProgramRun r =
      testing::runProgram(PROMOTE_SAMPLE, {"--server", "127.0.0.1", "--port", "1", "--code", "041"});
  unsetenv("PROMOTE_SAMPLE_PASSWORD");
  // Status 1 rather than 2: the arguments are accepted and the failure comes later, while
  // connecting.
  EXPECT_EQ(1, r.exitStatus) << r.out << r.err;
  EXPECT_NE(std::string::npos, r.err.find("promote-sample: ")) << r.err;
  // Both streams are searched, because a driver's message could repeat the connection text.
  EXPECT_EQ(std::string::npos, (r.out + r.err).find("Unshown_Passw0rd"));
}

// With --merged one database serves as both previous and current, so there is a single file and
// the printed hint names EXAM for both options.
TEST(SampleProgram, MergedEmbeddedSampleKeepsEverythingInExam) {
  testing::TempDir dir;
  testing::ProgramRun r = testing::runProgram(
      PROMOTE_SAMPLE, {"--data", dir.str(), "--code", "041", "--students", "20", "--merged"});
  ASSERT_EQ(0, r.exitStatus) << r.err;
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "EXAM.sqlite"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "PREV.sqlite"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "CURR.sqlite"));
  EXPECT_NE(std::string::npos, r.out.find("--prev EXAM --curr EXAM")) << r.out;
}

}  // namespace
}  // namespace quorvex
