// The version every program answers to --version with, so that an examination section can tell
// which build wrote the marks.
#pragma once

#include <string>

namespace quorvex {

// The project's version number, set once in the build.
std::string versionNumber();
// The commit the program was built from; empty when it was not built from a git checkout.
std::string buildCommit();
// "<program> <version>", followed by " (commit <id>)" when the commit is known.
std::string versionLine(const std::string& program);

}  // namespace quorvex
