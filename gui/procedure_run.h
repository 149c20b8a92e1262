// A procedure's statements run off the windows' thread, so that the windows go on painting while the
// server works (minutes, on a whole examination). For the operator the program behaves as if the
// procedure ran on the windows' thread: the windows take no input and refuse to close until it ends,
// and its messages, questions, captions and pointer reach the operator in the procedure's order,
// every box modal and waited for.
#pragma once

#include <functional>
#include <mutex>
#include <string>

#include "app/operator.h"
#include "gui/gui_operator.h"

namespace quorvex::gui {

// The Operator a procedure talks to from its own thread. Each call is carried out by `onWindow` on
// the windows' thread while the procedure waits for it (a message box until it is answered). Two
// calls do not wait: a caption is shown as soon as the windows' thread gets to it (the import sets
// one per row, and only the latest matters), and the verification workbook is opened from the
// procedure's own thread, where waiting for the desktop's opener keeps the windows painting (on
// Windows the shell is asked from the windows' thread, and answers at once). The end of the program
// is held back until the procedure has returned.
class WindowThreadOperator : public Operator {
 public:
  explicit WindowThreadOperator(GuiOperator& onWindow) : onWindow_(onWindow) {}

  void message(std::string_view text, Icon icon) override;
  bool ask(std::string_view text) override;
  void pause(std::string_view text) override;
  void caption(std::string_view text) override;
  void pointer(Pointer pointer) override;
  void focus(int box) override;
  void endProgram() override;
  std::string workbookPath() override;
  Status showWorkbook(const std::string& path) override;

  bool endRequested() const { return endRequested_; }

 private:
  // Runs `call` on the windows' thread and returns when it has returned.
  void onWindowThread(const std::function<void()>& call);
  void showLatestCaption();

  GuiOperator& onWindow_;
  bool endRequested_ = false;

  std::mutex captionMutex_;
  std::string latestCaption_;   // guarded by captionMutex_
  bool captionPosted_ = false;  // guarded by captionMutex_
};

// Runs `procedure` on a thread of its own, talking to the operator through a WindowThreadOperator
// over `op`, and returns when it has ended; meanwhile the windows' thread goes on with its events
// but the program's windows take no input. When the procedure ended the program, it ends now.
// Nothing happens when a procedure is running already: they share the one connection.
void runProcedure(GuiOperator& op, const std::function<void(Operator&)>& procedure);

// True while runProcedure runs a procedure.
bool procedureRunning();

}  // namespace quorvex::gui
