// Every program answers --version with the project's version and, from a git checkout, the commit it
// was built from; the window program answers without a display.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/cli/run_program.h"

namespace quorvex {
namespace {

// The commit of the source tree as git names it (12 hex digits), empty outside a checkout.
std::string sourceCommit() {
  const std::string command =
      std::string("git -C '") + PROMOTE_SOURCE_DIR + "' rev-parse --short=12 HEAD 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {};
  char buffer[64] = {};
  std::string commit = fgets(buffer, sizeof buffer, pipe) ? buffer : "";
  pclose(pipe);
  while (!commit.empty() && (commit.back() == '\n' || commit.back() == '\r')) commit.pop_back();
  return commit;
}

TEST(VersionTest, EveryProgramNamesTheVersionAndTheCommit) {
  const std::string commit = sourceCommit();
  struct Program {
    const char* name;
    std::string path;
  };
  std::vector<Program> programs = {{"promote-run", PROMOTE_RUN}, {"promote-sample", PROMOTE_SAMPLE}};
#ifdef PROMOTE_WINDOW_PROGRAM
  programs.push_back({"promote", PROMOTE_WINDOW_PROGRAM});
#endif
  for (const Program& p : programs) {
    // No display, and the toolkit asked for the X11 one: a program that started its windows for
    // --version would fail here.
#ifdef _WIN32
    testing::ProgramRun r = testing::runProgram(p.path, {"--version"});
#else
    testing::ProgramRun r = testing::runProgram("/usr/bin/env", {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY",
                                                                 "QT_QPA_PLATFORM=xcb", p.path, "--version"});
#endif
    EXPECT_EQ(r.exitStatus, 0) << p.name << ": " << r.err;
    const std::string expected = std::string(p.name) + " " + PROMOTE_VERSION;
    EXPECT_EQ(r.out.substr(0, expected.size()), expected) << p.name << ": " << r.out;
    if (!commit.empty()) {
      EXPECT_NE(r.out.find("(commit " + commit), std::string::npos) << p.name << ": " << r.out;
    } else {
#ifndef _WIN32  // under wine there is no git to ask, though the build came from a checkout
      EXPECT_EQ(r.out, expected + "\n") << p.name;
#endif
    }
  }
}

// A display is the X11 or Wayland server's; a Windows desktop is always there.
#if defined(PROMOTE_WINDOW_PROGRAM) && !defined(_WIN32)
TEST(VersionTest, TheWindowProgramAnswersHelpWithoutADisplay) {
  for (const char* option : {"--help", "-h"}) {
    testing::ProgramRun r = testing::runProgram(
        "/usr/bin/env",
        {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM=xcb", PROMOTE_WINDOW_PROGRAM, option});
    EXPECT_EQ(r.exitStatus, 0) << option << ": " << r.err;
    EXPECT_EQ(r.out.rfind("Usage: promote ", 0), 0u) << option << ": " << r.out;
    for (const char* word : {"--home DIR", "--data DIR", "--version"})
      EXPECT_NE(r.out.find(word), std::string::npos) << option << ": " << word;
  }

  // An option the program does not take is refused as well before the toolkit starts: the one
  // problem and the hint to --help. The toolkit's own options, and their values, are passed over.
  const std::vector<std::string> noDisplay = {
      "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM", PROMOTE_WINDOW_PROGRAM};
  const struct {
    const char* name;
    std::vector<std::string> args;
    const char* problem;
  } refused[] = {
      {"unknown option", {"--bogus"}, "unknown option --bogus"},
      {"unknown option with a value", {"--bogus=1"}, "unknown option --bogus"},
      {"unknown short option", {"-x"}, "unknown option -x"},
      {"the runner's option", {"--home", "h", "--verify", "sheet.xlsx"}, "unknown option --verify"},
      {"its own option without its value", {"--data=d", "--home"}, "--home needs a folder"},
      {"after the toolkit's options and their values",
       {"-style", "fusion", "--reverse", "-stylesheet=a.qss", "-qwindowtitle", "--bogus", "--frobnicate"},
       "unknown option --frobnicate"},
  };
  for (const auto& c : refused) {
    std::vector<std::string> args = noDisplay;
    args.insert(args.end(), c.args.begin(), c.args.end());
    testing::ProgramRun r = testing::runProgram("/usr/bin/env", args);
    EXPECT_EQ(r.exitStatus, 2) << c.name << ": " << r.err;
    EXPECT_EQ(r.err, std::string("promote: ") + c.problem + "\nTry 'promote --help' for more information.\n")
        << c.name;
    EXPECT_EQ(r.out, "") << c.name;
  }
  // The toolkit's options reach it, also after "--", which ends the program's options only: here
  // the toolkit is asked for a platform it does not have, and says so.
  for (const std::vector<std::string>& given :
       {std::vector<std::string>{"-platform", "no-such-platform"},
        {"--style=fusion", "--", "--bogus", "-platform", "no-such-platform"}}) {
    std::vector<std::string> args = noDisplay;
    args.insert(args.end(), given.begin(), given.end());
    testing::ProgramRun r = testing::runProgram("/usr/bin/env", args);
    EXPECT_NE(r.exitStatus, 2) << given[0] << ": " << r.err;
    EXPECT_NE(r.err.find("\"no-such-platform\""), std::string::npos) << given[0] << ": " << r.err;
    EXPECT_EQ(r.err.find("--help"), std::string::npos) << given[0] << ": " << r.err;
  }
}
#endif

}  // namespace
}  // namespace quorvex
