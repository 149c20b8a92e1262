// The window program as the tests run it: a fresh embedded EXAM database whose control table holds
// the university code, start-up through the program's own startUp, and MDIForm1 shown maximised and
// activated on the offscreen platform. Message boxes and file dialogs are answered by the tests.
#pragma once

#include <memory>
#include <string>

#include <QObject>
#include <QString>
#include <QWidget>

#include "app/startup.h"
#include "gui/import_window.h"
#include "gui/main_window.h"
#include "gui/promote_window.h"
#include "tests/support/temp_dir.h"

namespace quorvex::testing {

class GuiProgram {
 public:
  // An empty `univCode` leaves the control table without a row. With `sampleStudents`, the
  // databases are the sample examination (EXAM, PREV, CURR) with that many BSC students.
  explicit GuiProgram(const std::string& univCode, int sampleStudents = 0);
  ~GuiProgram();

  // Empty when start-up succeeded and the main window became active.
  const QString& error() const { return error_; }

  gui::MainWindow& main() { return *window_; }
  gui::PromoteWindow* promote() { return window_->promoteWindow(); }
  gui::ImportWindow* import() { return window_->importWindow(); }
  Connection& db() { return *session_.connection; }
  const TempDir& home() const { return dir_; }

  // Runs a statement on the program's connection; empty on success, else the failure report.
  QString exec(const std::string& sql);

 private:
  TempDir dir_;
  Session session_;
  std::unique_ptr<gui::MainWindow> window_;
  QString error_;
};

// A control of `window` by its objectName; null when there is none.
template <typename T = QWidget>
T* control(QWidget* window, const char* name) {
  return window ? window->findChild<T*>(QString::fromUtf8(name)) : nullptr;
}

// Base of the window tests: no message box or file dialog waits for an operator, and every queued
// answer is dropped after each test.
class GuiTestCase : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanup();
};

// A length in twips as the window lays it out, in pixels.
inline int px(double twips) { return qRound(twips / 15.0); }

// Clicks the button `name` of `window` (fails the test when there is none).
void click(QWidget* window, const char* name);
// Types `text` into `widget` key by key, as a keyboard sends it: unlike QTest::keyClicks, letters
// beyond ASCII too (each as its own key with its text).
void typeText(QWidget* widget, const QString& text);

// Writes `file`, a stand-in for the desktop's opener: a script that writes the one argument it is
// given into `given` and ends with `exitStatus`. False when it could not be written.
bool writeStandInOpener(const std::string& file, const std::string& given, int exitStatus);
// The text of a file; "(not written)" when there is none.
QString readFile(const std::string& file);

// Writes a college workbook at `path` with one row: BSC, semester A, register number 00000001,
// question paper QP1, marks 40 and 40. False when it could not be written.
bool writeOneRowCollegeWorkbook(const std::string& path);

// Lets closed windows finish deleting themselves.
void settle();

// The message boxes shown since the last reset, one line each: "[warning] text" (line breaks as |).
QStringList shownBoxes();

}  // namespace quorvex::testing
