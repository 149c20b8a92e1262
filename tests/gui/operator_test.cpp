// The window program's Operator: how each kind of message reaches the operator, the caption, the
// pointer, the focus and the verification workbook's file.
#include <filesystem>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>

#include "gui/gui_operator.h"
#include "tests/gui/gui_program.h"

using quorvex::Icon;
using quorvex::testing::control;
using quorvex::testing::GuiProgram;
using quorvex::testing::readFile;
using quorvex::testing::writeStandInOpener;
namespace gui = quorvex::gui;

// QTest can carry a value in a data column only if its type is known to Qt's meta-type system;
// without this declaration neither addColumn<Icon>() nor QFETCH(Icon, ...) would compile.
Q_DECLARE_METATYPE(quorvex::Icon)

class GuiOperatorTest : public quorvex::testing::GuiTestCase {
  Q_OBJECT

 private slots:
  // The expected icon travels as an int, and message() casts the icon of the box to int as well,
  // so both sides of the comparison have the same type.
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
    // The text goes in with CR LF and must arrive with LF alone: "Updated!!\r\nTotal Records
    // Created 3" becomes two lines with no carriage return left at the end of the first.
    op.message("Updated!!\r\nTotal Records Created 3", icon);
    QCOMPARE(gui::MessageBox::shown().size(), 1);
    // A failed QCOMPARE returns from the test function, so the size check above keeps front() from
    // being called on an empty list.
    const gui::MessageBox::Shown box = gui::MessageBox::shown().front();
    QCOMPARE(int(box.icon), boxIcon);
    QCOMPARE(box.text, QStringLiteral("Updated!!\nTotal Records Created 3"));
    QVERIFY(box.title.isEmpty());
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  }

  void askAndPause() {
    GuiProgram program("029");
    gui::GuiOperator op(program.promote());
    // Each answer has to be set before its ask(), which returns only once it has one: No must come
    // back as false, Yes as true.
    gui::MessageBox::setNextAnswer(QMessageBox::No);
    QVERIFY(!op.ask("Are you sure?"));
    gui::MessageBox::setNextAnswer(QMessageBox::Yes);
    QVERIFY(op.ask("Are you sure?"));
    op.pause("Compute in Quorvex and Click OK to continue");
    // The boxes are recorded in the order they were shown, so index 0 is the first question and
    // index 2 the pause, which offers OK alone.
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
    // Under code 005 the import window is there beside the promote window, so a caption set on the
    // wrong window would show.
    op.caption("Step 2");
    QCOMPARE(program.promote()->windowTitle(), QStringLiteral("Step 2"));
    QCOMPARE(program.import()->windowTitle(), QStringLiteral("Import utility . . ."));
  }

  void pointer() {
    GuiProgram program("029");
    {
      gui::GuiOperator op(program.promote());
      // Qt keeps override cursors on a stack. If each Hourglass pushed one, two calls followed by
      // a single Default would leave a wait cursor behind; the test requires that one Default
      // clears it.
      op.pointer(quorvex::Pointer::Hourglass);
      op.pointer(quorvex::Pointer::Hourglass);
      QVERIFY(QApplication::overrideCursor());
      QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
      op.pointer(quorvex::Pointer::Default);
      QVERIFY(!QApplication::overrideCursor());
      // Set again just before the block ends, so that only the operator's destructor is left to
      // remove it.
      op.pointer(quorvex::Pointer::Hourglass);
    }
    // A run that ends with the hourglass still set does not leave it behind.
    QVERIFY(!QApplication::overrideCursor());
  }

  void focusToABox() {
    GuiProgram program("029");
    gui::GuiOperator op(program.promote());
    control<QLineEdit>(program.promote(), "text3")->setText(QStringLiteral("00000009"));
    // The number is the index in the box's name, so 3 is "text3". The focus must also select the
    // text already there.
    op.focus(3);
    QCOMPARE(QApplication::focusWidget(), control(program.promote(), "text3"));
    QCOMPARE(control<QLineEdit>(program.promote(), "text3")->selectedText(), QStringLiteral("00000009"));
  }

  // The workbook goes where the operator can find it again and others can read it: the documents
  // folder, never a hidden one.
  void workbookPath() {
    GuiProgram program("029");
    gui::GuiOperator op(program.promote());
    // Two calls in a row must not give the same file, or a second sheet would overwrite the first.
    // The file exists as soon as the path is returned, as the loop below checks.
    const std::string first = op.workbookPath();
    const std::string second = op.workbookPath();
    QVERIFY(first != second);
    const std::filesystem::path folder =
        std::filesystem::path(QDir::homePath().toStdString()) / "Documents" / "Verification sheets";
    for (const std::string& path : {first, second}) {
      QCOMPARE(QString::fromStdString(std::filesystem::path(path).parent_path().string()),
               QDir::toNativeSeparators(QString::fromStdString(folder.string())));
      QVERIFY(path.ends_with(".xlsx"));
      QVERIFY(std::filesystem::exists(path));
      // Masking with others_read leaves either that one bit or none, so the other permission bits
      // do not affect the result.
      QVERIFY((std::filesystem::status(path).permissions() & std::filesystem::perms::others_read) !=
              std::filesystem::perms::none);
    }
  }

  // The desktop's opener is stood in for by a script that keeps the path it was given and ends with
  // the status of the case.
  void showWorkbook_data() {
    // Status 4 from the script must come back as error number 4. With "missing" no script is
    // written, so exitStatus plays no part and the expected number is 429.
    QTest::addColumn<QString>("opener");  // "missing": a program that does not exist
    QTest::addColumn<int>("exitStatus");
    QTest::addColumn<int>("number");  // 0: the sheet is shown
    QTest::addColumn<QString>("reason");
    QTest::newRow("shown") << "script" << 0 << 0 << "";
    QTest::newRow("opener fails") << "script" << 4 << 4 << "opener ended with a failure status";
    QTest::newRow("no opener") << "missing" << 0 << 429 << "no-such-opener could not be started";
  }
  void showWorkbook() {
    QFETCH(QString, opener);
    QFETCH(int, exitStatus);
    QFETCH(int, number);
    QFETCH(QString, reason);
    GuiProgram program("029");
    const std::string given = program.home().file("given");
    // This name is never created in the folder. Only the "script" case replaces it with a file
    // that exists.
    std::string openerFile = program.home().file("no-such-opener");
    if (opener == "script") {
      openerFile = program.home().file("opener");
      QVERIFY(writeStandInOpener(openerFile, given, exitStatus));
    }
    // The opener is set on the class, not on one operator, so it is in place before op is made.
    gui::GuiOperator::setWorkbookOpener(openerFile);
    gui::GuiOperator op(program.promote());
    const std::string path = op.workbookPath();
    const quorvex::Status s = op.showWorkbook(path);
    if (number == 0) {
      QVERIFY2(s.ok(), s.report().c_str());
    } else {
      // The expected reason begins with the opener's file name, so the folder and a "/" go in
      // front of it: the row "opener fails" ends in "<home>/opener ended with a failure status".
      // The number is held apart from the description.
      QCOMPARE(s.number(), number);
      QCOMPARE(QString::fromStdString(s.description()),
               QString::fromStdString("The verification sheet was written to " + path +
                                      ", but could not be shown: " + program.home().str() + "/") +
                   reason);
    }
    // The opener had the workbook's path as its one argument, spaces and all.
    if (opener == "script") QCOMPARE(readFile(given), QString::fromStdString(path));
  }
};

// Makes the QApplication and runs the private slots. The .moc file is included after it because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(GuiOperatorTest)
#include "operator_test.moc"
