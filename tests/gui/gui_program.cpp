#include "tests/gui/gui_program.h"

#include <xlsxwriter.h>

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include "db/file_path.h"
#include "gui/gui_operator.h"
#include "sample/generator.h"
#include "sample/schema.h"

namespace quorvex::testing {

namespace {

QString fromStatus(const Status& s) { return QString::fromStdString(s.report()); }

}  // namespace

GuiProgram::GuiProgram(const std::string& univCode, int sampleStudents) {
  sample::SampleSummary summary;
  sample::SampleOptions options;
  options.folder = dir_.str();
  options.univCode = univCode;
  options.students = sampleStudents;
  Status s = sampleStudents > 0 ? sample::generateSample(options, &summary)
                                : sample::createExamDatabase(dir_.str(), "EXAM");
  if (!s.ok()) {
    error_ = fromStatus(s);
    return;
  }
  if (!univCode.empty() && sampleStudents == 0) {
    std::unique_ptr<Connection> setup;
    s = openEmbedded(dir_.str(), &setup);
    if (s.ok()) s = setup->setDefaultDatabase("EXAM");
    if (s.ok()) {
      Sql q = setup->sql();
      s = setup->execute(
          q.statement("INSERT INTO " + q.table("control") + " (funivcode) VALUES (?)", {Value(univCode)}));
    }
    if (!s.ok()) {
      error_ = fromStatus(s);
      return;
    }
  }
  s = startUp(StartOptions{dir_.str(), dir_.str()}, &session_);
  if (!s.ok()) {
    error_ = fromStatus(s);
    return;
  }
  window_ = std::make_unique<gui::MainWindow>(session_, dir_.str());
  window_->showMaximized();
  if (!QTest::qWaitForWindowActive(window_.get())) error_ = QStringLiteral("MDIForm1 did not become active");
  settle();
}

GuiProgram::~GuiProgram() {
  // The window goes first and its deferred deletions run here, while session_ and dir_ still
  // exist.
  window_.reset();
  settle();
}

QString GuiProgram::exec(const std::string& sql) {
  Status s = db().execute(db().sql().statement(sql));
  return s.ok() ? QString() : fromStatus(s);
}

void GuiTestCase::initTestCase() {
  gui::MessageBox::setUnattended(true);
  gui::FileDialog::setUnattended(true);
  // The operator's folders are the test's own: verification workbooks go to its documents folder.
  static TempDir operatorHome;
  qputenv("HOME", QByteArray::fromStdString(operatorHome.str()));
  // Qt looks up the documents folder through user-dirs.dirs in this folder, so the account's own
  // settings must not be found.
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(operatorHome.file(".config")));
  qunsetenv("XDG_DOCUMENTS_DIR");
  // No desktop application is started: an opener that shows nothing and reports success.
  gui::GuiOperator::setWorkbookOpener("true");
}

void GuiTestCase::cleanup() {
  gui::MessageBox::reset();
  gui::FileDialog::reset();
  // A test may have set its own opener; the next one starts with the harmless one again.
  gui::GuiOperator::setWorkbookOpener("true");
}

void click(QWidget* window, const char* name) {
  QPushButton* button = control<QPushButton>(window, name);
  // On failure this returns from click only; the calling test function runs on.
  QVERIFY2(button, name);
  QTest::mouseClick(button, Qt::LeftButton);
}

void typeText(QWidget* widget, const QString& text) {
  for (QChar c : text) {
    // Qt's key codes for Latin-1 letters are those of the capitals: 'a' (0x61) gives 0x41,
    // Qt::Key_A. Other characters travel only as the event's text.
    const Qt::Key key = c.unicode() <= 0xff ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown;
    QTest::sendKeyEvent(QTest::Click, widget, key, QString(c), Qt::NoModifier);
  }
}

bool writeStandInOpener(const std::string& file, const std::string& given, int exitStatus) {
  QFile script(QString::fromStdString(file));
  if (!script.open(QIODevice::WriteOnly)) return false;
  script.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\nexit %2\n")
                   .arg(QString::fromStdString(given))
                   .arg(exitStatus)
                   .toUtf8());
  script.close();
  return script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
}

QString readFile(const std::string& file) {
  QFile f(QString::fromStdString(file));
  if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("(not written)");
  return QString::fromUtf8(f.readAll());
}

bool writeOneRowCollegeWorkbook(const std::string& path) {
  // libxlsxwriter opens the file by a narrow name, which Windows reads in the ANSI code page.
  lxw_workbook* book = workbook_new(narrowFileName(path).c_str());
  if (book == nullptr) return false;
  lxw_worksheet* sheet = workbook_add_worksheet(book, "Sheet1");
  const char* titles[] = {"Degree", "Semester", "AnswerBook", "Reg.No", "QPCode", "Marks1", "Marks2"};
  for (int c = 0; c < 7; ++c) worksheet_write_string(sheet, 0, c, titles[c], nullptr);
  const char* row[] = {"BSC", "A", "1", "00000001", "QP1"};
  for (int c = 0; c < 5; ++c) worksheet_write_string(sheet, 1, c, row[c], nullptr);
  worksheet_write_number(sheet, 1, 5, 40, nullptr);
  worksheet_write_number(sheet, 1, 6, 40, nullptr);
  return workbook_close(book) == LXW_NO_ERROR;
}

void settle() {
  // processEvents alone does not carry out deleteLater requests, so they are sent explicitly.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

QStringList shownBoxes() {
  QStringList lines;
  for (const gui::MessageBox::Shown& box : gui::MessageBox::shown()) {
    QString icon;
    switch (box.icon) {
      case QMessageBox::Warning: icon = "warning"; break;
      case QMessageBox::Question: icon = "question"; break;
      case QMessageBox::Information: icon = "information"; break;
      case QMessageBox::Critical: icon = "critical"; break;
      default: icon = "none"; break;
    }
    // A copy, because replace changes the string in place: a warning "a\nb" becomes "[warning]
    // a|b".
    QString text = box.text;
    lines << QStringLiteral("[%1] %2").arg(icon, text.replace('\n', '|'));
  }
  return lines;
}

}  // namespace quorvex::testing
