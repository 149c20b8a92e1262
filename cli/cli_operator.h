// The batch runner's operator: message boxes on standard output ("[exclamation] text"), captions on
// standard error as progress (the import's rows as one progress line), questions answered by --yes,
// on a terminal, or No.
#pragma once

#include <cstdio>
#include <string>

#include "app/operator.h"
#include "cli/progress_line.h"

namespace quorvex {

struct CliOutput {
  bool quiet = false;                  // no captions, no progress line
  bool messagesAsSqlComments = false;  // --print-sql: standard output is a script, messages in it comments
};

class CliOperator : public Operator {
 public:
  CliOperator(bool answerYes, std::string workbookPath, CliOutput output = {});

  void message(std::string_view text, Icon icon) override;
  bool ask(std::string_view text) override;
  void pause(std::string_view text) override;
  void caption(std::string_view text) override;
  void importProgress(std::string_view rowCaption, size_t row, size_t rows) override;
  void pointer(Pointer) override {}
  void focus(int) override {}
  void endProgram() override { ended_ = true; }
  std::string workbookPath() override { return workbookPath_; }
  Status showWorkbook(const std::string& path) override;

  bool ended() const { return ended_; }
  // The text of the last message box, for the line a refusal or failure leaves on standard error.
  const std::string& lastMessage() const { return lastMessage_; }

 private:
  void print(const char* icon, std::string_view text);

  const bool answerYes_;
  const std::string workbookPath_;
  const CliOutput output_;
  ProgressLine progress_;
  bool ended_ = false;
  std::string lastMessage_;
};

}  // namespace quorvex
