// "&Process" while its statements run: the window goes on painting and running timers, takes no
// input and refuses to close, and the procedure's questions wait for their answers.
#include <sqlite3.h>

#include "db/sqlite/sqlserver_functions.h"

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include "gui/gui_operator.h"
#include "gui/procedure_run.h"
#include "sample/schema.h"
#include "tests/gui/gui_program.h"

using quorvex::testing::click;
using quorvex::testing::control;
using quorvex::testing::GuiProgram;
using quorvex::testing::shownBoxes;
namespace gui = quorvex::gui;

namespace {

// The engine function hold(): a statement that calls it stays open until the test releases it. It
// is registered on every SQLite connection the process opens, the program's own included. Called on
// the window's thread it holds nothing (nothing could release it), so that a procedure run there
// fails the test rather than hanging it.
class HeldStatement {
 public:
  HeldStatement() {
    current_ = this;
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&registerHold));
  }
  ~HeldStatement() {
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&registerHold));
    current_ = nullptr;
  }

  // `whileHeld` runs on the window's thread as soon as the statement is held.
  void onHeld(std::function<void()> whileHeld) { whileHeld_ = std::move(whileHeld); }
  void release() {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    wake_.notify_all();
  }
  bool wasHeld() const { return held_; }
  bool heldOnWindowThread() const { return onWindowThread_; }

 private:
  static int registerHold(sqlite3* db, const char**, const void*) {
    return sqlite3_create_function(db, "hold", 0, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                   nullptr, &hold, nullptr, nullptr);
  }
  static void hold(sqlite3_context* context, int, sqlite3_value**) {
    HeldStatement* self = current_;
    if (self != nullptr && !self->held_.exchange(true)) {
      self->onWindowThread_ = QThread::currentThread() == qApp->thread();
      if (!self->onWindowThread_) {
        QMetaObject::invokeMethod(qApp, self->whileHeld_, Qt::QueuedConnection);
        std::unique_lock<std::mutex> lock(self->mutex_);
        self->wake_.wait(lock, [self] { return self->released_; });
      }
    }
    sqlite3_result_int(context, 1);
  }

  static inline HeldStatement* current_ = nullptr;
  std::function<void()> whileHeld_;
  std::atomic<bool> held_ = false;
  bool onWindowThread_ = false;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool released_ = false;
};

// Makes every statement that reads `table` of database `db` in the program's folder wait in hold():
// the table becomes a view over its rows that calls it. Empty on success, else the failure.
QString holdReadsOf(GuiProgram& program, const std::string& db, const std::string& table) {
  sqlite3* handle = nullptr;
  const std::string file = program.home().file(db + ".sqlite");
  if (sqlite3_open_v2(file.c_str(), &handle, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close(handle);
    return QString::fromStdString("cannot open " + file);
  }
  // The sample's text columns are declared under the engine's collation.
  quorvex::registerSqlServerFunctions(handle);
  const std::string sql = "ALTER TABLE " + table + " RENAME TO held_" + table + "; CREATE VIEW " + table +
                          " AS SELECT * FROM held_" + table + " WHERE hold();";
  char* error = nullptr;
  sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, &error);
  const QString failure = error ? QString::fromUtf8(error) : QString();
  sqlite3_free(error);
  sqlite3_close(handle);
  return failure;
}

// A code-029 program whose run holds its first statement over the current examination's students.
QString prepareHeldRun(GuiProgram& program) {
  for (const char* db : {"OCT20", "APR21"}) {
    quorvex::Status s = quorvex::sample::createExamDatabase(program.home().str(), db);
    if (!s.ok()) return QString::fromStdString(s.report());
  }
  return holdReadsOf(program, "APR21", "student");
}

void typeBoxes(gui::PromoteWindow* p) {
  const char* texts[] = {"BSC", "B", "00000001", "00000009", "OCT20", "APR21"};
  for (int i = 0; i < 6; ++i)
    control<QLineEdit>(p, qPrintable(QStringLiteral("text%1").arg(i)))->setText(QString::fromUtf8(texts[i]));
}

// Counts the paint events of a widget.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// What the windows do while a statement of `child`'s run is held, seen from the windows' thread.
struct WhileHeld {
  bool running = false;
  QString caption;         // of the child window
  bool repainted = false;  // a timer fired and the child window painted
  bool typingIgnored = false;
  int boxesAfterSecondClick = -1;  // message boxes shown once its Command1 was clicked again
  bool mainCloseRefused = false;
  bool childCloseRefused = false;
};

WhileHeld observe(GuiProgram& program, QMdiSubWindow* child, QLineEdit* box) {
  WhileHeld seen;
  seen.running = gui::procedureRunning();
  seen.caption = child->windowTitle();
  PaintCounter counter(child->widget());
  bool timerFired = false;
  QTimer::singleShot(0, [&] { timerFired = true; });
  child->widget()->update();
  seen.repainted = QTest::qWaitFor([&] { return timerFired && counter.paints > 0; });

  const QString before = box->text();
  box->setFocus();
  QTest::keyClicks(box, "X");
  seen.typingIgnored = box->text() == before;
  click(child, "Command1");
  seen.boxesAfterSecondClick = int(gui::MessageBox::shown().size());

  seen.mainCloseRefused = !program.main().close() && program.main().isVisible();
  seen.childCloseRefused = !child->close() && child->isVisible();
  return seen;
}

// What every held run must show: the statement was held off the windows' thread, and meanwhile
// the window was alive, took no input and could not be closed. `boxes` is the number of message
// boxes the run had shown when the statement was held.
void verifyHeldRun(const HeldStatement& held, const WhileHeld& seen, int boxes) {
  QVERIFY(held.wasHeld());
  QVERIFY2(!held.heldOnWindowThread(), "the statement ran on the window's thread");
  QVERIFY(seen.running);
  QVERIFY(seen.repainted);
  QVERIFY(seen.typingIgnored);
  QCOMPARE(seen.boxesAfterSecondClick, boxes);
  QVERIFY(seen.mainCloseRefused);
  QVERIFY(seen.childCloseRefused);
}

}  // namespace

class ProcedureRunTest : public quorvex::testing::GuiTestCase {
  Q_OBJECT

 private slots:
  void windowLivesWhileAStatementIsHeld() {
    HeldStatement held;
    GuiProgram program("029");
    QVERIFY2(program.error().isEmpty(), qPrintable(program.error()));
    const QString prepared = prepareHeldRun(program);
    QVERIFY2(prepared.isEmpty(), qPrintable(prepared));
    gui::PromoteWindow* p = program.promote();
    typeBoxes(p);
    QLineEdit* degree = control<QLineEdit>(p, "text0");
    QCheckBox* verification = control<QCheckBox>(p, "chk0");

    WhileHeld seen;
    bool checkBoxIgnored = false;
    held.onHeld([&] {
      seen = observe(program, p, degree);
      QTest::mouseClick(verification, Qt::LeftButton);
      checkBoxIgnored = !verification->isChecked();
      held.release();
    });
    gui::MessageBox::setNextAnswer(QMessageBox::Yes);
    click(p, "Command1");

    // "Are you sure?" had been shown: the second click started no second run.
    verifyHeldRun(held, seen, 1);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(seen.caption, QStringLiteral("Step 1"));
    QVERIFY(checkBoxIgnored);
    // The run went on to its end once released, and the window takes input again.
    QCOMPARE(shownBoxes(), (QStringList{"[question] Are you sure?", "[warning] No records found!!"}));
    QVERIFY(!gui::procedureRunning());
    // The run's last step put the focus on the Degree box, its text selected.
    QTest::keyClicks(degree, "X");
    QCOMPARE(degree->text(), QStringLiteral("X"));
    QVERIFY(program.main().close());
  }

  // The import runs off the window's thread the same way: held in its first row's degree lookup.
  void importWindowLivesWhileAStatementIsHeld() {
    HeldStatement held;
    GuiProgram program("005");
    QVERIFY2(program.error().isEmpty(), qPrintable(program.error()));
    const QString prepared = holdReadsOf(program, "EXAM", "degree");
    QVERIFY2(prepared.isEmpty(), qPrintable(prepared));
    std::filesystem::create_directory(program.home().path() / "CSV");
    const std::string workbook = program.home().file("college.xlsx");
    QVERIFY(quorvex::testing::writeOneRowCollegeWorkbook(workbook));
    gui::ImportWindow* import = program.import();
    QLineEdit* path = control<QLineEdit>(import, "text6");
    path->setText(QString::fromStdString(workbook));

    WhileHeld seen;
    held.onHeld([&] {
      seen = observe(program, import, path);
      held.release();
    });
    gui::MessageBox::setNextAnswer(QMessageBox::Yes);
    click(import, "Command1");

    verifyHeldRun(held, seen, 1);  // the import's question only
    if (QTest::currentTestFailed()) return;
    const QStringList shown = shownBoxes();
    QCOMPARE(shown.size(), 2);
    QVERIFY2(shown[1].startsWith("[information] Importing Completed!!"), qPrintable(shown[1]));
  }

  // A question waits, modal, for the operator's answer, and the statements after it wait too.
  void questionWaitsForItsAnswer() {
    GuiProgram program("029");
    QVERIFY2(program.error().isEmpty(), qPrintable(program.error()));
    const QString prepared = prepareHeldRun(program);
    QVERIFY2(prepared.isEmpty(), qPrintable(prepared));
    HeldStatement held;
    held.onHeld([&] { held.release(); });
    gui::PromoteWindow* p = program.promote();
    typeBoxes(p);

    gui::MessageBox::setUnattended(false);
    bool modal = false, waitedForAnswer = false;
    QString question;
    QTimer answer;
    connect(&answer, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      answer.stop();
      modal = box->windowModality() == Qt::ApplicationModal;
      question = box->text();
      waitedForAnswer = !held.wasHeld();
      box->button(QMessageBox::No)->click();
    });
    answer.start(10);
    click(p, "Command1");
    gui::MessageBox::setUnattended(true);

    QCOMPARE(question, QStringLiteral("Are you sure?"));
    QVERIFY(modal);
    QVERIFY(waitedForAnswer);
    // Answered No: nothing after the question ran.
    QVERIFY(!held.wasHeld());
    QCOMPARE(p->windowTitle(), QStringLiteral("Promote Utility . . ."));
  }
};

QTEST_MAIN(ProcedureRunTest)
#include "procedure_run_test.moc"
