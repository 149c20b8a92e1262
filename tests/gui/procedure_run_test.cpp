// "&Process" while its statements run: the window goes on painting and running timers, takes no
// input and refuses to close, and the procedure's questions wait for their answers.
#include <sqlite3.h>

#include "db/sqlserver_functions.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include "promote/gui_operator.h"
#include "promote/procedure_run.h"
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

// A code-029 program whose run holds its first statement over the current examination's students:
// the table `student` of APR21 is a view that calls hold().
QString prepareHeldRun(GuiProgram& program) {
  for (const char* db : {"OCT20", "APR21"}) {
    quorvex::Status s = quorvex::sample::createExamDatabase(program.home().str(), db);
    if (!s.ok()) return QString::fromStdString(s.report());
  }
  sqlite3* db = nullptr;
  const std::string file = program.home().file("APR21.sqlite");
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) return QStringLiteral("cannot open APR21");
  // The sample's text columns are declared under the engine's collation.
  quorvex::registerSqlServerFunctions(db);
  char* error = nullptr;
  sqlite3_exec(db,
               "ALTER TABLE student RENAME TO held_student;"
               "CREATE VIEW student AS SELECT * FROM held_student WHERE hold();",
               nullptr, nullptr, &error);
  const QString failure = error ? QString::fromUtf8(error) : QString();
  sqlite3_free(error);
  sqlite3_close(db);
  return failure;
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

    // What the window does while the statement is held, seen from the window's own thread.
    QString caption;
    bool timerFired = false, repainted = false, typingIgnored = false, clickIgnored = false;
    bool mainCloseRefused = false, childCloseRefused = false, runningMeanwhile = false;
    int boxesMeanwhile = -1;
    held.onHeld([&] {
      runningMeanwhile = gui::procedureRunning();
      caption = p->windowTitle();
      PaintCounter counter(p->widget());
      QTimer::singleShot(0, [&] { timerFired = true; });
      p->widget()->update();
      repainted = QTest::qWaitFor([&] { return timerFired && counter.paints > 0; });

      degree->setFocus();
      QTest::keyClicks(degree, "X");
      typingIgnored = degree->text() == QStringLiteral("BSC");
      QTest::mouseClick(verification, Qt::LeftButton);
      clickIgnored = !verification->isChecked();
      click(p, "Command1");
      boxesMeanwhile = int(gui::MessageBox::shown().size());

      mainCloseRefused = !program.main().close() && program.main().isVisible();
      childCloseRefused = !p->close() && p->isVisible();
      held.release();
    });

    gui::MessageBox::setNextAnswer(QMessageBox::Yes);
    click(p, "Command1");

    QVERIFY(held.wasHeld());
    QVERIFY2(!held.heldOnWindowThread(), "the statement ran on the window's thread");
    QVERIFY(runningMeanwhile);
    QCOMPARE(caption, QStringLiteral("Step 1"));
    QVERIFY(repainted);
    QVERIFY(typingIgnored);
    QVERIFY(clickIgnored);
    QCOMPARE(boxesMeanwhile, 1);  // "Are you sure?" only: the second Process did not start a run
    QVERIFY(mainCloseRefused);
    QVERIFY(childCloseRefused);
    // The run went on to its end once released, and the window takes input again.
    QCOMPARE(shownBoxes(), (QStringList{"[question] Are you sure?", "[warning] No records found!!"}));
    QVERIFY(!gui::procedureRunning());
    // The run's last step put the focus on the Degree box, its text selected.
    QTest::keyClicks(degree, "X");
    QCOMPARE(degree->text(), QStringLiteral("X"));
    QVERIFY(program.main().close());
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
