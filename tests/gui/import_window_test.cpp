// ORVAIMP: its controls, the browse dialog and "&Import" over a real embedded EXAM database.
#include <filesystem>

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "gui/gui_operator.h"
#include "tests/gui/gui_program.h"
#include "tests/import/hostile_workbooks.h"

using quorvex::testing::click;
using quorvex::testing::control;
using quorvex::testing::GuiProgram;
using quorvex::testing::px;
using quorvex::testing::shownBoxes;
namespace gui = quorvex::gui;

class ImportWindowTest : public quorvex::testing::GuiTestCase {
  Q_OBJECT

 private slots:
  void window() {
    GuiProgram program("005");
    QVERIFY2(program.error().isEmpty(), qPrintable(program.error()));
    gui::ImportWindow* import = program.import();
    QVERIFY(import);
    QCOMPARE(import->windowTitle(), QStringLiteral("Import utility . . ."));
    // The inner widget is measured, not the framed window, so the style's borders do not count. At
    // 15 twips to a pixel, 7155 by 2205 twips is 477 by 147 pixels.
    QCOMPARE(import->widget()->size(), QSize(px(7155), px(2205)));
    QVERIFY(!(import->windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(import->windowFlags() & Qt::WindowMaximizeButtonHint));
    // Equal minimum and maximum sizes are what keep the operator from resizing the window.
    QCOMPARE(import->minimumSize(), import->maximumSize());
  }

  // Each row's name is also the object name that controls() looks up, so renaming a row makes it
  // search for another control.
  void controls_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("twips");  // within Frame1_0; the frame itself within the window
    QTest::newRow("Frame1_0") << "" << QRect(30, 0, 7095, 2145);
    QTest::newRow("Label1_6") << "Select File" << QRect(360, 660, 1740, 450);
    QTest::newRow("text6") << "" << QRect(2310, 600, 4185, 450);
    // The browse button sits flush against the path box: text6 ends at 2310 + 4185 = 6495, where
    // this button starts, with the same top and height.
    QTest::newRow("Command2") << ":" << QRect(6495, 600, 240, 450);
    QTest::newRow("Command1") << "&Import" << QRect(4950, 1170, 1530, 480);
  }
  void controls() {
    QFETCH(QString, caption);
    QFETCH(QRect, twips);
    GuiProgram program("005");
    QWidget* w = control(program.import(), QTest::currentDataTag());
    QVERIFY(w);
    // A widget without a "text" property returns an invalid variant, which converts to an empty
    // string. That is how the frame's row can expect an empty caption.
    QCOMPARE(w->property("text").toString(), caption);
    QCOMPARE(w->geometry(), QRect(px(twips.x()), px(twips.y()), px(twips.width()), px(twips.height())));
  }

  void browsePutsTheChosenFileInThePathBox() {
    GuiProgram program("005");
    QLineEdit* path = control<QLineEdit>(program.import(), "text6");
    const QString chosen = QDir(QString::fromStdString(program.home().str())).filePath("marks.xlsx");
    gui::FileDialog::setNextFileName(chosen);
    click(program.import(), "Command2");
    QCOMPARE(path->text(), QDir::toNativeSeparators(chosen));
    // Workbooks are what the import reads.
    QCOMPARE(gui::FileDialog::lastFilter(),
             QStringLiteral("Spreadsheet workbooks (*.xlsx *.xls);;All files (*)"));
  }

  void cancelledBrowseKeepsThePath_data() {
    QTest::addColumn<QString>("before");
    QTest::newRow("typed path") << "/srv/marks/college12.xlsx";
    QTest::newRow("empty box") << "";
  }
  void cancelledBrowseKeepsThePath() {
    QFETCH(QString, before);
    GuiProgram program("005");
    QLineEdit* path = control<QLineEdit>(program.import(), "text6");
    path->setText(before);
    // A null string is what Qt's file dialog returns when it is cancelled, so it stands for the
    // operator backing out. The second row shows that an empty box stays empty too.
    gui::FileDialog::setNextFileName(QString());
    click(program.import(), "Command2");
    QCOMPARE(path->text(), before);
  }

  void importWithAnEmptyPath() {
    GuiProgram program("005");
    click(program.import(), "Command1");
    QCOMPARE(shownBoxes(), QStringList{"[warning] Invaid file path / name"});
    // The holding table is made all the same, and nothing is written into it.
    quorvex::Rows rows;
    quorvex::Sql q = program.db().sql();
    // The query also proves that the table exists: without it the statement would fail and the
    // status check would stop the test. COUNT(*) returns a row even for an empty table, so row 0
    // can be read.
    quorvex::Status s =
        program.db().query(q.statement("SELECT COUNT(*) AS n FROM " + q.table("TABUCOLLDATA")), &rows);
    QVERIFY2(s.ok(), s.report().c_str());
    QCOMPARE(QString::fromStdString(rows.text(0, "n")), QStringLiteral("0"));
  }

  // A path of letters beyond ASCII (a college's name, ÄÄÄ) is typed and read as its characters.
  void importRunsToItsSummary_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("plain name") << "college.xlsx";
    QTest::newRow("letters beyond ASCII") << QString::fromUtf8("\xc3\x84\xc3\x84\xc3\x84 Koll\xc3\xa9g.xlsx");
  }
  void importRunsToItsSummary() {
    QFETCH(QString, name);
    GuiProgram program("005");
    const std::string home = program.home().str();
    std::filesystem::create_directory(program.home().path() / "CSV");
    const std::string path = program.home().file(name.toStdString());
    QVERIFY(quorvex::testing::writeOneRowCollegeWorkbook(path));
    QLineEdit* box = control<QLineEdit>(program.import(), "text6");
    quorvex::testing::typeText(box, QString::fromStdString(path));
    QCOMPARE(box->text(), QString::fromStdString(path));
    gui::MessageBox::setNextAnswer(QMessageBox::Yes);
    click(program.import(), "Command1");
    // The degree is not in this examination: the row goes to the error file.
    // In the system's separators, as an operator reads a path.
    const QString errorFile = QDir::toNativeSeparators(QString::fromStdString(home + "/CSV/imppromerr.csv"));
    const QStringList shown = shownBoxes();
    QVERIFY2(shown.size() == 2, qPrintable(shown.join('\n')));
    QVERIFY2(shown[0].startsWith("[question] Have you verified the columns"), qPrintable(shown[0]));
    QCOMPARE(shown[1],
             "[information] Importing Completed!!|Total Records : 1, Total Imported : 0|"
             "Updated : 0, Error Count : 1|Error file saved in " +
                 errorFile);
    // The rows checked were shown in the import window's caption, not the promote window's.
    QCOMPARE(program.import()->windowTitle(), QStringLiteral("BSC, QP1, 00000001"));
    QCOMPARE(program.promote()->windowTitle(), QStringLiteral("Promote Utility . . ."));
  }

  // Another desk's run holds the program's default database: one box, and not even the holding
  // table is made.
  void importRefusedWhileAnotherDeskRuns() {
    GuiProgram program("005");
    std::unique_ptr<quorvex::Connection> desk;
    QVERIFY(quorvex::openEmbedded(program.home().str(), &desk).ok());
    QVERIFY(desk->setDefaultDatabase("EXAM").ok());
    std::unique_ptr<quorvex::RunLock> held;
    QVERIFY(desk->lockDefaultDatabase(&held).ok());
    click(program.import(), "Command1");
    QCOMPARE(shownBoxes(), QStringList{"[warning] Another run is working on database EXAM. Try again when it "
                                       "has finished. 3006"});
    QVERIFY(!program.exec("SELECT COUNT(*) FROM TABUCOLLDATA").isEmpty());
  }

  // A workbook's text of megabytes in the refusal's box is cut to a line with its length: the box
  // shows at once, where a box of the whole text held the window for minutes.
  void aHostileWorkbookIsRefusedInABoxOfALine() {
    GuiProgram program("005");
    const std::string path = program.home().file("college.xlsx");
    std::string error;
    QVERIFY2(quorvex::testing::writeLongCellAddressWorkbook(path, 4u << 20, &error), error.c_str());
    control<QLineEdit>(program.import(), "text6")->setText(QString::fromStdString(path));
    gui::MessageBox::setNextAnswer(QMessageBox::Yes);
    click(program.import(), "Command1");
    const QList<gui::MessageBox::Shown>& shown = gui::MessageBox::shown();
    QVERIFY(!shown.isEmpty());
    const QString text = shown.last().text;
    QCOMPARE(shown.last().icon, QMessageBox::Warning);
    const QString echo =
        "has a cell at '" + QString(80, 'A') + QString::fromUtf8("\xe2\x80\xa6") + " (4,194,304 characters)'";
    QVERIFY2(text.contains(echo), qPrintable(text.left(300)));
    QVERIFY2(text.size() < 400 + static_cast<qsizetype>(path.size()), qPrintable(text.left(300)));
  }

  void holdingTableFailureStopsTheImport() {
    GuiProgram program("005");
    // An index holding the table's name: the table cannot be made.
    const QString e = program.exec("CREATE INDEX TABUCOLLDATA ON control (funivcode)");
    QVERIFY2(e.isEmpty(), qPrintable(e));
    // The path box is still empty, which by itself would bring the file path warning. One message,
    // naming the table, therefore shows that the import stopped before it looked at the path.
    click(program.import(), "Command1");
    const QStringList shown = shownBoxes();
    QCOMPARE(shown.size(), 1);  // the failure, and no import after it
    QVERIFY2(shown.front().startsWith("[warning] ") && shown.front().contains("TABUCOLLDATA"),
             qPrintable(shown.front()));
  }
};

QTEST_MAIN(ImportWindowTest)
#include "import_window_test.moc"
