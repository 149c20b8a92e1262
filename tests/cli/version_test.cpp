// Every program answers --version with the project's version and, from a git checkout, the commit it
// was built from; the window program answers without a display.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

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
}
#endif

}  // namespace
}  // namespace quorvex
