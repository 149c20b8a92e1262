#include "cli/cli_operator.h"

#include <iostream>

#include "app/platform.h"

namespace quorvex {

namespace {

const char* iconWord(Icon icon) {
  switch (icon) {
    case Icon::Exclamation: return "exclamation";
    case Icon::Question: return "question";
    case Icon::Information: return "information";
    case Icon::Error: return "error";
  }
  return "exclamation";
}

bool onTerminal() { return platform::standardInputIsConsole(); }

}  // namespace

void CliOperator::print(const char* icon, std::string_view text) {
  std::string line = "[" + std::string(icon) + "] ";
  // A line break in a message (CR LF) continues on the next output line.
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    line += text[i];
  }
  std::cout << line << std::endl;
}

void CliOperator::message(std::string_view text, Icon icon) { print(iconWord(icon), text); }

bool CliOperator::ask(std::string_view text) {
  print("question", text);
  if (answerYes_) return true;
  if (!onTerminal()) return false;
  std::cout << "(y/n) " << std::flush;
  std::string answer;
  std::getline(std::cin, answer);
  return !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y');
}

void CliOperator::pause(std::string_view text) {
  print("information", text);
  if (!onTerminal()) return;
  std::cout << "(press Enter) " << std::flush;
  std::string ignored;
  std::getline(std::cin, ignored);
}

void CliOperator::caption(std::string_view text) { std::cerr << text << std::endl; }

Status CliOperator::showWorkbook(const std::string& path) {
  std::cout << "Verification sheet written to " << path << std::endl;
  return Status::OK();
}

}  // namespace quorvex
