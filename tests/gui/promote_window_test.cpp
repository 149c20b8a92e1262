// PROMOTE: its controls, typing, placement, adaptation to the university code and dispatch of
// "&Process", driven as an operator would over a real embedded EXAM database.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "gui/gui_operator.h"
#include "sample/generator.h"
#include "sample/schema.h"
#include "tests/gui/gui_program.h"

using quorvex::testing::click;
using quorvex::testing::control;
using quorvex::testing::GuiProgram;
using quorvex::testing::px;
using quorvex::testing::shownBoxes;
namespace gui = quorvex::gui;

namespace {

// Types each text into its box text0, text1, ..., as an operator would; disabled boxes are skipped.
void typeIntoBoxes(gui::PromoteWindow* window, const QStringList& texts) {
  // The position in the list is the number in the box's name. A text for a disabled box is dropped
  // without shifting the others: under code 018 the texts at 4 and 5 are not typed, and the
  // window's own database names stay.
  for (int i = 0; i < texts.size(); ++i) {
    QLineEdit* edit = control<QLineEdit>(window, qPrintable(QStringLiteral("text%1").arg(i)));
    if (!edit->isEnabled()) continue;
    edit->setFocus();
    // Real key events are needed here: the boxes turn typed letters into capitals, so "bsc"
    // arrives as "BSC", while setText() would go round the typing.
    QTest::keyClicks(edit, texts[i]);
  }
}

}  // namespace

// Drives the promote window through its controls, found by object name, and judges it by what they
// show, by controls() and by the message boxes recorded. Each test starts its own GuiProgram for a
// university code, so no window state passes from one to the next. A slot ending in _data fills
// the table that the slot of the same name reads with QFETCH, once per row. An answer to a
// question must be set before the click that leads to it.
class PromoteWindowTest : public quorvex::testing::GuiTestCase {
  Q_OBJECT

 private slots:
  void window() {
    GuiProgram program("029");
    QVERIFY2(program.error().isEmpty(), qPrintable(program.error()));
    gui::PromoteWindow* promote = program.promote();
    QVERIFY(promote);
    QCOMPARE(promote->objectName(), QStringLiteral("PROMOTE"));
    QCOMPARE(promote->windowTitle(), QStringLiteral("Promote Utility . . ."));
    // The inner widget is measured, not the window, so the frame of the platform's style does not
    // count. Lengths are given in twips and px() turns them into pixels.
    QCOMPARE(promote->widget()->size(), QSize(px(7155), px(4560)));
    // Fixed dialog border: no minimise or maximise button, and the size cannot change.
    QVERIFY(!(promote->windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(promote->windowFlags() & Qt::WindowMaximizeButtonHint));
    // Equal minimum and maximum sizes are what keeps the window from being resized.
    QCOMPARE(promote->minimumSize(), promote->maximumSize());
    // Loaded: the boxes and buttons start empty, the focus on the Degree box.
    const quorvex::PromoteControls c = promote->controls();
    // The values are read through controls(), the same way the procedures get them, and not from
    // the widgets.
    for (const std::string& text : c.text) QVERIFY(text.empty());
    QVERIFY(!c.basedOnPrevExams && !c.iaMarksOnly && !c.verificationList && !c.deleteAndProcess);
    QCOMPARE(QApplication::focusWidget(), control(promote, "text0"));
  }

  // The name of each row is the object name of a control: controls() looks the control up by the
  // current data tag, so a row cannot be renamed freely.
  void controls_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("maxLength");  // 0: not a text box
    QTest::addColumn<QRect>("twips");    // width and height 0: a label, sized to its caption

    QTest::newRow("text0") << "" << 5 << QRect(2310, 405, 1290, 450);
    QTest::newRow("text1") << "" << 1 << QRect(2310, 960, 1290, 450);
    QTest::newRow("text2") << "" << 8 << QRect(2310, 1530, 1950, 450);
    QTest::newRow("text3") << "" << 8 << QRect(4785, 1545, 1950, 450);
    QTest::newRow("text4") << "" << 20 << QRect(2310, 2085, 1950, 450);
    QTest::newRow("text5") << "" << 20 << QRect(2310, 2655, 1950, 450);
    QTest::newRow("opt0") << "Based on Prev. Exams" << 0 << QRect(2295, 3345, 2535, 330);
    QTest::newRow("opt1") << "Based on IA Marks Only" << 0 << QRect(2295, 3825, 2655, 360);
    QTest::newRow("Command1") << "&Process" << 0 << QRect(5220, 3750, 1530, 480);
    QTest::newRow("chk0") << "&Verification List" << 0 << QRect(5235, 3345, 1740, 330);
    QTest::newRow("chk1") << "Delete and Process" << 0 << QRect(4485, 315, 2175, 330);
    QTest::newRow("Label1_0") << "Degree" << 0 << QRect(345, 495, 0, 0);
    QTest::newRow("Label1_1") << "Semester" << 0 << QRect(330, 1050, 0, 0);
    QTest::newRow("Label1_2") << "Reg. No. Range" << 0 << QRect(345, 1605, 0, 0);
    QTest::newRow("Label1_3") << "-" << 0 << QRect(4485, 1635, 0, 0);
    QTest::newRow("Label2_0") << "Prev. Database" << 0 << QRect(345, 2175, 0, 0);
    QTest::newRow("Label2_1") << "Curr. Database" << 0 << QRect(345, 2745, 0, 0);
  }
  void controls() {
    QFETCH(QString, caption);
    QFETCH(int, maxLength);
    QFETCH(QRect, twips);
    GuiProgram program("005");  // every control shown
    QWidget* w = control(program.promote(), QTest::currentDataTag());
    QVERIFY(w);
    // Read as a property because labels, buttons and line edits all have "text" but share no class
    // that declares it. For the text boxes the expected caption is empty, which also checks that
    // they start empty.
    QCOMPARE(w->property("text").toString(), caption);
    if (maxLength > 0) QCOMPARE(qobject_cast<QLineEdit*>(w)->maxLength(), maxLength);
    QCOMPARE(w->pos(), QPoint(px(twips.x()), px(twips.y())));
    // Label rows have width 0 and skip this block, so only their position, caption and font are
    // checked.
    if (twips.width() > 0) {
      QCOMPARE(w->height(), px(twips.height()));
      // As wide as laid out, or wider where the caption needs it.
      if (caption.isEmpty())
        QCOMPARE(w->width(), px(twips.width()));
      else
        QCOMPARE(w->width(), qMax(px(twips.width()), w->sizeHint().width()));
      // A control widened for its caption must still end inside its parent. The tightest is chk0:
      // 5235 + 1740 = 6975 of the form's 7155 twips, which leaves 180 for a wider font.
      QVERIFY(w->geometry().right() < w->parentWidget()->width());
    }
    // Labels and the button in bold.
    if (qobject_cast<QLabel*>(w) || qobject_cast<QPushButton*>(w)) QVERIFY(w->font().bold());
  }

  void focusOrder() {
    GuiProgram program("005");
    const QStringList expected = {"text0", "text1", "text2",    "text3", "text4", "text5",
                                  "opt0",  "opt1",  "Command1", "chk0",  "chk1"};
    QWidget* first = control(program.promote(), "text0");
    QVERIFY(first);
    QStringList order;
    QWidget* w = first;
    // The focus chain is a ring that also passes through widgets that are not listed, such as
    // labels, so names outside the list are skipped. The loop ends on coming back to text0 or once
    // as many names are found as expected, and so cannot run for ever.
    do {
      if (expected.contains(w->objectName())) order << w->objectName();
      w = w->nextInFocusChain();
    } while (w != first && order.size() < expected.size());
    QCOMPARE(order, expected);
  }

  void accessKeys() {
    GuiProgram program("029");
    QCheckBox* verification = control<QCheckBox>(program.promote(), "chk0");
    QVERIFY(verification);
    // The key goes to whichever widget has the focus, not to the check box, so it is the "&V" of
    // the caption that has to bring it there.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::AltModifier);
    QTRY_VERIFY(verification->isChecked());  // a shortcut animates the click
  }

  void typing_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");

    QTest::newRow("degree upper-cased") << "text0"
                                        << "bsc1a"
                                        << "BSC1A";
    // Eight letters typed into a box of five: the first five stay and the rest are refused, not
    // shifted in.
    QTest::newRow("degree keeps its maximum") << "text0"
                                              << "bcomhons"
                                              << "BCOMH";
    QTest::newRow("semester one character") << "text1"
                                            << "ab"
                                            << "A";
    // Exactly eight characters, the length of the box. The digits come through unchanged and the
    // last character shows that a letter is accepted here too, as a capital.
    QTest::newRow("register digits pass") << "text2"
                                          << "0012345x"
                                          << "0012345X";
    QTest::newRow("database upper-cased") << "text5"
                                          << "oct_20"
                                          << "OCT_20";
    QTest::newRow("already upper") << "text4"
                                   << "APR21"
                                   << "APR21";
  }
  void typing() {
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    GuiProgram program("029");
    QLineEdit* edit = control<QLineEdit>(program.promote(), qPrintable(box));
    QVERIFY(edit);
    edit->setFocus();
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), shown);
  }

  // A box holds as many characters as its length, whatever their bytes: ÄÄÄ fits the Degree box
  // of five, and reaches the procedures as the same three characters, which the runner's check of
  // the same box takes too.
  void boxesCountCharacters_data() {
    // The box is given by number because it is used twice: in the object name "text0" and as the
    // index into controls().text.
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    const QString a = QString::fromUtf8("\xc3\xa4");  // ä, two bytes in UTF-8
    const QString upperA = QString::fromUtf8("\xc3\x84");
    // Three of these letters are six bytes in UTF-8, more than the five the box holds, so a limit
    // counted in bytes would cut the text short.
    QTest::newRow("three in a box of five") << int(quorvex::kDegree) << a.repeated(3) << upperA.repeated(3);
    QTest::newRow("five fill it") << int(quorvex::kDegree) << a.repeated(5) << upperA.repeated(5);
    QTest::newRow("the sixth is not taken") << int(quorvex::kDegree) << a.repeated(6) << upperA.repeated(5);
    QTest::newRow("one in the semester box") << int(quorvex::kSemester) << a.repeated(2) << upperA;
    // Twenty-one typed and twenty kept, which is forty bytes. This is the longest text a box can
    // pass on in this table.
    QTest::newRow("twenty in a database box")
        << int(quorvex::kPrevDb) << a.repeated(21) << upperA.repeated(20);
  }
  void boxesCountCharacters() {
    QFETCH(int, box);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    GuiProgram program("005");
    QLineEdit* edit = control<QLineEdit>(program.promote(), qPrintable(QStringLiteral("text%1").arg(box)));
    QVERIFY(edit);
    edit->setFocus();
    quorvex::testing::typeText(edit, typed);
    QCOMPARE(edit->text(), shown);
    // Taken as the procedures receive it, in UTF-8. It must read back as the text on screen and
    // also pass fitsInBox(), or the window would accept a text that the runner refuses.
    const std::string reached = program.promote()->controls().text[static_cast<size_t>(box)];
    QCOMPARE(QString::fromStdString(reached), shown);
    QVERIFY(quorvex::fitsInBox(static_cast<size_t>(box), reached));
  }

  void backspaceStillEdits() {
    GuiProgram program("029");
    QLineEdit* edit = control<QLineEdit>(program.promote(), "text0");
    edit->setFocus();
    QTest::keyClicks(edit, "ba");
    // Backspace must reach the box as an editing key and not be taken for a character: "ba" gives
    // "BA", Backspace leaves "B", and "sc" makes it "BSC".
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, "sc");
    QCOMPARE(edit->text(), QStringLiteral("BSC"));
  }

  void pastedTextKeepsItsCase() {
    GuiProgram program("029");
    QLineEdit* edit = control<QLineEdit>(program.promote(), "text4");
    edit->setFocus();
    QApplication::clipboard()->setText(QStringLiteral("apr21"));
    // Only typed keys are turned into capitals. A paste arrives as one piece of text and stays as
    // it was on the clipboard.
    QTest::keySequence(edit, QKeySequence::Paste);
    QCOMPARE(edit->text(), QStringLiteral("apr21"));
  }

  void focusSelectsTheWholeText() {
    GuiProgram program("029");
    QLineEdit* semester = control<QLineEdit>(program.promote(), "text1");
    QLineEdit* from = control<QLineEdit>(program.promote(), "text2");
    // setText() does not move the focus, so the selection checked below can only come from the Tab
    // key.
    from->setText(QStringLiteral("00000001"));
    semester->setFocus();
    QTest::keyClick(semester, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), from);
    QCOMPARE(from->selectedText(), QStringLiteral("00000001"));
    // With the whole text selected the 9 replaces it. Without the selection the box would already
    // be full at eight characters and the key would be refused, leaving "00000001".
    QTest::keyClicks(from, "9");
    QCOMPARE(from->text(), QStringLiteral("9"));
    // The focus set by a procedure (the first empty box) selects all too.
    from->setText(QStringLiteral("00000002"));
    // The focus has to leave the box first: setting it on a widget that already has it brings no
    // focus event, and nothing would be selected.
    semester->setFocus();
    from->setFocus(Qt::OtherFocusReason);
    QCOMPARE(from->selectedText(), QStringLiteral("00000002"));
  }

  void placement_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("rightOfCentre");
    QTest::newRow("005 right of the import window") << "005" << true;
    QTest::newRow("029 centred") << "029" << false;
    QTest::newRow("018 centred") << "018" << false;
  }
  void placement() {
    QFETCH(QString, code);
    QFETCH(bool, rightOfCentre);
    GuiProgram program(code.toStdString());
    gui::PromoteWindow* promote = program.promote();
    QVERIFY(promote);
    // Windows in an MDI area are placed relative to its viewport, so the viewport's size, and not
    // that of the main window, is what the formulas start from.
    const QSize client = program.main().mdiArea()->viewport()->size();
    const QSize inner = promote->widget()->size();
    QVERIFY(client.width() > inner.width());
    // Top: centred by its inner height, for every code.
    QVERIFY(qAbs(promote->y() + inner.height() / 2 - client.height() / 2) <= 1);
    // The wanted left edge is half the area plus px(500). If the framed window would then pass the
    // right edge it does not fit: with an area of 1000, a gap of 33 and a frame of 480, 500 + 33 +
    // 480 = 1013. The expected right() is then 999, since QRect::right() is the last column inside
    // and not the one after it.
    if (rightOfCentre && client.width() / 2 + px(500) + promote->frameGeometry().width() > client.width()) {
      // The offscreen screen is too narrow for the two windows side by side (the formula is
      // checked again on a wide screen, tests/gui): the promote window is moved left to the
      // area's right edge, over the import window, which keeps the left edge.
      QCOMPARE(promote->frameGeometry().right(), client.width() - 1);
      QVERIFY(program.import());
      QCOMPARE(program.import()->x(), 0);
    } else if (rightOfCentre) {
      QVERIFY(qAbs(promote->x() - (client.width() / 2 + px(500))) <= 1);
      gui::ImportWindow* import = program.import();
      QVERIFY(import);
      // The import window's inner right edge on the centre line, clear of the promote window.
      QVERIFY(qAbs(import->x() + import->widget()->width() - client.width() / 2) <= 1);
      // geometry() includes the frames. The import window's inner edge lies on the centre line, so
      // its right frame reaches into the px(500) gap and must not meet the promote window's frame
      // there.
      QVERIFY(!import->geometry().intersects(promote->geometry()));
    } else {
      // Each half is an integer division that may drop half a pixel, as 477 / 2 = 238 does, so a
      // difference of one pixel is allowed.
      QVERIFY(qAbs(promote->x() + inner.width() / 2 - client.width() / 2) <= 1);
    }
  }

  void adaptation_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("deleteShown");
    QTest::addColumn<bool>("verificationShown");
    QTest::addColumn<QString>("prevLabel");
    QTest::addColumn<QString>("currLabel");
    QTest::addColumn<QString>("prevText");
    QTest::addColumn<QString>("currText");
    QTest::addColumn<bool>("databasesEditable");

    QTest::newRow("005") << "005" << true << true << "Prev. Database"
                         << "Curr. Database"
                         << ""
                         << "" << true;
    // Code 017 shows "Delete and Process" as 005 does, yet dispatch_data() expects it to run the
    // same procedure as 008 and 029. What the window shows and which procedure runs are two
    // separate choices.
    QTest::newRow("017 in both lists") << "017" << true << true << "Prev. Database"
                                       << "Curr. Database"
                                       << ""
                                       << "" << true;
    QTest::newRow("008 general only") << "008" << false << true << "Prev. Database"
                                      << "Curr. Database"
                                      << ""
                                      << "" << true;
    QTest::newRow("029") << "029" << false << true << "Prev. Database"
                         << "Curr. Database"
                         << ""
                         << "" << true;
    // The one code whose databases are fixed: other labels, both names filled in, and both boxes
    // disabled so that they cannot be typed over.
    QTest::newRow("018") << "018" << false << false << "Starting DB"
                         << "Ending DB"
                         << "OCT15"
                         << "OCT20" << false;
  }
  void adaptation() {
    QFETCH(QString, code);
    QFETCH(bool, deleteShown);
    QFETCH(bool, verificationShown);
    QFETCH(QString, prevLabel);
    QFETCH(QString, currLabel);
    QFETCH(QString, prevText);
    QFETCH(QString, currText);
    QFETCH(bool, databasesEditable);
    GuiProgram program(code.toStdString());
    gui::PromoteWindow* p = program.promote();
    QVERIFY(p);
    // isVisible() is true only if every parent is visible too, so a true here also shows that the
    // promote window itself is on screen.
    QCOMPARE(control(p, "chk1")->isVisible(), deleteShown);
    // The hidden check box must be disabled as well as out of sight.
    QCOMPARE(control(p, "chk1")->isEnabled(), deleteShown);
    QCOMPARE(control(p, "chk0")->isVisible(), verificationShown);
    QCOMPARE(control<QLabel>(p, "Label2_0")->text(), prevLabel);
    QCOMPARE(control<QLabel>(p, "Label2_1")->text(), currLabel);
    QCOMPARE(control<QLineEdit>(p, "text4")->text(), prevText);
    QCOMPARE(control<QLineEdit>(p, "text5")->text(), currText);
    QCOMPARE(control(p, "text4")->isEnabled(), databasesEditable);
    QCOMPARE(control(p, "text5")->isEnabled(), databasesEditable);
  }

  void controlsAsTheProceduresReadThem() {
    GuiProgram program("005");
    gui::PromoteWindow* p = program.promote();
    typeIntoBoxes(p, {"bsc", "a", "00000001", "00000009", "apr21", "oct21"});
    // Code 005 is used because chk1, clicked next, is hidden under codes such as 029. One option
    // button and one check box are clicked and their neighbours left alone, so a mix-up between
    // the two of a pair would show.
    QTest::mouseClick(control<QRadioButton>(p, "opt1"), Qt::LeftButton);
    QTest::mouseClick(control<QCheckBox>(p, "chk1"), Qt::LeftButton);
    const quorvex::PromoteControls c = p->controls();
    // Joined into one string, so that a single comparison covers the contents and the order of all
    // six boxes.
    QCOMPARE(QString::fromStdString(c.text[0] + "|" + c.text[1] + "|" + c.text[2] + "|" + c.text[3] + "|" +
                                    c.text[4] + "|" + c.text[5]),
             QStringLiteral("BSC|A|00000001|00000009|APR21|OCT21"));
    QVERIFY(!c.basedOnPrevExams);
    QVERIFY(c.iaMarksOnly);
    QVERIFY(!c.verificationList);
    QVERIFY(c.deleteAndProcess);
  }

  // One set of boxes, and what "&Process" makes of it under each code: the procedure that runs is
  // known by its first message.
  void dispatch_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("shown");
    // The box was typed as "nope" and the message says NOPE: the name reaches the procedure in
    // capitals. The error number follows the text, after a space.
    const QString noDatabase =
        "[warning] Database 'NOPE' does not exist. Make sure that the name is "
        "entered correctly. 911";
    QTest::newRow("029 general") << "029" << QStringList{noDatabase};
    QTest::newRow("008 general") << "008" << QStringList{noDatabase};
    QTest::newRow("017 general") << "017" << QStringList{noDatabase};
    QTest::newRow("005 code 005") << "005" << QStringList{"[warning] Invalid Exam"};
    // No complaint about NOPE here: the database boxes are disabled under this code, so
    // typeIntoBoxes() skips them, and the first message is the question.
    QTest::newRow("018 code 018") << "018" << QStringList{"[question] Are you sure?"};
  }
  void dispatch() {
    QFETCH(QString, code);
    QFETCH(QStringList, shown);
    GuiProgram program(code.toStdString());
    gui::PromoteWindow* p = program.promote();
    QVERIFY(p);
    typeIntoBoxes(p, {"bsc", "a", "00000001", "00000009", "oct20", "nope"});
    // No ends the 018 run at its question. The whole list of boxes is compared below, so any
    // message after the first would fail the row.
    gui::MessageBox::setNextAnswer(QMessageBox::No);
    click(p, "Command1");
    QCOMPARE(shownBoxes(), shown);
    QVERIFY(program.main().isVisible());  // the window stays for the next run
  }

  void processRunsToItsResult() {
    GuiProgram program("029");
    // Both databases are made in the program's folder while it is already running, and before the
    // click. Their names must be the capitals that the typed "oct20" and "apr21" turn into.
    for (const char* db : {"OCT20", "APR21"}) {
      quorvex::Status s = quorvex::sample::createExamDatabase(program.home().str(), db);
      QVERIFY2(s.ok(), s.report().c_str());
    }
    gui::PromoteWindow* p = program.promote();
    typeIntoBoxes(p, {"bsc", "b", "00000001", "00000009", "oct20", "apr21"});
    gui::MessageBox::setNextAnswer(QMessageBox::Yes);
    click(p, "Command1");
    // Yes lets the run begin, and it ends with no records found while the caption still says "Step
    // 1", so the later steps were not reached.
    QCOMPARE(shownBoxes(), (QStringList{"[question] Are you sure?", "[warning] No records found!!"}));
    QVERIFY(gui::MessageBox::shown().front().buttons == (QMessageBox::Yes | QMessageBox::No));
    // The caption keeps the last step shown; the focus is back on the Degree box, its text selected.
    QCOMPARE(p->windowTitle(), QStringLiteral("Step 1"));
    QCOMPARE(QApplication::focusWidget(), control(p, "text0"));
    QCOMPARE(control<QLineEdit>(p, "text0")->selectedText(), QStringLiteral("BSC"));
    // The window-level variables keep the run's names.
    QCOMPARE(QString::fromStdString(p->state().prevDb + "/" + p->state().currDb + "/" +
                                    p->state().percentTable + "/" + p->state().resultTable),
             QStringLiteral("OCT20/APR21/tmppromot/tmppromot2"));
  }

  // "&Verification List" ends with the sheet on screen or with one message naming the workbook's
  // file; the desktop's opener is stood in for by a script that ends with the case's status.
  void verificationListShownOrOneMessage_data() {
    QTest::addColumn<int>("exitStatus");
    QTest::newRow("shown") << 0;
    QTest::newRow("no application") << 3;
  }
  void verificationListShownOrOneMessage() {
    QFETCH(int, exitStatus);
    GuiProgram program("041", 20);
    QVERIFY2(program.error().isEmpty(), qPrintable(program.error()));
    const std::string opened = program.home().file("opened");
    const std::string opener = program.home().file("opener");
    QVERIFY(quorvex::testing::writeStandInOpener(opener, opened, exitStatus));
    // The opener has to be set before the click, since the run itself opens the sheet at its end.
    gui::GuiOperator::setWorkbookOpener(opener);
    gui::PromoteWindow* p = program.promote();
    // The first and the last register number of the range, taken from the sample generator so that
    // they match the numbers it gives its students.
    const std::string from = quorvex::sample::registerNumber("BS", 0);
    const std::string to = quorvex::sample::registerNumber("BS", 19);
    typeIntoBoxes(p, {"bsc", "b", QString::fromStdString(from), QString::fromStdString(to), "prev", "curr"});
    QTest::mouseClick(control<QCheckBox>(p, "chk0"), Qt::LeftButton);
    gui::MessageBox::setNextAnswer(QMessageBox::Yes);
    click(p, "Command1");

    // The script stored the path it was given. The test has no other way to learn the file's name
    // when the sheet is shown, because each workbook gets a new one.
    const QString workbook = quorvex::testing::readFile(opened);
    QVERIFY2(workbook.contains("/Documents/Verification sheets/"), qPrintable(workbook));
    QFile sheet(workbook);
    QVERIFY(sheet.open(QIODevice::ReadOnly));
    // An .xlsx file is a ZIP archive, and those begin with the letters PK.
    QCOMPARE(sheet.read(2), QByteArray("PK"));  // a workbook, written before it was opened
    // Status 0 leaves the question as the only box. Status 3 adds one warning, with the workbook's
    // path, the opener's path and the status as the number at its end.
    QStringList expected{"[question] Are you sure?"};
    if (exitStatus != 0)
      expected << QStringLiteral(
                      "[warning] The verification sheet was written to %1, but could not be shown: "
                      "%2 ended with a failure status 3")
                      .arg(workbook, QString::fromStdString(opener));
    QCOMPARE(shownBoxes(), expected);
    QVERIFY(!QApplication::overrideCursor());  // the hourglass is gone with the run
  }

  // Another desk's run holds the current examination database: one box before any question.
  void processRefusedWhileAnotherDeskRuns() {
    GuiProgram program("041", 20);
    QVERIFY2(program.error().isEmpty(), qPrintable(program.error()));
    std::unique_ptr<quorvex::Connection> desk;
    QVERIFY(quorvex::openEmbedded(program.home().str(), &desk).ok());
    // The lock is taken on the default database, so CURR has to be made the default first; it is
    // the database typed below as "curr".
    QVERIFY(desk->setDefaultDatabase("CURR").ok());
    // Must live past the click, as the lock is held through it. Declared after desk, it is
    // destroyed before the connection it was taken on.
    std::unique_ptr<quorvex::RunLock> held;
    QVERIFY(desk->lockDefaultDatabase(&held).ok());
    gui::PromoteWindow* p = program.promote();
    const std::string from = quorvex::sample::registerNumber("BS", 0);
    const std::string to = quorvex::sample::registerNumber("BS", 19);
    typeIntoBoxes(p, {"bsc", "b", QString::fromStdString(from), QString::fromStdString(to), "prev", "curr"});
    // No answer is set, because the refusal has to come before any question; the single box
    // expected below would not match if one had been asked.
    click(p, "Command1");
    QCOMPARE(shownBoxes(), QStringList{"[warning] Another run is working on database CURR. Try again when it "
                                       "has finished. 3006"});
    QVERIFY(!QApplication::overrideCursor());
  }

  void emptyBoxGetsTheFocus() {
    GuiProgram program("029");
    gui::PromoteWindow* p = program.promote();
    // Only boxes 0 and 1 are filled, so text2 is the first empty one and must get the focus,
    // though the boxes after it are empty too.
    control<QLineEdit>(p, "text0")->setText(QStringLiteral("BSC"));
    control<QLineEdit>(p, "text1")->setText(QStringLiteral("A"));
    click(p, "Command1");
    QCOMPARE(shownBoxes(), QStringList{"[warning] Information should be entered!!"});
    QCOMPARE(QApplication::focusWidget(), control(p, "text2"));
  }

  void notConfiguredEndsTheProgram_data() {
    QTest::addColumn<QString>("code");
    // A code that is in none of the window's lists must end the same way as no code at all.
    QTest::newRow("002") << "002";
    QTest::newRow("no control row") << "";
  }
  void notConfiguredEndsTheProgram() {
    QFETCH(QString, code);
    GuiProgram program(code.toStdString());
    QVERIFY2(program.error().isEmpty(), qPrintable(program.error()));
    gui::PromoteWindow* p = program.promote();
    QVERIFY(p);
    QTest::mouseClick(control<QPushButton>(p, "Command1"), Qt::LeftButton);
    QCOMPARE(shownBoxes(), QStringList{"[critical] NOT CONFIGURED!!"});
    const gui::MessageBox::Shown box = gui::MessageBox::shown().front();
    QVERIFY(box.title.isEmpty());
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // Ending the program does not end the process, or the test could not go on: it is a state kept
    // by the window's operator, together with a main window that is no longer visible.
    QVERIFY(p->guiOperator().programEnded());
    QVERIFY(!program.main().isVisible());
  }
};

// Runs the slots above one after another in a single process under one QApplication. The .moc file
// has to follow because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(PromoteWindowTest)
#include "promote_window_test.moc"
