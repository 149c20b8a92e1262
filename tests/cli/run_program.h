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

// The whole content of a file (a program's gathered output); empty when it cannot be read.
std::string fileText(const std::string& path);

}  // namespace quorvex::testing
