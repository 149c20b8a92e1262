// PROMOTE: the form on which the operator names the degree, semester, register range and databases,
// and whose "&Process" runs the university code's marks procedure. The window only translates its
// controls into PromoteControls; adaptation and dispatch are the core's (procedures/dispatch.h), its
// placement the windows' (gui/window_geometry.h).
#pragma once

#include <array>
#include <string>

#include <QLineEdit>
#include <QMdiSubWindow>

#include "app/controls.h"
#include "app/university_rules.h"
#include "db/connection.h"
#include "gui/gui_operator.h"

class QCheckBox;
class QLabel;
class QMdiArea;
class QPushButton;
class QRadioButton;

namespace quorvex::gui {

// A text box of the promote window: the whole text is selected when it receives the focus, and
// typed letters arrive in upper case. Pasted text keeps its case.
class BoxEdit : public QLineEdit {
  Q_OBJECT
 public:
  using QLineEdit::QLineEdit;

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

class PromoteWindow : public QMdiSubWindow {
  Q_OBJECT
 public:
  static constexpr double kWidthTwips = 7155;
  static constexpr double kHeightTwips = 4560;

  // Form_Load: builds the window inside `area`, places it and adapts it to `univCode`, whose rules
  // start-up resolved. The window deletes itself when closed, taking its window-level variables
  // with it.
  PromoteWindow(QMdiArea* area, Connection& db, const std::string& univCode, const UniversityRules& rules);

  // The controls as the procedures read them.
  PromoteControls controls() const;
  const PromoteState& state() const { return state_; }
  const GuiOperator& guiOperator() const { return operator_; }

 public slots:
  void Command1_Click();

 private:
  void build();
  void place(QMdiArea* area);
  void adapt();

  // Constant after construction.
  Connection& db_;
  const std::string& univCode_;
  const UniversityRules& rules_;

  QWidget* frame_ = nullptr;
  std::array<BoxEdit*, 6> text_{};
  std::array<QCheckBox*, 2> chk_{};
  std::array<QRadioButton*, 2> opt_{};
  QLabel* prevDbLabel_ = nullptr;  // Label2(0)
  QLabel* currDbLabel_ = nullptr;  // Label2(1)
  QPushButton* command1_ = nullptr;

  // Window-level variables: empty on load, kept from one run to the next.
  PromoteState state_;
  GuiOperator operator_;
};

}  // namespace quorvex::gui
