/*
 * Turns the calls a procedure makes on its Operator into tagged lines in one list, so a test can
 * check wording and order together. Captions, the pointer and workbook paths are kept apart and
 * add no line there. Answers to questions come from a queue the test fills beforehand.
 */
#include "tests/support/test_operator.h"

namespace quorvex::testing {

const char* iconName(Icon icon) {
  switch (icon) {
    case Icon::Exclamation: return "exclamation";
    case Icon::Question: return "question";
    case Icon::Information: return "information";
    case Icon::Error: return "error";
  }
  return "?";
}

std::vector<std::string> TestOperator::messages() const {
  std::vector<std::string> out;
  for (const std::string& line : shown_) {
    // These tags must stay equal to what iconName returns. A message shown with Icon::Question is
    // left out, since its tag is the same as ask's.
    if (line.rfind("[exclamation] ", 0) == 0 || line.rfind("[information] ", 0) == 0 ||
        line.rfind("[error] ", 0) == 0)
      out.push_back(line);
  }
  return out;
}

void TestOperator::message(std::string_view text, Icon icon) {
  shown_.push_back(std::string("[") + iconName(icon) + "] " + std::string(text));
}

bool TestOperator::ask(std::string_view text) {
  shown_.push_back("[question] " + std::string(text));
  if (answers_.empty()) return true;
  bool yes = answers_.front();
  answers_.pop_front();
  return yes;
}

void TestOperator::pause(std::string_view text) { shown_.push_back("[pause] " + std::string(text)); }
void TestOperator::caption(std::string_view text) { captions_.emplace_back(text); }
void TestOperator::pointer(Pointer p) { pointer_ = p; }
void TestOperator::focus(int box) { shown_.push_back("[focus] " + std::to_string(box)); }
void TestOperator::endProgram() {
  ended_ = true;
  shown_.push_back("[end]");
}

Status TestOperator::showWorkbook(const std::string& path) {
  // A refused path is not recorded, so the list holds only successful showings.
  if (failShow_) return Status::Failure(53, "File not found: " + path);
  workbooks_.push_back(path);
  return Status::OK();
}

}  // namespace quorvex::testing
