// An Operator for programs that run a procedure unattended (the benches, the fuzz targets): it
// answers Yes to every question and keeps the last message, so the summary or the failure can be
// printed or checked.
#pragma once

#include <string>
#include <string_view>

#include "app/operator.h"

namespace quorvex::testing {

class YesOperator : public Operator {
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
  std::string workbook;  // where a verification workbook is written; shown nowhere
};

}  // namespace quorvex::testing
