// The window program's Operator: how each kind of message reaches the operator, the caption, the
// pointer, the focus and the verification workbook's file.
#include <filesystem>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "promote/gui_operator.h"
#include "tests/gui/gui_program.h"

using quorvex::Icon;
using quorvex::testing::control;
using quorvex::testing::GuiProgram;
namespace gui = quorvex::gui;

Q_DECLARE_METATYPE(quorvex::Icon)

class GuiOperatorTest : public quorvex::testing::GuiTestCase {
  Q_OBJECT

 private slots:
  void message_data() {
    QTest::addColumn<Icon>("icon");
    QTest::addColumn<int>("boxIcon");
    QTest::newRow("exclamation") << Icon::Exclamation << int(QMessageBox::Warning);
    QTest::newRow("question") << Icon::Question << int(QMessageBox::Question);
    QTest::newRow("information") << Icon::Information << int(QMessageBox::Information);
    QTest::newRow("error") << Icon::Error << int(QMessageBox::Critical);
  }
  void message() {
    QFETCH(Icon, icon);
    QFETCH(int, boxIcon);
    GuiProgram program("029");
    gui::GuiOperator op(program.promote());
    op.message("Updated!!\r\nTotal Records Created 3", icon);
    QCOMPARE(gui::MessageBox::shown().size(), 1);
    const gui::MessageBox::Shown box = gui::MessageBox::shown().front();
    QCOMPARE(int(box.icon), boxIcon);
    QCOMPARE(box.text, QStringLiteral("Updated!!\nTotal Records Created 3"));
    QVERIFY(box.title.isEmpty());
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  }

  void askAndPause() {
    GuiProgram program("029");
    gui::GuiOperator op(program.promote());
    gui::MessageBox::setNextAnswer(QMessageBox::No);
    QVERIFY(!op.ask("Are you sure?"));
    gui::MessageBox::setNextAnswer(QMessageBox::Yes);
    QVERIFY(op.ask("Are you sure?"));
    op.pause("Compute in Quorvex and Click OK to continue");
    const QList<gui::MessageBox::Shown>& shown = gui::MessageBox::shown();
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown[0].icon, QMessageBox::Question);
    QCOMPARE(shown[0].buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(shown[2].icon, QMessageBox::Information);
    QCOMPARE(shown[2].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(shown[2].text, QStringLiteral("Compute in Quorvex and Click OK to continue"));
  }

  void captionOfItsWindow() {
    GuiProgram program("005");
    gui::GuiOperator op(program.promote());
    op.caption("Step 2");
    QCOMPARE(program.promote()->windowTitle(), QStringLiteral("Step 2"));
    QCOMPARE(program.import()->windowTitle(), QStringLiteral("Import utility . . ."));
  }

  void pointer() {
    GuiProgram program("029");
    {
      gui::GuiOperator op(program.promote());
      op.pointer(quorvex::Pointer::Hourglass);
      op.pointer(quorvex::Pointer::Hourglass);
      QVERIFY(QApplication::overrideCursor());
      QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
      op.pointer(quorvex::Pointer::Default);
      QVERIFY(!QApplication::overrideCursor());
      op.pointer(quorvex::Pointer::Hourglass);
    }
    // A run that ends with the hourglass still set does not leave it behind.
    QVERIFY(!QApplication::overrideCursor());
  }

  void focusToABox() {
    GuiProgram program("029");
    gui::GuiOperator op(program.promote());
    control<QLineEdit>(program.promote(), "text3")->setText(QStringLiteral("00000009"));
    op.focus(3);
    QCOMPARE(QApplication::focusWidget(), control(program.promote(), "text3"));
    QCOMPARE(control<QLineEdit>(program.promote(), "text3")->selectedText(), QStringLiteral("00000009"));
  }

  void workbookPath() {
    GuiProgram program("029");
    gui::GuiOperator op(program.promote());
    const std::string first = op.workbookPath();
    const std::string second = op.workbookPath();
    QVERIFY(first.size() > 5 && first.ends_with(".xlsx"));
    QVERIFY(first != second);
    QVERIFY(std::filesystem::exists(first));
    std::filesystem::remove(first);
    std::filesystem::remove(second);
  }
};

QTEST_MAIN(GuiOperatorTest)
#include "operator_test.moc"
