// The operator of the bench programs: answers Yes, remembers the last message, writes the
// verification workbook where it is told and shows nothing.
#pragma once

#include <string>

#include "app/operator.h"

namespace quorvex {

class QuietOperator : public Operator {
 public:
  void message(std::string_view text, Icon) override { last = text; }
  bool ask(std::string_view) override { return true; }
  void pause(std::string_view) override {}
  void caption(std::string_view) override {}
  void pointer(Pointer) override {}
  void focus(int) override {}
  void endProgram() override {}
  std::string workbookPath() override { return workbook; }
  Status showWorkbook(const std::string&) override { return Status::OK(); }

  std::string last;
  std::string workbook;
};

}  // namespace quorvex
