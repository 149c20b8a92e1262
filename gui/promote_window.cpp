#include "gui/promote_window.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>

#include "gui/child_window.h"
#include "gui/procedure_run.h"
#include "gui/window_geometry.h"
#include "procedures/dispatch.h"

namespace quorvex::gui {

void BoxEdit::focusInEvent(QFocusEvent* event) {
  // The base class selects the text by itself only for some focus reasons, such as Tab, hence the
  // explicit selection afterwards.
  QLineEdit::focusInEvent(event);
  // Typing replaces what the box held, however the focus arrived.
  selectAll();
}

void BoxEdit::keyPressEvent(QKeyEvent* event) {
  const QString typed = event->text();
  QString upper = typed;
  // Character by character, so that a letter never becomes two ("ß" stays "ß").
  for (QChar& c : upper) c = c.toUpper();
  // Digits, and keys such as the arrows that carry no text, pass through as the original event.
  if (upper == typed) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  // An event's text cannot be changed, so a copy carries the new text: "a" goes on as "A" with the
  // same key, modifiers and native codes.
  QKeyEvent replaced(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                     event->nativeVirtualKey(), event->nativeModifiers(), upper, event->isAutoRepeat(),
                     event->count());
  QLineEdit::keyPressEvent(&replaced);
  // Qt looks at the original event to decide whether the parent gets the key too, so the copy's
  // answer is carried back.
  event->setAccepted(replaced.isAccepted());
}

namespace {

QLabel* label(QWidget* frame, const char* name, const char* caption, double left, double top) {
  auto* l = new QLabel(QString::fromUtf8(caption), frame);
  l->setObjectName(QString::fromUtf8(name));
  l->setFont(boldFont(l));
  // Sized after the bold font is set, because the size is measured with the current font.
  l->adjustSize();
  l->move(pixels(left), pixels(top));
  return l;
}

template <typename Button>
Button* button(QWidget* frame, const char* name, const char* caption, double left, double top, double width,
               double height) {
  auto* b = new Button(QString::fromUtf8(caption), frame);
  b->setObjectName(QString::fromUtf8(name));
  setTwipsGeometry(b, left, top, width, height);
  // The form's widths were made for its own font; a caption is never cut short.
  if (b->width() < b->sizeHint().width()) b->resize(b->sizeHint().width(), b->height());
  return b;
}

}  // namespace

PromoteWindow::PromoteWindow(QMdiArea* area, Connection& db, const std::string& univCode,
                             const UniversityRules& rules)
    : db_(db), univCode_(univCode), rules_(rules), operator_(this) {
  setObjectName(QStringLiteral("PROMOTE"));
  setWindowTitle(QStringLiteral("Promote Utility . . ."));
  build();
  addFixedChild(area, this);
  place(area);
  adapt();
}

void PromoteWindow::build() {
  auto* frame = new QFrame;
  frame->setObjectName(QStringLiteral("Frame1"));
  frame->setFrameShape(QFrame::Box);
  frame->setFixedSize(pixels(kWidthTwips), pixels(kHeightTwips));
  // Set before the children exist: they inherit this font, and button() measures captions as it
  // creates each one.
  QFont font = frame->font();
  font.setPointSizeF(9.75);
  frame->setFont(font);

  label(frame, "Label1_0", "Degree", 345, 495);
  label(frame, "Label1_1", "Semester", 330, 1050);
  label(frame, "Label1_2", "Reg. No. Range", 345, 1605);
  label(frame, "Label1_3", "-", 4485, 1635);
  prevDbLabel_ = label(frame, "Label2_0", "Prev. Database", 345, 2175);
  currDbLabel_ = label(frame, "Label2_1", "Curr. Database", 345, 2745);

  // Left, top, width and height in twips, in the order of text_: degree, semester, the two ends of
  // the register range, previous and current database.
  static constexpr double kBoxes[6][4] = {
      {2310, 405, 1290, 450},  {2310, 960, 1290, 450},  {2310, 1530, 1950, 450},
      {4785, 1545, 1950, 450}, {2310, 2085, 1950, 450}, {2310, 2655, 1950, 450},
  };
  for (int i = 0; i < 6; ++i) {
    text_[i] = new BoxEdit(frame);
    text_[i]->setObjectName(QStringLiteral("text%1").arg(i));
    text_[i]->setMaxLength(kBoxMaxLength[i]);
    setTwipsGeometry(text_[i], kBoxes[i][0], kBoxes[i][1], kBoxes[i][2], kBoxes[i][3]);
  }
  // Sharing a parent makes the two options exclusive, but neither starts checked, so both flags
  // can reach the procedure as false.
  opt_[0] = button<QRadioButton>(frame, "opt0", "Based on Prev. Exams", 2295, 3345, 2535, 330);
  opt_[1] = button<QRadioButton>(frame, "opt1", "Based on IA Marks Only", 2295, 3825, 2655, 360);
  command1_ = button<QPushButton>(frame, "Command1", "&Process", 5220, 3750, 1530, 480);
  command1_->setFont(boldFont(command1_));
  connect(command1_, &QPushButton::clicked, this, &PromoteWindow::Command1_Click);
  chk_[0] = button<QCheckBox>(frame, "chk0", "&Verification List", 5235, 3345, 1740, 330);
  chk_[1] = button<QCheckBox>(frame, "chk1", "Delete and Process", 4485, 315, 2175, 330);

  QWidget* const order[] = {text_[0], text_[1], text_[2],  text_[3], text_[4], text_[5],
                            opt_[0],  opt_[1],  command1_, chk_[0],  chk_[1]};
  for (size_t i = 1; i < std::size(order); ++i) QWidget::setTabOrder(order[i - 1], order[i]);

  setWidget(frame);
  text_[0]->setFocus();
}

void PromoteWindow::place(QMdiArea* area) {
  const QSize client = area->viewport()->size();
  const double left = promoteLeft(univCode_, twips(client.width()), kWidthTwips);
  const double top = childTop(twips(client.height()), kHeightTwips);
  // Its frame included, the window is kept within the area.
  const QSize frame = frameGeometry().size();
  move(pixels(withinArea(left, twips(client.width()), twips(frame.width()))),
       pixels(withinArea(top, twips(client.height()), twips(frame.height()))));
}

void PromoteWindow::adapt() {
  const PromoteLayout layout = promoteLayout(rules_);
  chk_[1]->setVisible(layout.deleteAndProcessShown);
  chk_[1]->setEnabled(layout.deleteAndProcessShown);
  chk_[0]->setVisible(layout.verificationShown);
  prevDbLabel_->setText(QString::fromStdString(layout.prevDbLabel));
  prevDbLabel_->adjustSize();
  currDbLabel_->setText(QString::fromStdString(layout.currDbLabel));
  currDbLabel_->adjustSize();
  text_[kPrevDb]->setText(QString::fromStdString(layout.prevDbText));
  text_[kCurrDb]->setText(QString::fromStdString(layout.currDbText));
  text_[kPrevDb]->setEnabled(layout.databaseBoxesEnabled);
  text_[kCurrDb]->setEnabled(layout.databaseBoxesEnabled);
}

PromoteControls PromoteWindow::controls() const {
  PromoteControls c;
  for (int i = 0; i < 6; ++i) c.text[i] = text_[i]->text().toStdString();
  c.basedOnPrevExams = opt_[0]->isChecked();
  c.iaMarksOnly = opt_[1]->isChecked();
  c.verificationList = chk_[0]->isChecked();
  c.deleteAndProcess = chk_[1]->isChecked();
  return c;
}

void PromoteWindow::Command1_Click() {
  const PromoteControls controls = this->controls();
  runProcedure(operator_, [&](Operator& op) {
    ProcedureContext context{db_, op, univCode_, rules_, controls, state_};
    process(context);
  });
}

}  // namespace quorvex::gui
