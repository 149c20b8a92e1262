// An Operator for tests: records everything the procedure shows, in order, as readable lines, and
// answers questions from a queue (Yes when the queue is empty).
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "app/operator.h"

namespace quorvex::testing {

class TestOperator : public Operator {
 public:
  // Lines such as "[exclamation] No records found!!", "[question] Are you sure?", "[pause] ...",
  // "[focus] 0", "[end]"; captions are kept apart in captions().
  const std::vector<std::string>& shown() const { return shown_; }
  const std::vector<std::string>& captions() const { return captions_; }
  std::string lastCaption() const { return captions_.empty() ? std::string() : captions_.back(); }
  // The messages only (message boxes, without questions, focus or pauses).
  std::vector<std::string> messages() const;
  bool ended() const { return ended_; }
  Pointer lastPointer() const { return pointer_; }

  void answerNext(bool yes) { answers_.push_back(yes); }
  void setWorkbookPath(std::string path) { workbookPath_ = std::move(path); }
  const std::vector<std::string>& shownWorkbooks() const { return workbooks_; }
  void failShowingWorkbooks(bool fail) { failShow_ = fail; }

  void message(std::string_view text, Icon icon) override;
  bool ask(std::string_view text) override;
  void pause(std::string_view text) override;
  void caption(std::string_view text) override;
  void pointer(Pointer p) override;
  void focus(int box) override;
  void endProgram() override;
  std::string workbookPath() override { return workbookPath_; }
  Status showWorkbook(const std::string& path) override;

 private:
  std::vector<std::string> shown_;
  std::vector<std::string> captions_;
  std::deque<bool> answers_;
  std::vector<std::string> workbooks_;
  std::string workbookPath_;
  Pointer pointer_ = Pointer::Default;
  bool ended_ = false;
  bool failShow_ = false;
};

const char* iconName(Icon icon);

}  // namespace quorvex::testing
