// promote-run's import killed (kill -9) while it writes: the error file holds what the import had
// decided, the header first, not whatever a buffer had passed on.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/cli/run_program.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace quorvex {
namespace {

const std::string kHeader =
    "Degree,Semester,AnswerBook,Reg.No,fsubcode,QPCode,Marks11,Marks12,Marks21,Marks22,Marksd1\r\n";

std::string readWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The import's first caption comes once its first batch of rows is stored, far from the end of a
// sheet of 20,000 rows: the process is killed there.
TEST(KilledImport, TheErrorFileHoldsTheHeaderAndWholeLines) {
  testing::TempDir data, home;
  testing::ProgramRun sample = testing::runProgram(
      PROMOTE_SAMPLE, {"--data", data.str(), "--code", "005", "--students", "20000", "--seed", "3",
                       "--workbook-rows", "20000"});
  ASSERT_EQ(sample.exitStatus, 0) << sample.out << sample.err;
  std::filesystem::create_directories(home.path() / "CSV");

  int captions[2];
  ASSERT_EQ(pipe(captions), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, captions[1], 2);
  posix_spawn_file_actions_addclose(&actions, captions[0]);
  const std::string workbook = data.file("college-marks.xlsx");
  std::vector<std::string> args = {PROMOTE_RUN, "--home", home.str(), "--data", data.str(), "--yes",
                                   "import",    "--curr", "CURR",     workbook};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, PROMOTE_RUN, &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(captions[1]);
  char c = 0;
  bool captioned = false;
  while (read(captions[0], &c, 1) == 1) {
    if (c != '\n') continue;
    captioned = true;
    break;
  }
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  close(captions[0]);
  ASSERT_TRUE(captioned) << "the import ended without a caption";
  ASSERT_TRUE(WIFSIGNALED(status)) << "the import ended before it was killed";

  const std::string file = readWhole(home.path() / "CSV" / "imppromerr.csv");
  ASSERT_EQ(file.rfind(kHeader, 0), 0u) << "'" << file << "'";
  EXPECT_EQ(file.substr(file.size() - 2), "\r\n");
}

}  // namespace
}  // namespace quorvex
