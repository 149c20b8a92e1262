// ORVAIMP: the window of code 005 from which the operator loads a college marks workbook into
// TABUCOLLDATA. The reading, checking and writing are the core's (import/college_import.h).
#pragma once

#include <string>

#include <QMdiSubWindow>

#include "db/connection.h"
#include "gui/gui_operator.h"

class QLineEdit;
class QMdiArea;

namespace quorvex::gui {

class ImportWindow : public QMdiSubWindow {
  Q_OBJECT
 public:
  static constexpr double kWidthTwips = 7155;
  static constexpr double kHeightTwips = 2205;

  // Form_Load: builds the window inside `area` and places it. `home` is the program's folder, where
  // the import writes its error file. The window deletes itself when closed.
  ImportWindow(QMdiArea* area, Connection& db, const std::string& univCode, std::string home);

 public slots:
  void Command2_Click();  // ":" browse
  void Command1_Click();  // "&Import"

 private:
  void build();
  void place(QMdiArea* area);

  // Constant after construction.
  Connection& db_;
  const std::string& univCode_;
  const std::string home_;

  QLineEdit* text6_ = nullptr;
  GuiOperator operator_;
};

}  // namespace quorvex::gui
