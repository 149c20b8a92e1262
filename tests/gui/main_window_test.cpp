// MDIForm1: its look, and the child windows it opens on each activation.
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>

#include "gui/gui_operator.h"
#include "tests/gui/gui_program.h"

using quorvex::testing::control;
using quorvex::testing::GuiProgram;
using quorvex::testing::settle;
namespace gui = quorvex::gui;

namespace {

// The child windows in the order they were opened, by objectName, the active one marked with *.
QString openChildren(GuiProgram& program) {
  QStringList names;
  QMdiArea* area = program.main().mdiArea();
  for (QMdiSubWindow* w : area->subWindowList(QMdiArea::CreationOrder)) {
    if (w->isHidden()) continue;
    names << w->objectName() + (w == area->activeSubWindow() ? "*" : "");
  }
  return names.join(' ');
}

void close(QMdiSubWindow* window) {
  window->close();
  settle();
}

// The operator switches to another window of the program and back: the activation goes from one
// window of the program straight to the other.
bool switchAwayAndBack(QWidget* window) {
  QWidget other;
  other.show();
  if (!QTest::qWaitForWindowActive(&other)) return false;
  window->activateWindow();
  const bool active = QTest::qWaitForWindowActive(window);
  other.close();
  settle();
  return active;
}

// The operator switches to another application and back: no window of the program is active in
// between, and the platform reports the program inactive meanwhile (the offscreen platform has no
// other application, so the test says it as the desktop's platform does).
bool leaveForAnotherApplicationAndBack(QWidget* window) {
  {
    QWidget other;
    other.show();
    if (!QTest::qWaitForWindowActive(&other)) return false;
  }
  emit qApp->applicationStateChanged(Qt::ApplicationInactive);
  window->activateWindow();
  const bool active = QTest::qWaitForWindowActive(window);
  settle();
  return active;
}

}  // namespace

class MainWindowTest : public quorvex::testing::GuiTestCase {
  Q_OBJECT

 private slots:
  void look() {
    GuiProgram program("029");
    QVERIFY2(program.error().isEmpty(), qPrintable(program.error()));
    gui::MainWindow& main = program.main();
    QCOMPARE(main.objectName(), QStringLiteral("MDIForm1"));
    QCOMPARE(main.windowTitle(), QStringLiteral("MDIForm1"));
    QVERIFY(main.isMaximized());
    QCOMPARE(main.centralWidget(), main.mdiArea());
    QVERIFY(main.menuWidget() == nullptr);
    main.showNormal();
    QTRY_COMPARE(main.size(), QSize(540, 390));  // 8100 x 5850 twips
  }

  void childrenOnActivation_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("children");
    QTest::newRow("005 import window last and active") << "005"
                                                       << "PROMOTE ORVAIMP*";
    QTest::newRow("029 promote only") << "029"
                                      << "PROMOTE*";
    QTest::newRow("018 promote only") << "018"
                                      << "PROMOTE*";
    QTest::newRow("no control row") << ""
                                    << "PROMOTE*";
  }
  void childrenOnActivation() {
    QFETCH(QString, code);
    QFETCH(QString, children);
    GuiProgram program(code.toStdString());
    QVERIFY2(program.error().isEmpty(), qPrintable(program.error()));
    QCOMPARE(openChildren(program), children);
  }

  // The offscreen screen is 800 x 600, too small for the import window and the promote window
  // side by side as code 005's formulas place them; run again at QT_SCALE_FACTOR=2 (tests/gui).
  void childrenLieWithinTheArea_data() {
    QTest::addColumn<QString>("code");
    QTest::newRow("005 both windows") << "005";
    QTest::newRow("029 promote only") << "029";
  }
  void childrenLieWithinTheArea() {
    QFETCH(QString, code);
    GuiProgram program(code.toStdString());
    QVERIFY2(program.error().isEmpty(), qPrintable(program.error()));
    QMdiArea* area = program.main().mdiArea();
    const QRect visible = area->viewport()->rect();
    for (QMdiSubWindow* w : area->subWindowList()) {
      if (w->isHidden()) continue;
      // Within the area along each side; a window longer than the area begins at its edge.
      const QRect frame = w->frameGeometry();
      const QString where = QStringLiteral("%1 at %2,%3 %4x%5 in %6x%7")
                                .arg(w->objectName())
                                .arg(frame.x())
                                .arg(frame.y())
                                .arg(frame.width())
                                .arg(frame.height())
                                .arg(visible.width())
                                .arg(visible.height());
      QVERIFY2(frame.left() >= 0 && frame.top() >= 0, qPrintable(where));
      QVERIFY2(frame.right() <= visible.right() || frame.left() == 0, qPrintable(where));
      QVERIFY2(frame.bottom() <= visible.bottom() || frame.top() == 0, qPrintable(where));
    }
  }

  void openChildrenAreLeftAsTheyAre() {
    GuiProgram program("005");
    QLineEdit* degree = control<QLineEdit>(program.promote(), "text0");
    QLineEdit* path = control<QLineEdit>(program.import(), "text6");
    degree->setText(QStringLiteral("BSC"));
    path->setText(QStringLiteral("/tmp/marks.xlsx"));
    program.main().mdiArea()->setActiveSubWindow(program.promote());
    QVERIFY(switchAwayAndBack(&program.main()));
    QCOMPARE(control<QLineEdit>(program.promote(), "text0"), degree);
    QCOMPARE(degree->text(), QStringLiteral("BSC"));
    QCOMPARE(path->text(), QStringLiteral("/tmp/marks.xlsx"));
    QCOMPARE(openChildren(program), QStringLiteral("PROMOTE* ORVAIMP"));
  }

  void closedChildIsLoadedAfresh() {
    GuiProgram program("005");
    control<QLineEdit>(program.promote(), "text0")->setText(QStringLiteral("BSC"));
    control<QLineEdit>(program.import(), "text6")->setText(QStringLiteral("/tmp/marks.xlsx"));
    QPointer<QMdiSubWindow> oldPromote = program.promote();
    close(program.promote());
    QVERIFY(oldPromote.isNull());
    QCOMPARE(openChildren(program), QStringLiteral("ORVAIMP*"));

    QVERIFY(switchAwayAndBack(&program.main()));
    QVERIFY(program.promote());
    QCOMPARE(control<QLineEdit>(program.promote(), "text0")->text(), QString());
    QCOMPARE(program.promote()->state().prevDb, std::string());
    QCOMPARE(control<QLineEdit>(program.import(), "text6")->text(), QStringLiteral("/tmp/marks.xlsx"));
    // Reopened first, then the import window made active again.
    QCOMPARE(openChildren(program), QStringLiteral("ORVAIMP* PROMOTE"));

    close(program.import());
    QCOMPARE(openChildren(program), QStringLiteral("PROMOTE*"));
    QVERIFY(switchAwayAndBack(&program.main()));
    QCOMPARE(control<QLineEdit>(program.import(), "text6")->text(), QString());
    QCOMPARE(openChildren(program), QStringLiteral("PROMOTE ORVAIMP*"));
  }

  void returningFromAnotherApplicationIsNoActivation() {
    GuiProgram program("005");
    close(program.promote());
    QVERIFY(leaveForAnotherApplicationAndBack(&program.main()));
    QCOMPARE(openChildren(program), QStringLiteral("ORVAIMP*"));
    // Within the program, the next activation opens it again.
    QVERIFY(switchAwayAndBack(&program.main()));
    QCOMPARE(openChildren(program), QStringLiteral("ORVAIMP* PROMOTE"));
  }

  void returningFromAMessageBoxIsNoActivation() {
    GuiProgram program("005");
    close(program.import());
    QMessageBox box(QMessageBox::Warning, QString(), QStringLiteral("No records found!!"), QMessageBox::Ok,
                    &program.main());
    box.show();
    QVERIFY(QTest::qWaitForWindowActive(&box));
    box.close();
    program.main().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&program.main()));
    settle();
    QCOMPARE(openChildren(program), QStringLiteral("PROMOTE*"));
  }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
