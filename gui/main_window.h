// MDIForm1: the main window holding the promote window and, for code 005, the import window. Start-up
// (app/startup.h) has run before it is made; the first time it is activated, and whenever it is
// activated again from within the program, it opens the child windows that are not open. Coming
// back to it from another application, or from one of its own dialogs, opens nothing.
#pragma once

#include <string>

#include <QMainWindow>
#include <QPointer>

#include "app/startup.h"

class QMdiArea;

namespace quorvex::gui {

class ImportWindow;
class PromoteWindow;

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  static constexpr double kRestoredWidthTwips = 8100;
  static constexpr double kRestoredHeightTwips = 5850;

  // `session` (the connection and the university code) outlives the window; `home` is the
  // program's folder.
  MainWindow(Session& session, std::string home);

  // MDIForm_Activate: shows PROMOTE and, for code "005", ORVAIMP last, so that it is the active
  // child. A child that is open is left as it is; one the operator closed is loaded afresh.
  void MDIForm_Activate();

  QMdiArea* mdiArea() const { return area_; }
  PromoteWindow* promoteWindow() const;
  ImportWindow* importWindow() const;

 protected:
  bool event(QEvent* event) override;

 private:
  // Constant after construction.
  Session& session_;
  const std::string home_;
  QMdiArea* area_;

  QPointer<PromoteWindow> promote_;
  QPointer<ImportWindow> import_;
  bool activatedBefore_ = false;
  // The main window lost the activation to a dialog of its own (a message box, the file dialog);
  // getting it back is no activation of the main window.
  bool deactivatedByOwnDialog_ = false;
  // The program lost the focus to another application and no window of the program has had it
  // since: the next activation is the operator coming back, not an activation within the program.
  bool awayFromProgram_ = false;
};

}  // namespace quorvex::gui
