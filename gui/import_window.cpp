/*
 * Builds a fixed-size MDI child with a path field, a browse button and an import button. The
 * constructor lays out the controls, adds the window to the area, then positions it. Browsing only
 * fills the field; importing takes whatever the field holds at the click, so a typed path works
 * too. The import runs on a worker thread, with its dialogs passed back through operator_.
 */
#include "gui/import_window.h"

#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>

#include "gui/child_window.h"
#include "gui/procedure_run.h"
#include "gui/window_geometry.h"
#include "import/import_run.h"

namespace quorvex::gui {

// Holds references to the connection and the university code, so both must outlive the window; the
// home folder is its own copy.
ImportWindow::ImportWindow(QMdiArea* area, Connection& db, const std::string& univCode, std::string home)
    : db_(db), univCode_(univCode), home_(std::move(home)), operator_(this) {
  setObjectName(QStringLiteral("ORVAIMP"));
  setWindowTitle(QStringLiteral("Import utility . . ."));
  build();
  addFixedChild(area, this);
  // Last, because place() measures the frame of the window as addFixedChild() left it.
  place(area);
}

void ImportWindow::build() {
  auto* content = new QWidget;
  // At 15 twips to the pixel, 7155 by 2205 twips gives 477 by 147 pixels.
  content->setFixedSize(pixels(kWidthTwips), pixels(kHeightTwips));
  QFont font = content->font();
  font.setPointSizeF(9.75);
  content->setFont(font);

  auto* frame = new QFrame(content);
  frame->setObjectName(QStringLiteral("Frame1_0"));
  frame->setFrameShape(QFrame::Box);
  setTwipsGeometry(frame, 30, 0, 7095, 2145);

  auto* label = new QLabel(QStringLiteral("Select File"), frame);
  label->setObjectName(QStringLiteral("Label1_6"));
  label->setFont(boldFont(label, 9.75));
  setTwipsGeometry(label, 360, 660, 1740, 450);

  text6_ = new QLineEdit(frame);
  text6_->setObjectName(QStringLiteral("text6"));
  setTwipsGeometry(text6_, 2310, 600, 4185, 450);

  auto* browse = new QPushButton(QStringLiteral(":"), frame);
  browse->setObjectName(QStringLiteral("Command2"));
  browse->setFont(boldFont(browse, 8.25));
  // Starts at 6495, where the path field ends (2310 + 4185), so the two touch.
  setTwipsGeometry(browse, 6495, 600, 240, 450);
  connect(browse, &QPushButton::clicked, this, &ImportWindow::Command2_Click);

  auto* import = new QPushButton(QStringLiteral("&Import"), frame);
  import->setObjectName(QStringLiteral("Command1"));
  import->setFont(boldFont(import, 9.75));
  setTwipsGeometry(import, 4950, 1170, 1530, 480);
  connect(import, &QPushButton::clicked, this, &ImportWindow::Command1_Click);

  setWidget(content);
  text6_->setFocus();
}

void ImportWindow::place(QMdiArea* area) {
  const QSize client = area->viewport()->size();
  const double left = importLeft(univCode_, twips(client.width()), kWidthTwips);
  const double top = childTop(twips(client.height()), kHeightTwips);
  // Its frame included, the window is kept within the area.
  const QSize frame = frameGeometry().size();
  move(pixels(withinArea(left, twips(client.width()), twips(frame.width()))),
       pixels(withinArea(top, twips(client.height()), twips(frame.height()))));
}

void ImportWindow::Command2_Click() {
  const QString name = FileDialog::getOpenFileName(
      this, text6_->text(), QStringLiteral("Spreadsheet workbooks (*.xlsx *.xls);;All files (*)"));
  // A cancelled dialog leaves the path as the operator had it.
  if (!name.isEmpty()) text6_->setText(QDir::toNativeSeparators(name));
}

void ImportWindow::Command1_Click() {
  // Widget text is read here, on the window's thread, before the worker starts. runProcedure
  // returns only after the procedure has finished, so capturing this local by reference holds; if
  // another procedure is running, it returns at once and nothing is imported.
  const ImportInput input{text6_->text().toStdString(), home_};
  runProcedure(operator_, [&](Operator& op) { runCollegeImport(db_, op, input); });
}

}  // namespace quorvex::gui
