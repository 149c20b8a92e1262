// The programs' command lines read the way GNU programs read theirs: "--name value" and
// "--name=value" alike, and every argument after "--" an operand, even one that begins with "-".
#pragma once

#include <string>
#include <vector>

namespace quorvex {

class CommandLine {
 public:
  CommandLine(int argc, char** argv) : arguments_(argv + (argc > 0 ? 1 : 0), argv + argc) {}

  // Moves to the next argument ("--" itself is passed over); false after the last one.
  bool next();
  // The current argument is an option: it begins with "-" and comes before "--" (a lone "-" is an
  // operand).
  bool isOption() const { return option_; }
  // The option's name without an attached value ("--degree" of "--degree=BSC"), or the operand.
  const std::string& current() const { return current_; }
  // The option's value: the attached one, else the next argument. False when there is none.
  bool value(std::string* into);

  // What a usage error says of the current argument when the program takes no such option or no
  // further operand: "unknown option --x" or "unexpected argument x", the argument echoed.
  std::string notTaken() const;
  // For an option that takes no value: what a usage error says when it came with one ("--yes takes
  // no value"), else empty.
  std::string refusedValue() const;

 private:
  std::vector<std::string> arguments_;
  size_t next_ = 0;
  bool operandsOnly_ = false;
  bool option_ = false;
  bool attached_ = false;
  std::string current_;
  std::string attachedValue_;
};

// The two lines a usage error prints on standard error: the problem, then where the whole usage is.
std::string usageError(const std::string& program, const std::string& problem);

}  // namespace quorvex
