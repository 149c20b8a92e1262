// The batch runner's operator: message boxes on standard output ("[exclamation] text"), captions on
// standard error as progress, questions answered by --yes, on a terminal, or No.
#pragma once

#include <cstdio>
#include <string>

#include "app/operator.h"

namespace quorvex {

class CliOperator : public Operator {
 public:
  CliOperator(bool answerYes, std::string workbookPath)
      : answerYes_(answerYes), workbookPath_(std::move(workbookPath)) {}

  void message(std::string_view text, Icon icon) override;
  bool ask(std::string_view text) override;
  void pause(std::string_view text) override;
  void caption(std::string_view text) override;
  void pointer(Pointer) override {}
  void focus(int) override {}
  void endProgram() override { ended_ = true; }
  std::string workbookPath() override { return workbookPath_; }
  Status showWorkbook(const std::string& path) override;

  bool ended() const { return ended_; }

 private:
  void print(const char* icon, std::string_view text);

  const bool answerYes_;
  const std::string workbookPath_;
  bool ended_ = false;
};

}  // namespace quorvex
