/*
 * Carries out the procedures' requests to the operator with Qt windows. Messages, questions and
 * pauses all pass through MessageBox::show, which records each box and can answer from a queue
 * instead of waiting for a person; the file dialog can be given its answer in the same way. The
 * queue, the record and the unattended flags outlast a single call, so they carry over until
 * changed or reset.
 */
#include "promote/gui_operator.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>
#include <QWidget>

#include "app/platform.h"

namespace quorvex::gui {

QMessageBox::StandardButton MessageBox::show(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                             QMessageBox::StandardButtons buttons,
                                             QMessageBox::StandardButton defaultButton) {
  QMessageBox box(icon, QString(), text, buttons, parent);
  box.setDefaultButton(defaultButton);
  shown_.append({box.icon(), box.windowTitle(), box.text(), box.standardButtons()});
  // Queued answers are used first, in the order they were set, even in an attended run. With the
  // queue empty, an unattended run takes the default button and an attended one opens the box.
  if (unattended_ || !answers_.empty()) {
    if (answers_.empty()) return defaultButton;
    QMessageBox::StandardButton answer = answers_.front();
    answers_.pop_front();
    return answer;
  }
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

void MessageBox::setUnattended(bool unattended) { unattended_ = unattended; }
void MessageBox::setNextAnswer(QMessageBox::StandardButton answer) { answers_.push_back(answer); }
const QList<MessageBox::Shown>& MessageBox::shown() { return shown_; }
// The unattended flag keeps its setting.
void MessageBox::reset() {
  answers_.clear();
  shown_.clear();
}

QString FileDialog::getOpenFileName(QWidget* parent, const QString& directory, const QString& filter) {
  lastFilter_ = filter;
  // A preset name serves one call only and takes precedence over the unattended case, whose empty
  // string is also what Qt returns for a cancelled dialog.
  if (nextName_) {
    QString name = *nextName_;
    nextName_.reset();
    return name;
  }
  if (unattended_) return QString();
  return QFileDialog::getOpenFileName(parent, QString(), directory, filter);
}

void FileDialog::setNextFileName(const QString& name) { nextName_ = name; }
void FileDialog::setUnattended(bool unattended) { unattended_ = unattended; }
void FileDialog::reset() {
  nextName_.reset();
  lastFilter_.clear();
}
const QString& FileDialog::lastFilter() { return lastFilter_; }

QString boxText(std::string_view text) {
  QString q = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  q.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  return q;
}

namespace {

QMessageBox::Icon boxIcon(Icon icon) {
  switch (icon) {
    case Icon::Exclamation: return QMessageBox::Warning;
    case Icon::Question: return QMessageBox::Question;
    case Icon::Information: return QMessageBox::Information;
    case Icon::Error: return QMessageBox::Critical;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

// The override cursor belongs to the whole application, so it would outlive this object if left
// set.
GuiOperator::~GuiOperator() {
  if (hourglass_) QApplication::restoreOverrideCursor();
}

void GuiOperator::message(std::string_view text, Icon icon) {
  MessageBox::show(window_, boxIcon(icon), boxText(text));
}

// Yes is the default button, so an unattended run without a queued answer agrees to the question.
bool GuiOperator::ask(std::string_view text) {
  return MessageBox::show(window_, QMessageBox::Question, boxText(text), QMessageBox::Yes | QMessageBox::No,
                          QMessageBox::Yes) == QMessageBox::Yes;
}

void GuiOperator::pause(std::string_view text) {
  MessageBox::show(window_, QMessageBox::Information, boxText(text));
}

// User input is held back while the caption is painted, so a click or key cannot start another
// action in the middle of the current one.
void GuiOperator::caption(std::string_view text) {
  window_->setWindowTitle(boxText(text));
  // The statements that follow block the one thread; paint the new caption before they start.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void GuiOperator::pointer(Pointer pointer) {
  const bool hourglass = pointer == Pointer::Hourglass;
  // Qt stacks override cursors: two pushes and one restore would leave the wait cursor showing, so
  // only a change of state reaches it.
  if (hourglass == hourglass_) return;
  if (hourglass)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
  hourglass_ = hourglass;
}

void GuiOperator::focus(int box) {
  if (QWidget* edit = window_->findChild<QWidget*>(QStringLiteral("text%1").arg(box)))
    edit->setFocus(Qt::OtherFocusReason);
}

// The exit call only asks the event loop to stop, so control returns to the caller, which must
// still unwind with its own result.
void GuiOperator::endProgram() {
  ended_ = true;
  QApplication::closeAllWindows();
  QCoreApplication::exit(0);
}

// An empty path tells the caller that no temporary file could be made.
std::string GuiOperator::workbookPath() {
  std::string path;
  if (!platform::temporaryFile(".xlsx", &path).ok()) return std::string();
  return path;
}

Status GuiOperator::showWorkbook(const std::string& path) {
  if (QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)))) return Status::OK();
  return Status::Failure(errnum::kFileNotFound, "The verification sheet could not be opened: " + path);
}

}  // namespace quorvex::gui
