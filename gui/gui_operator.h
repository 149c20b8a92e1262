// The windows' side of Operator: modal message boxes without a title, the caption of the window the
// procedure runs in, the hourglass pointer. Every dialog goes through MessageBox or FileDialog so that
// the window tests can answer them instead of an operator.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include <QList>
#include <QMessageBox>
#include <QString>

#include "app/operator.h"

class QWidget;

namespace quorvex::gui {

class MessageBox {
 public:
  // A modal box with no title of its own; returns the button pressed.
  static QMessageBox::StandardButton show(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                          QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                          QMessageBox::StandardButton defaultButton = QMessageBox::Ok);

  // Test hooks. Unattended, no box waits for an operator: each takes the next queued answer, or its
  // default button when none is queued. Every box shown is recorded either way.
  struct Shown {
    QMessageBox::Icon icon;
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;
  };
  static void setUnattended(bool unattended);
  static void setNextAnswer(QMessageBox::StandardButton answer);
  static const QList<Shown>& shown();
  static void reset();

 private:
  static inline bool unattended_ = false;
  static inline std::deque<QMessageBox::StandardButton> answers_;
  static inline QList<Shown> shown_;
};

class FileDialog {
 public:
  // The file-open dialog; an empty text when the operator cancels.
  static QString getOpenFileName(QWidget* parent, const QString& directory, const QString& filter);

  // Test hook: the next dialog is not shown and returns `name` (empty for a cancel). Unattended
  // without a queued name, a dialog is cancelled.
  static void setNextFileName(const QString& name);
  static void setUnattended(bool unattended);
  static void reset();
  // The filter the last dialog was opened with.
  static const QString& lastFilter();

 private:
  static inline bool unattended_ = false;
  static inline std::optional<QString> nextName_;
  static inline QString lastFilter_;
};

// The text of a message box: the procedures write line breaks as CR LF.
QString boxText(std::string_view text);

class GuiOperator : public Operator {
 public:
  // `window` is the child window whose caption the procedure sets and that holds the boxes
  // text0 .. text5 (the promote window) or text6 (the import window).
  explicit GuiOperator(QWidget* window) : window_(window) {}
  ~GuiOperator() override;

  void message(std::string_view text, Icon icon) override;
  bool ask(std::string_view text) override;
  void pause(std::string_view text) override;
  void caption(std::string_view text) override;
  void pointer(Pointer pointer) override;
  void focus(int box) override;
  void endProgram() override;
  // A new file in the folder "Verification sheets" of the operator's documents folder, where the
  // operator finds the workbook again (a file manager shows it, other programs may read it); empty
  // when none can be made.
  std::string workbookPath() override;
  // Opens the workbook with the desktop's opener and takes its verdict; a failure names the file
  // the workbook was written to. Runs on any thread: the opener is a program of its own.
  Status showWorkbook(const std::string& path) override;

  bool programEnded() const { return ended_; }
  QWidget* window() const { return window_; }

  // Test hook: the program that opens the verification workbook (given the workbook's path as its
  // one argument) instead of the desktop's opener; empty for the desktop's again.
  static void setWorkbookOpener(const std::string& program);

 private:
  static inline std::string workbookOpener_;

  QWidget* window_;
  bool hourglass_ = false;
  bool ended_ = false;
};

}  // namespace quorvex::gui
