/*
 * Carries the core's message boxes, questions and progress to a console. Messages, questions and
 * pauses share one printing routine, which ends an open progress line and then writes to standard
 * output, while captions and import progress go to standard error unless quiet is set. A question
 * is answered by the yes setting first, then by a terminal on standard input, and is No without
 * one. The text of a message is also kept, so that the caller can repeat it after the run.
 */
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
  // Reached only by a value outside the enum's four.
  return "exclamation";
}

bool onTerminal() { return platform::standardInputIsConsole(); }

}  // namespace

CliOperator::CliOperator(bool answerYes, std::string workbookPath, CliOutput output)
    : answerYes_(answerYes),
      workbookPath_(std::move(workbookPath)),
      output_(output),
      progress_(stderr, platform::standardErrorIsConsole()) {}

void CliOperator::print(const char* icon, std::string_view text) {
  // The rewritten progress line has no line end yet, and on a shared terminal this text would run
  // on from it.
  progress_.end();
  // Among --print-sql's statements a message is a comment, so that the output stays a script.
  const std::string lineStart = output_.messagesAsSqlComments ? "-- " : "";
  std::string line = lineStart + "[" + std::string(icon) + "] ";
  // A line break in a message (CR LF) continues on the next output line.
  for (size_t i = 0; i < text.size(); ++i) {
    // Only a CR directly before LF is dropped. "A\r\nB" in a script becomes two lines, each with
    // its own "-- ".
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    line += text[i];
    if (text[i] == '\n') line += lineStart;
  }
  std::cout << line << std::endl;
}

void CliOperator::message(std::string_view text, Icon icon) {
  // Questions and pauses are not kept, so lastMessage() never returns one.
  lastMessage_ = std::string(text);
  print(iconWord(icon), text);
}

bool CliOperator::ask(std::string_view text) {
  print("question", text);
  if (answerYes_) return true;
  if (!onTerminal()) {
    std::cerr << "promote-run: no terminal to answer on: the answer is No (--yes answers Yes)" << std::endl;
    return false;
  }
  std::cout << "(y/n) " << std::flush;
  std::string answer;
  std::getline(std::cin, answer);
  // Only the first character counts: "yes" is Yes, while an empty line or the end of input is No.
  return !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y');
}

void CliOperator::pause(std::string_view text) {
  print("information", text);
  if (!onTerminal()) {
    std::cerr << "promote-run: no terminal to wait on: carrying on without the pause" << std::endl;
    return;
  }
  std::cout << "(press Enter) " << std::flush;
  std::string ignored;
  std::getline(std::cin, ignored);
}

void CliOperator::caption(std::string_view text) {
  if (output_.quiet) return;
  progress_.end();
  std::cerr << text << std::endl;
}

void CliOperator::importProgress(std::string_view, size_t row, size_t rows) {
  if (output_.quiet) return;
  progress_.update(row, rows, ProgressLine::Clock::now());
}

Status CliOperator::showWorkbook(const std::string& path) {
  std::cout << (output_.messagesAsSqlComments ? "-- " : "") << "Verification sheet written to " << path
            << std::endl;
  return Status::OK();
}

}  // namespace quorvex
