#include "app/command_line.h"

#include "db/text.h"

namespace quorvex {

bool CommandLine::next() {
  if (next_ < arguments_.size() && !operandsOnly_ && arguments_[next_] == "--") {
    operandsOnly_ = true;
    ++next_;
  }
  if (next_ >= arguments_.size()) return false;
  const std::string& argument = arguments_[next_++];
  option_ = !operandsOnly_ && argument.size() > 1 && argument[0] == '-';
  const size_t equals = argument.find('=');
  attached_ = option_ && argument.starts_with("--") && equals != std::string::npos;
  current_ = attached_ ? argument.substr(0, equals) : argument;
  attachedValue_ = attached_ ? argument.substr(equals + 1) : std::string();
  return true;
}

bool CommandLine::value(std::string* into) {
  if (attached_) {
    *into = attachedValue_;
    return true;
  }
  if (next_ >= arguments_.size()) return false;
  *into = arguments_[next_++];
  return true;
}

std::string CommandLine::notTaken() const {
  return (option_ ? "unknown option " : "unexpected argument ") + echoed(current_);
}

std::string CommandLine::refusedValue() const {
  return attached_ ? echoed(current_) + " takes no value" : std::string();
}

std::string usageError(const std::string& program, const std::string& problem) {
  // A refused value is echoed in the problem; its control characters are shown, not obeyed.
  return program + ": " + visibleText(problem) + "\nTry '" + program + " --help' for more information.\n";
}

}  // namespace quorvex
