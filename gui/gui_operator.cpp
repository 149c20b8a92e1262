/*
 * Carries a procedure's messages, questions, caption, pointer and focus to the child window it
 * runs in, and finds a file for the verification workbook and opens it. GuiOperator sends its
 * boxes through MessageBox::show, which records each one before choosing between a queued answer
 * and a real modal box. The queues, records and unattended flags are static, so they are shared by
 * the whole process and carry over from one test to the next until they are reset.
 */
#include "gui/gui_operator.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QStandardPaths>
#include <QWidget>

#include "app/platform.h"

namespace quorvex::gui {

QMessageBox::StandardButton MessageBox::show(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                             QMessageBox::StandardButtons buttons,
                                             QMessageBox::StandardButton defaultButton) {
  QMessageBox box(icon, QString(), text, buttons, parent);
  box.setDefaultButton(defaultButton);
  shown_.append({box.icon(), box.windowTitle(), box.text(), box.standardButtons()});
  // A queued answer is taken even when unattended mode is off, in the order queued; a real box
  // opens only when neither applies.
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
// The unattended flag is left as it was; only the queue and the record are emptied.
void MessageBox::reset() {
  answers_.clear();
  shown_.clear();
}

QString FileDialog::getOpenFileName(QWidget* parent, const QString& directory, const QString& filter) {
  lastFilter_ = filter;
  // The optional tells an empty queued name, which stands for a cancel, from no name at all. It is
  // cleared before returning, so it serves one dialog.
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
  // The length is passed because a string_view need not end in a NUL.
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

GuiOperator::~GuiOperator() {
  // The override cursor belongs to the whole application, so an operator destroyed while it shows
  // the hourglass must take it off, or it would stay.
  if (hourglass_) QApplication::restoreOverrideCursor();
}

void GuiOperator::message(std::string_view text, Icon icon) {
  MessageBox::show(window_, boxIcon(icon), boxText(text));
}

bool GuiOperator::ask(std::string_view text) {
  return MessageBox::show(window_, QMessageBox::Question, boxText(text), QMessageBox::Yes | QMessageBox::No,
                          QMessageBox::Yes) == QMessageBox::Yes;
}

void GuiOperator::pause(std::string_view text) {
  MessageBox::show(window_, QMessageBox::Information, boxText(text));
}

void GuiOperator::caption(std::string_view text) { window_->setWindowTitle(boxText(text)); }

void GuiOperator::pointer(Pointer pointer) {
  const bool hourglass = pointer == Pointer::Hourglass;
  // Qt stacks override cursors and each needs its own restore. Ignoring a repeated request keeps
  // at most one from this operator on the stack.
  if (hourglass == hourglass_) return;
  if (hourglass)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
  hourglass_ = hourglass;
}

void GuiOperator::focus(int box) {
  // Box 6 looks for the child named "text6"; a number without such a child changes nothing.
  if (QWidget* edit = window_->findChild<QWidget*>(QStringLiteral("text%1").arg(box)))
    edit->setFocus(Qt::OtherFocusReason);
}

void GuiOperator::endProgram() {
  ended_ = true;
  QApplication::closeAllWindows();
  // This only tells the event loop to leave, so control returns to the procedure, and
  // programEnded() tells its callers.
  QCoreApplication::exit(0);
}

void GuiOperator::setWorkbookOpener(const std::string& program) { workbookOpener_ = program; }

std::string GuiOperator::workbookPath() {
  QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (documents.isEmpty()) documents = QDir::homePath();
  const QDir folder(QDir(documents).filePath(QStringLiteral("Verification sheets")));
  if (!folder.mkpath(QStringLiteral("."))) return std::string();
  const QString stem = QStringLiteral("verification-") +
                       QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
  // A run within the same second as the last gets a name of its own; NewOnly never reuses one.
  for (int n = 1; n < 1000; ++n) {
    // The first try is the plain stem, the second ends in -2.xlsx and the last in -999.xlsx.
    const QString name = n == 1 ? stem + QStringLiteral(".xlsx") : stem + QStringLiteral("-%1.xlsx").arg(n);
    QFile file(folder.filePath(name));
    // Opening creates an empty file that reserves the name, and QFile closes it on return.
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
      return QDir::toNativeSeparators(file.fileName()).toStdString();
  }
  return std::string();
}

Status GuiOperator::showWorkbook(const std::string& path) {
  const Status opened =
      workbookOpener_.empty() ? platform::openWithDesktop(path) : platform::openWith(workbookOpener_, path);
  // On failure the number is kept and only the description grows.
  if (opened.ok()) return opened;
  return Status::Failure(opened.number(), "The verification sheet was written to " + path +
                                              ", but could not be shown: " + opened.description());
}

}  // namespace quorvex::gui
