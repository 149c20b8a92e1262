// Runs a program with arguments, no terminal on standard input, and collects what it printed.
#pragma once

#include <string>
#include <vector>

namespace quorvex::testing {

struct ProgramRun {
  int exitStatus = -1;
  std::string out;
  std::string err;
};

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args);

}  // namespace quorvex::testing
