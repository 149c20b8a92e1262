// The college marks import over a real examination database on the embedded engine and real
// workbooks: the checks in their order with their lines in the error file, what reaches the holding
// table, the end of the sheet, the summary, and every way out.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mount.h>
#endif

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "db/connection.h"
#include "db/tables.h"
#include "import/college_import.h"
#include "import/marks_value.h"
#include "sample/schema.h"
#include "tests/import/workbook_files.h"
#include "tests/support/captured_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_operator.h"

namespace quorvex {
namespace {

namespace fs = std::filesystem;
using testing::Cell;
using testing::SheetRows;

// First line of the error file, present even when no row is refused, so errors() is compared with
// kHeader plus the expected lines. It has eleven names. A refused row's line normally has eleven
// fields as well: five keys, five marks and the reason.
const std::string kHeader =
    "Degree,Semester,AnswerBook,Reg.No,fsubcode,QPCode,Marks11,Marks12,Marks21,Marks22,Marksd1\r\n";
// The operator double records each message with its kind in brackets. This text is compared whole,
// so a changed word or blank in the importer's question fails the tests that use it.
const std::string kQuestion =
    "[question] Have you verified the columns are in the order of degree, examno, ansbook, regno, "
    "qpcode, marks1, marks2, marks3, marks4, fmarksd and first row contains the column names";

// Builds the closing message an import that ran to its end must show. In the calls here the total
// is the sum of imported, updated and errors, because a row that passes is either inserted or
// updated and any other row counts as an error.
std::string summary(int total, int imported, int updated, int errors, const std::string& errorPath) {
  return "[information] Importing Completed!!\r\nTotal Records : " + std::to_string(total) +
         ", Total Imported : " + std::to_string(imported) + "\r\nUpdated : " + std::to_string(updated) +
         ", Error Count : " + std::to_string(errors) + "\r\nError file saved in " + errorPath;
}

// Takes the calendar numbers as people write them and shifts them to what std::tm holds: date(5,
// 9, 2026) gives tm_mon 8 and tm_year 126. The weekday and the day of the year stay zero, so only
// day, month and year may be relied on.
std::tm date(int day, int month, int year) {
  std::tm d{};
  d.tm_mday = day;
  d.tm_mon = month - 1;
  d.tm_year = year - 1900;
  return d;
}

// A connection that runs everything on the real engine and lets one further statement run just
// before the n-th query whose text contains a fragment: another user changing the database while
// the import is between two of its checks.
class ChangedMeanwhile : public Connection {
 public:
  enum When { Before, After };  // the change runs before or after that query
  // Keeps a reference to the real connection, which must outlive this object. The count starts at
  // 1, so nth = 1 picks the first matching query.
  ChangedMeanwhile(Connection& real, std::string fragment, int nth, std::string change, When when = Before)
      : real_(real), fragment_(std::move(fragment)), nth_(nth), change_(std::move(change)), when_(when) {}
  // This and the next three calls are passed straight through and are not counted. Only query can
  // set off the change.
  const Dialect& dialect() const override { return real_.dialect(); }
  Status setDefaultDatabase(std::string_view name) override { return real_.setDefaultDatabase(name); }
  std::string defaultDatabase() const override { return real_.defaultDatabase(); }
  Status execute(const Statement& s, long long* affected) override { return real_.execute(s, affected); }
  Status query(const Statement& s, Rows* rows) override {
    // The order of the two tests matters: ++seen_ runs only when the text contains the fragment,
    // so other queries do not advance the count. As seen_ keeps growing, it equals nth_ once, and
    // the change runs at most once per object.
    const bool chosen = s.sql.find(fragment_) != std::string::npos && ++seen_ == nth_;
    if (chosen && when_ == Before) {
      Status c = change();
      // A change that fails is returned as the result of the query, so the import stops with that
      // error instead of carrying on against an unchanged database.
      if (!c.ok()) return c;
    }
    Status read = real_.query(s, rows);
    // The rows have already been read here, so the caller gets the old data while the database
    // holds the new. After a failed read the change is left out and the read's own error is
    // returned.
    if (chosen && when_ == After && read.ok()) return change();
    return read;
  }

 private:
  Connection& real_;
  std::string fragment_;
  int nth_;
  // Runs on the real connection, so it does not pass through this wrapper again. The number of
  // affected rows is not asked for, so a change that matches nothing goes unnoticed here.
  Status change() { return real_.execute(real_.sql().statement(change_), nullptr); }

  std::string change_;
  When when_;
  int seen_ = 0;
};

// Gives each test its own examination database, home folder and operator double. Tests usually
// call importRows, which writes a workbook and imports it, and then compare three results: the
// messages in op, the error file through errors() and the holding table through held(). Tests that
// loop over cases must clear the table and replace op themselves, since SetUp runs once per test.
class CollegeImport : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed assertion in SetUp makes GoogleTest skip the test body, so no test runs against a
    // half-built database.
    ASSERT_TRUE(sample::createExamDatabase(data.str(), "ORVA").ok());
    ASSERT_TRUE(openEmbedded(data.str(), &db).ok());
    ASSERT_TRUE(db->setDefaultDatabase("ORVA").ok());
    // Made here because most tests call import_excel directly. The step that makes the table
    // belongs to importCollegeMarks.
    ASSERT_TRUE(ensureCollegeMarksTable(*db).ok());
    // The importer does not create this folder. Without it an import ends with error 76, as
    // MissingCsvFolderFailsAndIsNotCreated shows.
    fs::create_directory(home.path() / "CSV");
    input.path = data.file("college.xlsx");
    input.home = home.str();
    // Day, month and two-digit year are joined and read as a number, so the leading zero goes: 05
    // 09 26 is held as 50926, the entord value in most expected rows.
    input.date = date(5, 9, 2026);

    exam("D1", "A");
    exam("D1", "A B");  // an examination number that cannot name a marks table
    exam("D1", "K");    // an examination without a marks table
    // Degree D2 lists examination A but has no students, so a row that names D2 passes the degree
    // check and is refused for its register number.
    exam("D2", "A");
    // The college code is passed as SQL text with its own quotes, which lets the next student have
    // a real NULL instead of the word in quotes.
    student("D1", "00000001", "'C01'");
    student("D1", "00000002", "NULL");
    student("D1", "00000003", "'C03'");
    // Eight digits without a leading zero, so this register number still matches when the cell
    // holds it as a number. 00000001 would lose its zeros that way.
    student("D1", "12345678", "'C04'");
    // The subject and its sub-code are joined to make the paper code in the marks table: S101 and
    // 0 give S1010. The takes calls below must use the joined form.
    paper("D1", "A", "S101", "0", "QP1");
    paper("D1", "A", "S102", "0", "QP2");
    // A QP code is accepted only when the student has a marks row for its paper. 00000001 has both
    // papers and 00000002 only the first, so QP2 works for the former alone.
    takes("D1", "A", "00000001", "S1010");
    takes("D1", "A", "00000001", "S1020");
    takes("D1", "A", "00000002", "S1010");
    takes("D1", "A", "12345678", "S1010");
    // 00000003 has no marks row at all.
  }

  // The assertion leaves only this helper, not the calling test. A failed statement marks the test
  // as failed, but the lines after the call still run.
  void sql(const std::string& text) {
    Status s = db->execute(db->sql().statement(text));
    ASSERT_TRUE(s.ok()) << s.report() << "\n" << text;
  }
  void exam(const std::string& degree, const std::string& examNo) {
    sql("INSERT INTO degree (fdegree, fexamno, fnoval) VALUES ('" + degree + "', '" + examNo + "', '1')");
  }
  // The text is joined into the statement without escaping. Pass collegeSql as a complete SQL
  // literal, such as 'C01' in quotes or NULL without them.
  void student(const std::string& degree, const std::string& regNo, const std::string& collegeSql) {
    sql("INSERT INTO student (fdegree, fregno, fexamno, fcollcode) VALUES ('" + degree + "', '" + regNo +
        "', 'A', " + collegeSql + ")");
  }
  void paper(const std::string& degree, const std::string& examNo, const std::string& sub,
             const std::string& ssub, const std::string& qp) {
    sql("INSERT INTO subject (fdegree, fexamno, fsubcode, fssubcode, fqpcode) VALUES ('" + degree + "', '" +
        examNo + "', '" + sub + "', '" + ssub + "', '" + qp + "')");
  }
  // The examination number becomes part of the table name, so this works only for an examination
  // whose marks table exists. Here that is A, stored in marksA.
  void takes(const std::string& degree, const std::string& examNo, const std::string& regNo,
             const std::string& paperCode) {
    sql("INSERT INTO marks" + examNo + " (fdegree, fexamno, fregno, fsubcode, fmarks) VALUES ('" + degree +
        "', '" + examNo + "', '" + regNo + "', '" + paperCode + "', 50)");
  }

  // The sheet: the title row, then `rows` from row 2.
  static SheetRows sheet(std::vector<std::vector<Cell>> rows) {
    // The titles fill row 1, which the import does not read as data. The first vector passed in is
    // therefore row 2 of the sheet, and its cells start in column A.
    std::vector<Cell> titles;
    for (const char* t : {"Degree", "Exam", "AnsBook", "RegNo", "QPCode", "M1", "M2", "M3", "M4", "Md"})
      titles.emplace_back(std::string(t));
    // rows is the function's own copy, so the caller's vector keeps its contents and can be
    // imported again without a second title row.
    rows.insert(rows.begin(), titles);
    return rows;
  }

  // Writes the workbook afresh at input.path and imports it. A workbook that could not be written
  // also gives Failed, which is why tests that expect Failed also compare the message shown.
  Outcome importRows(const std::vector<std::vector<Cell>>& rows, Connection* through = nullptr) {
    if (!testing::writeXlsx(input.path, sheet(rows))) return Outcome::Failed;
    // The optional connection puts a ChangedMeanwhile between the importer and the database.
    // Checks made by the tests themselves still go through db.
    return import_excel(through != nullptr ? *through : *db, op, input);
  }

  // The holding table, one line per row in the order written:
  // "D1/A/00000001/S1010 qp=QP1 college=C01 entord=50926 C = 46/46".
  std::string held() {
    // Ordering by rowid gives the order of insertion, and an updated row keeps its place. The
    // tests rely on this to tell an update from a second insert.
    Rows rows;
    Status s = db->query(
        db->sql().statement("SELECT fdegree, fexamno, fregno, fregcode, fsubcode, fpacket, fentord, fmetype,"
                            " fmarks11, fmarks12, fqpcode FROM TABUCOLLDATA ORDER BY rowid"),
        &rows);
    // A failed query comes back as text, so the comparison in the test fails and prints the
    // reason.
    if (!s.ok()) return "failure: " + s.report();
    std::string out;
    for (size_t i = 0; i < rows.size(); ++i) {
      auto t = [&](const char* c) { return rows.text(i, c); };
      // The second register column is printed only when it differs from the first. Expected rows
      // without regcode= therefore also check that both columns hold the same value.
      std::string regcode = t("fregcode") == t("fregno") ? "" : " regcode=" + t("fregcode");
      out += t("fdegree") + "/" + t("fexamno") + "/" + t("fregno") + "/" + t("fsubcode") +
             " qp=" + t("fqpcode") + " college=" + t("fpacket") + regcode + " entord=" + t("fentord") + " " +
             t("fmetype") + " = " + t("fmarks11") + "/" + t("fmarks12") + "\n";
    }
    return out;
  }

  // The path comes from the importer's own function, so the tests follow the file name it uses and
  // do not repeat it.
  std::string errorPath() const { return importErrorFilePath(home.str()); }
  std::string errors() const { return testing::readFile(errorPath()); }

  // The order of these members matters. They are destroyed from last to first, so the connection
  // in db goes before the folder that holds its database.
  testing::TempDir data;
  testing::TempDir home;
  std::unique_ptr<Connection> db;
  // Collects messages and captions until it is replaced. Loops assign a new one before each
  // import, so that shown() covers that import alone.
  testing::TestOperator op;
  ImportInput input;
};

// Passes each check against the data from SetUp, so a test changes one cell to reach one check. It
// ends at column G. The first marks, 45.5, are stored as 46 in both marks columns, while the
// second marks, 40, are checked but not stored.
const std::vector<Cell> kGoodRow = {std::string("D1"),
                                    std::string("A"),
                                    std::string("AB1"),
                                    std::string("00000001"),
                                    std::string("QP1"),
                                    45.5,
                                    40.0};

// Works on a copy, so kGoodRow stays as it is and calls can be nested to change several cells. A
// row that is too short grows first: column H is index 7, and the seven cells of kGoodRow become
// eight before the value is set.
std::vector<Cell> with(std::vector<Cell> row, size_t column, Cell value) {
  if (row.size() <= column) row.resize(column + 1);
  row[column] = std::move(value);
  return row;
}
// Column letters as indexes from 0, so D is 3, the register number, and F is 5, the first marks.
enum Column { A, B, C, D, E, F, G, H };

// One sheet row each: its line in the error file (empty when accepted) and the holding table after.
TEST_F(CollegeImport, EachRowCheckedInOrder) {
  // What kGoodRow leaves in the holding table. One marks value fills both marks columns, so 45.5
  // appears as 46/46.
  const std::string kHeld46 = "D1/A/00000001/S1010 qp=QP1 college=C01 entord=50926 C = 46/46\n";
  // The five marks fields of a row refused for one of its keys. They are -1 even though the row's
  // marks were read and accepted earlier, since only an Invalid Marks line shows marks from the
  // sheet.
  const std::string kReject = ",-1,-1,-1,-1,-1,";
  const struct {
    const char* name;
    std::vector<Cell> row;
    // Given without the line ending, which the comparison below adds. An empty string means the
    // row is accepted, and the expected counts are worked out from that.
    std::string line;
    std::string held;
  } cases[] = {
      {"45.5 rounds up to 46", kGoodRow, "", kHeld46},
      {"45 stays 45", with(kGoodRow, F, 45.0), "",
       "D1/A/00000001/S1010 qp=QP1 college=C01 entord=50926 C = 45/45\n"},
      {"5.25 as text rounds up to 6", with(kGoodRow, F, std::string("5.25")), "",
       "D1/A/00000001/S1010 qp=QP1 college=C01 entord=50926 C = 6/6\n"},
      {"-0.5 rounds up to 0", with(kGoodRow, F, -0.5), "",
       "D1/A/00000001/S1010 qp=QP1 college=C01 entord=50926 C = 0/0\n"},
      {"empty first marks are -1", with(kGoodRow, F, std::monostate{}), "",
       "D1/A/00000001/S1010 qp=QP1 college=C01 entord=50926 C = -1/-1\n"},
      {"blank first marks are -1", with(kGoodRow, F, std::string("  ")), "",
       "D1/A/00000001/S1010 qp=QP1 college=C01 entord=50926 C = -1/-1\n"},
      {"first marks not numeric, written untrimmed", with(kGoodRow, F, std::string(" 4a ")),
       "D1,A,AB1,00000001,QP1, 4a ,-1,-1,-1,-1,Invalid Marks", ""},
      {"first marks with an exponent are not numeric", with(kGoodRow, F, 1e20),
       "D1,A,AB1,00000001,QP1,1E+20,-1,-1,-1,-1,Invalid Marks", ""},
      {"second marks empty, the first written rounded", with(kGoodRow, G, std::monostate{}),
       "D1,A,AB1,00000001,QP1,46,,-1,-1,-1,Invalid Marks", ""},
      {"second marks not numeric", with(kGoodRow, G, std::string("x ")),
       "D1,A,AB1,00000001,QP1,46,x ,-1,-1,-1,Invalid Marks", ""},
      {"third marks are not checked", with(kGoodRow, H, std::string("zz")), "", kHeld46},
      {"empty answer book", with(kGoodRow, C, std::monostate{}), "", kHeld46},
      {"keys trimmed", with(with(kGoodRow, A, std::string(" D1 ")), E, std::string("QP1  ")), "", kHeld46},
      {"unknown degree", with(kGoodRow, A, std::string("D9")),
       "D9,A,AB1,00000001,QP1" + kReject + "Invalid Degree or Exam No.", ""},
      {"unknown examination", with(kGoodRow, B, std::string("C")),
       "D1,C,AB1,00000001,QP1" + kReject + "Invalid Degree or Exam No.", ""},
      {"examination listed but no plain name", with(kGoodRow, B, std::string("A B")),
       "D1,A B,AB1,00000001,QP1" + kReject + "Invalid Degree or Exam No.", ""},
      {"unknown student", with(kGoodRow, D, std::string("00000009")),
       "D1,A,AB1,00000009,QP1" + kReject + "Invalid Reg.No.", ""},
      {"student of another degree", with(kGoodRow, A, std::string("D2")),
       "D2,A,AB1,00000001,QP1" + kReject + "Invalid Reg.No.", ""},
      {"unknown QP code", with(kGoodRow, E, std::string("QP9")),
       "D1,A,AB1,00000001,QP9" + kReject + "Invalid QP Code", ""},
      {"QP code of a paper without the student's marks row", with(kGoodRow, D, std::string("00000003")),
       "D1,A,AB1,00000003,QP1" + kReject + "Invalid QP Code", ""},
      {"second paper", with(kGoodRow, E, std::string("QP2")), "",
       "D1/A/00000001/S1020 qp=QP2 college=C01 entord=50926 C = 46/46\n"},
      {"student without a college code", with(kGoodRow, D, std::string("00000002")), "",
       "D1/A/00000002/S1010 qp=QP1 college= entord=50926 C = 46/46\n"},
      {"register number typed as a number", with(kGoodRow, D, 12345678.0), "",
       "D1/A/12345678/S1010 qp=QP1 college=C04 entord=50926 C = 46/46\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Many cases share the same degree, student and QP code. With the earlier row still there, the
    // next case would count as updated instead of imported, and held() would show rows of other
    // cases.
    sql("DELETE FROM TABUCOLLDATA");
    op = testing::TestOperator();
    EXPECT_EQ(importRows({c.row}), Outcome::Completed);
    const bool rejected = !c.line.empty();
    EXPECT_EQ(errors(), kHeader + (rejected ? c.line + "\r\n" : ""));
    EXPECT_EQ(held(), c.held);
    // One row in the sheet gives a total of 1, and exactly one of imported or error count is 1.
    EXPECT_EQ(op.shown().back(), summary(1, rejected ? 0 : 1, 0, rejected ? 1 : 0, errorPath()));
  }
}

// Each table is read once: checks 6 and 7 are answered from the rows checks 5 and 4 read, so a
// marks row or a student removed by someone else after those reads leaves the row imported, with
// the college code read, rather than rejected half-way through the checks.
TEST_F(CollegeImport, RowsChangedAfterTheirReadingAreImportedAsRead) {
  // The fragment must occur in the importer's own SQL text. It picks the query that joins papers
  // with marks rows. If that query is reworded so that nothing matches, the change is never made.
  ChangedMeanwhile marksGone(*db, "AS fsubcode, s.fqpcode, m.fregno FROM", 1,
                             "DELETE FROM marksA WHERE fregno = '00000001'", ChangedMeanwhile::After);
  EXPECT_EQ(importRows({kGoodRow}, &marksGone), Outcome::Completed);
  EXPECT_EQ(errors(), kHeader);
  EXPECT_EQ(held(), "D1/A/00000001/S1010 qp=QP1 college=C01 entord=50926 C = 46/46\n");

  sql("DELETE FROM TABUCOLLDATA");
  // The first half has deleted the marks rows of 00000001 for good, so that student would now be
  // refused for the QP code. The second half uses 12345678, whose marks row is still there.
  ChangedMeanwhile studentGone(*db, "SELECT fregno, fcollcode FROM", 1,
                               "DELETE FROM student WHERE fregno = '12345678'", ChangedMeanwhile::After);
  EXPECT_EQ(importRows({with(kGoodRow, D, std::string("12345678"))}, &studentGone), Outcome::Completed);
  EXPECT_EQ(errors(), kHeader);
  EXPECT_EQ(held(), "D1/A/12345678/S1010 qp=QP1 college=C04 entord=50926 C = 46/46\n");
  Rows left;
  ASSERT_TRUE(
      db->query(db->sql().statement("SELECT fregno FROM student WHERE fregno = '12345678'"), &left).ok());
  EXPECT_EQ(left.size(), 0U);  // the change did happen, after the students were read
}

TEST_F(CollegeImport, AnEmptyKeyCellEndsTheSheet) {
  // A valid row for another student, placed after the row with the blank key. If the sheet did not
  // end there, this row would be stored and counted.
  const std::vector<Cell> second = with(kGoodRow, D, std::string("00000002"));
  // Column C is left out because an empty answer book is accepted, and F because empty first marks
  // are read as -1. Neither ends the sheet.
  for (Column column : {A, B, D, E}) {
    SCOPED_TRACE(std::string(1, static_cast<char>('A' + column)));
    sql("DELETE FROM TABUCOLLDATA");
    op = testing::TestOperator();
    // Two blanks stand for the empty cell, which shows that keys are trimmed before the test for
    // the end.
    EXPECT_EQ(importRows({kGoodRow, with(second, column, std::string("  ")), second}), Outcome::Completed);
    EXPECT_EQ(held(), "D1/A/00000001/S1010 qp=QP1 college=C01 entord=50926 C = 46/46\n");
    // The total is 1: the row that ends the sheet is not counted, and it leaves no line in the
    // error file.
    EXPECT_EQ(op.shown().back(), summary(1, 1, 0, 0, errorPath()));
  }
}

TEST_F(CollegeImport, EmptySecondRowGivesNothingButTheHeader) {
  // The good row below is never reached, because the first data row already ends the sheet. The
  // import still completes and shows its summary with zeros.
  EXPECT_EQ(importRows({with(kGoodRow, A, std::monostate{}), kGoodRow}), Outcome::Completed);
  EXPECT_EQ(op.shown(), (std::vector<std::string>{kQuestion, summary(0, 0, 0, 0, errorPath())}));
  EXPECT_EQ(errors(), kHeader);
  EXPECT_EQ(held(), "");
  EXPECT_TRUE(op.captions().empty());
}

TEST_F(CollegeImport, CaptionForEveryRowPastTheMarksChecks) {
  EXPECT_EQ(
      importRows({kGoodRow, with(kGoodRow, F, std::string("bad")), with(kGoodRow, A, std::string("D9"))}),
      Outcome::Completed);
  // The caption comes after the marks checks and before the degree check. The row with bad marks
  // therefore has none, while the row with degree D9 gets one although it is refused next.
  EXPECT_EQ(op.captions(), (std::vector<std::string>{"D1, QP1, 00000001", "D9, QP1, 00000001"}));
  EXPECT_EQ(op.shown().back(), summary(3, 1, 0, 2, errorPath()));
}

// A marks line carries only what this row supplied: fields not read yet are -1, whatever the rows
// before held.
TEST_F(CollegeImport, MarksLineNeverCarriesAnEarlierRowsValues) {
  // The first row is accepted with 33 in column H and leaves no line. The second fails at its
  // first marks, before column H is read, so its third marks field must be -1 and not 33.
  EXPECT_EQ(importRows({with(kGoodRow, H, 33.0),
                        with(with(kGoodRow, F, std::string("bad")), E, std::string("QP2"))}),
            Outcome::Completed);
  EXPECT_EQ(errors(), kHeader + "D1,A,AB1,00000001,QP2,bad,-1,-1,-1,-1,Invalid Marks\r\n");
}

TEST_F(CollegeImport, SameSheetTwiceUpdatesWhatTheFirstInserted) {
  const std::vector<std::vector<Cell>> rows = {kGoodRow, with(kGoodRow, E, std::string("QP2")),
                                               with(kGoodRow, A, std::string("D9"))};
  EXPECT_EQ(importRows(rows), Outcome::Completed);
  EXPECT_EQ(op.shown().back(), summary(3, 2, 0, 1, errorPath()));
  // Two rows now find what the first run stored and count as updated, including rows[1], whose
  // values have not changed. Only the first row has new marks, 30.
  EXPECT_EQ(importRows({with(kGoodRow, F, 30.0), rows[1], rows[2]}), Outcome::Completed);
  EXPECT_EQ(op.shown().back(), summary(3, 0, 2, 1, errorPath()));
  EXPECT_EQ(held(),
            "D1/A/00000001/S1010 qp=QP1 college=C01 entord=50926 C = 30/30\n"
            "D1/A/00000001/S1020 qp=QP2 college=C01 entord=50926 C = 46/46\n");
  // One D9 line, not two, because each import replaces the error file.
  EXPECT_EQ(errors(), kHeader + "D9,A,AB1,00000001,QP1,-1,-1,-1,-1,-1,Invalid Degree or Exam No.\r\n");
}

// Each row sees the holding table as the rows before it left it.
TEST_F(CollegeImport, TwoRowsForOneStudentAndPaper) {
  // The second row finds the row just inserted by the first and overwrites it, so the marks end at
  // 12 and the counts are one imported and one updated.
  EXPECT_EQ(importRows({kGoodRow, with(kGoodRow, F, 12.0)}), Outcome::Completed);
  EXPECT_EQ(op.shown().back(), summary(2, 1, 1, 0, errorPath()));
  EXPECT_EQ(held(), "D1/A/00000001/S1010 qp=QP1 college=C01 entord=50926 C = 12/12\n");
}

// The look-up matches on degree, register number and QP code, the update on degree, examination,
// register number and paper: when a row is held only for another examination the update changes
// nothing, and the row is inserted (and counted as imported) rather than lost.
TEST_F(CollegeImport, HeldRowOfAnotherExaminationGetsARowOfItsOwn) {
  // Same degree, student and QP code as kGoodRow but examination B, so the look-up finds it while
  // an update for examination A matches no row.
  sql("INSERT INTO TABUCOLLDATA (fdegree, fexamno, fregno, fregcode, fsubcode, fpacket, fentord, fmetype,"
      " fmarks11, fmarks12, fqpcode) VALUES ('D1', 'B', '00000001', '00000001', 'S1010', 'C01', '10126', 'C',"
      " 10, 10, 'QP1')");
  EXPECT_EQ(importRows({kGoodRow}), Outcome::Completed);
  EXPECT_EQ(op.shown().back(), summary(1, 1, 0, 0, errorPath()));
  EXPECT_EQ(held(),
            "D1/B/00000001/S1010 qp=QP1 college=C01 entord=10126 C = 10/10\n"
            "D1/A/00000001/S1010 qp=QP1 college=C01 entord=50926 C = 46/46\n");
  // A second import finds the row of its own examination and updates it.
  EXPECT_EQ(importRows({with(kGoodRow, F, 20.0)}), Outcome::Completed);
  // Now the update matches exactly one row. The row of examination B keeps its 10, so the update
  // must go on comparing the examination.
  EXPECT_EQ(op.shown().back(), summary(1, 0, 1, 0, errorPath()));
  EXPECT_EQ(held(),
            "D1/B/00000001/S1010 qp=QP1 college=C01 entord=10126 C = 10/10\n"
            "D1/A/00000001/S1010 qp=QP1 college=C01 entord=50926 C = 20/20\n");
}

// decimal(12,2) holds ten whole digits. A first marks value beyond them ends the import at that row,
// as the server's overflow does, on either engine; a value of any length never crashes the import
// and nothing but the rows before it is stored.
TEST_F(CollegeImport, MarksBeyondTheHoldingColumnsEndTheImport) {
  // A 1 with 308 zeros, about 1E+308. This is still within the range of a double but far beyond
  // ten digits, and it must come through reading, rounding and printing without harm.
  const std::string k309Digits = "1" + std::string(308, '0');
  // The embedded engine must report the same text and number as the server, so the operator sees
  // one message whichever engine is in use.
  const std::string kOverflow =
      "[exclamation] Arithmetic overflow error converting expression to data type numeric. 8115";
  const std::string kFirst = "D1/A/00000001/S1010 qp=QP1 college=C01 entord=50926 C = 46/46\n";
  // Placed after the row under test. It is held when the import goes on and missing when the
  // import stops.
  const std::vector<Cell> kSecondPaper = with(kGoodRow, E, std::string("QP2"));
  // The limit applies to the rounded value: 9999999999.5 becomes 10000000000, eleven digits, and
  // fails, while -9999999999.5 becomes -9999999999 and fits. Only an overflow stops the import. A
  // cell of 1E+300 is refused earlier because its text has an exponent, and empty second marks are
  // refused before anything is stored, so both just add an error line.
  const struct {
    const char* name;
    Cell first, second;
    std::string held;   // after a first good row, this row and a good row for another paper
    std::string error;  // the error file's lines past the header
    bool fails;
  } cases[] = {
      {"ten digits fit", std::string("9999999999"), 1.0,
       kFirst + "D1/A/00000002/S1010 qp=QP1 college= entord=50926 C = 9999999999/9999999999\n"
                "D1/A/00000001/S1020 qp=QP2 college=C01 entord=50926 C = 46/46\n",
       "", false},
      {"negative ten digits fit", std::string("-9999999999.5"), 1.0,
       kFirst + "D1/A/00000002/S1010 qp=QP1 college= entord=50926 C = -9999999999/-9999999999\n"
                "D1/A/00000001/S1020 qp=QP2 college=C01 entord=50926 C = 46/46\n",
       "", false},
      {"rounded up to eleven digits", std::string("9999999999.5"), 1.0, kFirst, "", true},
      {"ten to the tenth", 1e10, 1.0, kFirst, "", true},
      {"negative eleven digits", std::string("-10000000000"), 1.0, kFirst, "", true},
      {"309 digits", k309Digits, 1.0, kFirst, "", true},
      {"309 digits with a fraction", k309Digits + ".5", 1.0, kFirst, "", true},
      {"309 digits, the second marks empty", k309Digits, std::monostate{},
       kFirst + "D1/A/00000001/S1020 qp=QP2 college=C01 entord=50926 C = 46/46\n",
       "D1,A,AB1,00000002,QP1," + k309Digits + ",,-1,-1,-1,Invalid Marks\r\n", false},
      {"second marks of 400 digits are checked, not stored", 40.0, std::string(400, '9'),
       kFirst + "D1/A/00000002/S1010 qp=QP1 college= entord=50926 C = 40/40\n"
                "D1/A/00000001/S1020 qp=QP2 college=C01 entord=50926 C = 46/46\n",
       "", false},
      {"a number cell of 1E+300", 1e300, 1.0,
       kFirst + "D1/A/00000001/S1020 qp=QP2 college=C01 entord=50926 C = 46/46\n",
       "D1,A,AB1,00000002,QP1,1E+300,-1,-1,-1,-1,Invalid Marks\r\n", false},
      {"infinity as text", std::string("inf"), 1.0,
       kFirst + "D1/A/00000001/S1020 qp=QP2 college=C01 entord=50926 C = 46/46\n",
       "D1,A,AB1,00000002,QP1,inf,-1,-1,-1,-1,Invalid Marks\r\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sql("DELETE FROM TABUCOLLDATA");
    op = testing::TestOperator();
    // Student 00000002 keeps this row apart from the two good rows, which belong to 00000001, so
    // no row here updates another. That student has no college code, hence the empty college= in
    // the expected rows.
    const std::vector<Cell> row =
        with(with(with(kGoodRow, D, std::string("00000002")), F, c.first), G, c.second);
    EXPECT_EQ(importRows({kGoodRow, row, kSecondPaper}), c.fails ? Outcome::Failed : Outcome::Completed);
    EXPECT_EQ(held(), c.held);
    EXPECT_EQ(errors(), kHeader + c.error);
    // A failed import ends with the error and shows no summary. Otherwise all three rows are
    // counted, and a row refused for its marks moves one from imported to errors.
    EXPECT_EQ(
        op.shown().back(),
        c.fails ? kOverflow : summary(3, c.error.empty() ? 3 : 2, 0, c.error.empty() ? 0 : 1, errorPath()));
  }
}

// The error file is opened in a spreadsheet application: a field from the workbook that would start a
// formula gets a leading apostrophe, and a line break inside a field becomes a blank.
TEST_F(CollegeImport, ErrorFileFieldsCannotStartAFormulaOrALine) {
  const std::string kUnknownDegree = "D9,A,AB1,00000001,QP1,-1,-1,-1,-1,-1,Invalid Degree or Exam No.";
  // A minus sign gets an apostrophe only when the field is not a plain number: -2+3 is changed,
  // -15.5 is not. The apostrophe is decided by the original first character, so a leading carriage
  // return gives an apostrophe followed by a blank. Each character of a line break becomes one
  // blank, so CR LF gives two.
  const struct {
    const char* name;
    std::vector<Cell> row;
    std::string line;
  } cases[] = {
      {"equals sign", with(kGoodRow, F, std::string("=HYPERLINK(\"http://x\")")),
       "D1,A,AB1,00000001,QP1,'=HYPERLINK(\"http://x\"),-1,-1,-1,-1,Invalid Marks"},
      {"command formula in a key",
       with(with(kGoodRow, A, std::string("D9")), C, std::string("=cmd|' /C calc'!A0")),
       "D9,A,'=cmd|' /C calc'!A0,00000001,QP1,-1,-1,-1,-1,-1,Invalid Degree or Exam No."},
      {"plus sign", with(kGoodRow, G, std::string("+1+1")),
       "D1,A,AB1,00000001,QP1,46,'+1+1,-1,-1,-1,Invalid Marks"},
      {"at sign", with(with(kGoodRow, A, std::string("D9")), D, std::string("@SUM(A1)")),
       "D9,A,AB1,'@SUM(A1),QP1,-1,-1,-1,-1,-1,Invalid Degree or Exam No."},
      {"tab", with(kGoodRow, F, std::string("\t=1")),
       "D1,A,AB1,00000001,QP1,'\t=1,-1,-1,-1,-1,Invalid Marks"},
      {"minus not a number", with(kGoodRow, F, std::string("-2+3")),
       "D1,A,AB1,00000001,QP1,'-2+3,-1,-1,-1,-1,Invalid Marks"},
      {"minus number stays", with(with(kGoodRow, A, std::string("D9")), C, std::string("-15.5")),
       "D9,A,-15.5,00000001,QP1,-1,-1,-1,-1,-1,Invalid Degree or Exam No."},
      {"line break inside a field",
       with(with(kGoodRow, A, std::string("D9")), C, std::string("x\r\nD1,A,,1,QP1")),
       "D9,A,x  D1,A,,1,QP1,00000001,QP1,-1,-1,-1,-1,-1,Invalid Degree or Exam No."},
      {"carriage return first", with(kGoodRow, F, std::string("\r=1")),
       "D1,A,AB1,00000001,QP1,' =1,-1,-1,-1,-1,Invalid Marks"},
      {"nothing to change", with(kGoodRow, A, std::string("D9")), kUnknownDegree},
  };
  // The holding table is not cleared between cases because every row here is refused. The error
  // file needs no clearing either, as each import starts it anew.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(importRows({c.row}), Outcome::Completed);
    EXPECT_EQ(errors(), kHeader + c.line + "\r\n");
  }
}

// The error file is for the desk's own tools: in Windows' ANSI code page (a Western desk's 1252), a
// letter the code page lacks written as '?'; UTF-8, as read, elsewhere.
TEST_F(CollegeImport, ErrorFileIsInTheSystemsCodePage) {
  EXPECT_EQ(importRows({with(with(kGoodRow, A, std::string("D9")), C, std::string("Zo\xc3\xa9-\xe8\xa9\xa6"))}),
            Outcome::Completed);
#ifdef _WIN32
  if (GetACP() != 1252) GTEST_SKIP() << "the expected bytes are code page 1252's, this system's is " << GetACP();
  const std::string key = "Zo\xe9-?";
#else
  const std::string key = "Zo\xc3\xa9-\xe8\xa9\xa6";
#endif
  EXPECT_EQ(errors(), kHeader + "D9,A," + key + ",00000001,QP1,-1,-1,-1,-1,-1,Invalid Degree or Exam No.\r\n");
}

TEST_F(CollegeImport, CommaInAValueAddsAField) {
  EXPECT_EQ(importRows({with(with(kGoodRow, C, std::string("A,B")), A, std::string("D9"))}),
            Outcome::Completed);
  // Fields are written without quotes, so the comma in A,B splits the answer book in two. The line
  // has twelve fields and eleven commas, one more than usual.
  const std::string line = "D9,A,A,B,00000001,QP1,-1,-1,-1,-1,-1,Invalid Degree or Exam No.";
  EXPECT_EQ(errors(), kHeader + line + "\r\n");
  EXPECT_EQ(std::count(line.begin(), line.end(), ','), 11);
}

TEST_F(CollegeImport, EntryDateIsDayMonthYearAsANumber) {
  // A two-digit day keeps all six digits, 251226, whereas the fixture's date has five. Code that
  // splits this value must count from the right.
  input.date = date(25, 12, 2026);
  EXPECT_EQ(importRows({kGoodRow}), Outcome::Completed);
  EXPECT_EQ(held(), "D1/A/00000001/S1010 qp=QP1 college=C01 entord=251226 C = 46/46\n");
  Rows rows;
  // typeof is SQLite's own function and gives the type as stored. The date is built like a number
  // but must be held as text.
  ASSERT_TRUE(db->query(db->sql().statement("SELECT typeof(fentord) AS t FROM TABUCOLLDATA"), &rows).ok());
  EXPECT_EQ(rows.text(0, "t"), "text");
}

TEST_F(CollegeImport, ReplacesAnEarlierErrorFile) {
  testing::writeFile(errorPath(), "an earlier import's lines\r\n");
  EXPECT_EQ(importRows({kGoodRow}), Outcome::Completed);
  EXPECT_EQ(errors(), kHeader);
}

TEST_F(CollegeImport, PathRefusedBeforeTheQuestion) {
  // A folder with a workbook's name exists on disk, so the path test has to ask for a file and not
  // merely for existence.
  fs::create_directory(data.path() / "folder.xlsx");
  for (const std::string& path :
       {std::string(), std::string("   "), data.file("none.xlsx"), data.file("folder.xlsx")}) {
    SCOPED_TRACE("'" + path + "'");
    op = testing::TestOperator();
    input.path = path;
    EXPECT_EQ(import_excel(*db, op, input), Outcome::Refused);
    // The whole list is compared, which shows that the question was not asked.
    EXPECT_EQ(op.shown(), (std::vector<std::string>{"[exclamation] Invaid file path / name"}));
  }
  EXPECT_FALSE(fs::exists(errorPath()));
}

TEST_F(CollegeImport, AnsweringNoDoesNothing) {
  // Applies to the next question only. Answering no counts as Completed, so that result alone does
  // not mean that rows were imported.
  op.answerNext(false);
  EXPECT_EQ(importRows({kGoodRow}), Outcome::Completed);
  EXPECT_EQ(op.shown(), (std::vector<std::string>{kQuestion}));
  EXPECT_FALSE(fs::exists(errorPath()));
  EXPECT_EQ(held(), "");
}

// Failures: the description and number, and the import stops; what was done stays.
TEST_F(CollegeImport, MissingCsvFolderFailsAndIsNotCreated) {
  fs::remove_all(home.path() / "CSV");
  EXPECT_EQ(importRows({kGoodRow}), Outcome::Failed);
  EXPECT_EQ(op.shown(), (std::vector<std::string>{kQuestion, "[exclamation] Path not found: " +
                                                                 (home.path() / "CSV").string() + " 76"}));
  EXPECT_FALSE(fs::exists(home.path() / "CSV"));
  EXPECT_EQ(held(), "");
}

TEST_F(CollegeImport, FileThatIsNoWorkbook) {
  testing::writeFile(errorPath(), "kept\r\n");
  // Text under a workbook's name passes the path test, so the import gets as far as opening the
  // file, where its contents are refused.
  testing::writeFile(input.path, "Degree,Exam\r\nD1,A\r\n");
  EXPECT_EQ(import_excel(*db, op, input), Outcome::Failed);
  EXPECT_EQ(op.shown().back(),
            "[exclamation] The file '" + input.path + "' is not a spreadsheet workbook (.xlsx or .xls) 1004");
  EXPECT_EQ(errors(), "kept\r\n");  // the workbook is opened before the error file is touched
}

// The sheet is looked for at the first cell read, once the error file has been replaced.
TEST_F(CollegeImport, WorkbookWithoutSheet1) {
  testing::writeFile(errorPath(), "an earlier import's lines\r\n");
  // The rows are good and only the sheet name differs, so the failure can come from nothing but
  // the search for Sheet1.
  ASSERT_TRUE(testing::writeXlsx(input.path, {testing::NamedSheet{"Marks", sheet({kGoodRow})}}));
  EXPECT_EQ(import_excel(*db, op, input), Outcome::Failed);
  EXPECT_EQ(op.shown().back(),
            "[exclamation] The workbook '" + input.path + "' has no worksheet named 'Sheet1' 9");
  EXPECT_EQ(errors(), kHeader);
  EXPECT_EQ(held(), "");
}

// The workbook is opened with the path as the box holds it; only the existence test trims it.
TEST_F(CollegeImport, PathWithSurroundingBlanksPassesTheTestButDoesNotOpen) {
  ASSERT_TRUE(testing::writeXlsx(input.path, sheet({kGoodRow})));
  // The leading blank makes this a different path, one that does not exist. The question at the
  // front of the messages shows that the path test let it through.
  input.path = " " + input.path;
  EXPECT_EQ(import_excel(*db, op, input), Outcome::Failed);
  EXPECT_EQ(op.shown().front(), kQuestion);
  EXPECT_EQ(op.shown().back(), "[exclamation] The workbook '" + input.path + "' could not be found 53");
}

TEST_F(CollegeImport, FailingStatementStopsAndKeepsWhatWasDone) {
  // Examination K is listed for D1 but has no table marksK, so the third row fails in the database
  // instead of being refused by a check. That ends the import, and the fourth row is not reached.
  EXPECT_EQ(importRows({kGoodRow, with(kGoodRow, A, std::string("D9")), with(kGoodRow, B, std::string("K")),
                        kGoodRow}),
            Outcome::Failed);
  // Just the question and the failure: an import that stops shows no summary.
  ASSERT_EQ(op.shown().size(), 2u);
  // rfind with position 0 tests whether the message starts with this text. Whatever follows the
  // number is not compared.
  EXPECT_EQ(op.shown()[1].rfind("[exclamation] Invalid object name 'marksK'. 208", 0), 0u) << op.shown()[1];
  // The row stored before the failure stays. The import does not run as one transaction that would
  // take it back.
  EXPECT_EQ(held(), "D1/A/00000001/S1010 qp=QP1 college=C01 entord=50926 C = 46/46\n");
  // The error file was closed with every line written before the failure.
  EXPECT_EQ(errors(), kHeader + "D9,A,AB1,00000001,QP1,-1,-1,-1,-1,-1,Invalid Degree or Exam No.\r\n");
}

// The Import button makes the holding table first; when that fails nothing else happens.
TEST_F(CollegeImport, HoldingTableThatCannotBeMadeStopsBeforeTheQuestion) {
  sql("DROP TABLE TABUCOLLDATA");
  // A view takes the name of the holding table. The error expected below is SQLite's refusal to
  // index a view, so the step that makes the table must also create an index and must report its
  // failure.
  sql("CREATE VIEW TABUCOLLDATA AS SELECT 1 AS fdegree, 1 AS fregno, 1 AS fqpcode");
  ASSERT_TRUE(testing::writeXlsx(input.path, sheet({kGoodRow})));
  // Calls the outer function, since import_excel does not make the table. The workbook is valid,
  // so without the failure the question would be reached.
  EXPECT_EQ(importCollegeMarks(*db, op, input), Outcome::Failed);
  ASSERT_EQ(op.shown().size(), 1u);
  EXPECT_NE(op.shown()[0].find("views may not be indexed"), std::string::npos) << op.shown()[0];
  EXPECT_FALSE(fs::exists(errorPath()));
}

TEST_F(CollegeImport, ReadsAnXlsWorkbook) {
  input.path = data.file("college.xls");
  fs::copy_file(std::string(IMPORT_FIXTURES) + "/college.xls", input.path);
  EXPECT_EQ(import_excel(*db, op, input), Outcome::Completed);
  EXPECT_EQ(held(), "D1/A/00000001/S1010 qp=QP1 college=C01 entord=50926 C = 46/46\n");
  // The second row of the fixture has an empty answer book, 45 and then x. The first marks are
  // valid and written as read, and the line stops at the second.
  EXPECT_EQ(errors(), kHeader + "D1,A,,00000002,QP1,45,x,-1,-1,-1,Invalid Marks\r\n");
  EXPECT_EQ(op.shown().back(), summary(2, 1, 0, 1, errorPath()));
}

// Marks cells in a date or a time format, as LibreOffice saves them in either format, are read as
// the text shown and refused like any other text; numbers in other formats keep their value.
TEST_F(CollegeImport, DateAndTimeMarksAreInvalid) {
  for (const char* name : {"dates.xlsx", "dates.xls"}) {
    SCOPED_TRACE(name);
    sql("DELETE FROM TABUCOLLDATA");
    op = testing::TestOperator();
    input.path = data.file(name);
    fs::copy_file(std::string(IMPORT_FIXTURES) + "/" + name, input.path,
                  fs::copy_options::overwrite_existing);
    EXPECT_EQ(import_excel(*db, op, input), Outcome::Completed);
    // The first row fails at its date, so its second marks, 40, were not read and appear as -1.
    // The second row passes with 45 and fails at 12:00. The third has 45.5 and 40 and is stored as
    // 46.
    EXPECT_EQ(errors(), kHeader +
                            "D1,A,AB1,00000001,QP1,15/09/2020,-1,-1,-1,-1,Invalid Marks\r\n"
                            "D1,A,AB1,00000002,QP1,45,12:00,-1,-1,-1,Invalid Marks\r\n");
    EXPECT_EQ(held(), "D1/A/12345678/S1010 qp=QP1 college=C04 entord=50926 C = 46/46\n");
    EXPECT_EQ(op.shown().back(), summary(3, 1, 0, 2, errorPath()));
  }
}

// Stands outside the fixture so that the test controls both calls that make the table.
TEST(CollegeMarksTable, CreatedOnceWithItsColumnsInOrder) {
  testing::TempDir data;
  ASSERT_TRUE(sample::createExamDatabase(data.str(), "ORVA").ok());
  std::unique_ptr<Connection> db;
  ASSERT_TRUE(openEmbedded(data.str(), &db).ok());
  ASSERT_TRUE(db->setDefaultDatabase("ORVA").ok());
  ASSERT_TRUE(ensureCollegeMarksTable(*db).ok());
  // This row marks the table. If the second call dropped and made the table again, the count at
  // the end would be 0.
  ASSERT_TRUE(db->execute(db->sql().statement("INSERT INTO TABUCOLLDATA (fdegree) VALUES ('kept')")).ok());
  ASSERT_TRUE(ensureCollegeMarksTable(*db).ok());

  Rows rows;
  ASSERT_TRUE(db->query(db->sql().statement("SELECT name, type, \"notnull\" AS nn FROM pragma_table_info(?)",
                                            {std::string(tables::kCollegeMarks)}),
                        &rows)
                  .ok());
  std::string columns;
  for (size_t i = 0; i < rows.size(); ++i)
    columns += rows.text(i, "name") + " " + rows.text(i, "type") +
               (rows.text(i, "nn") == "0" ? "" : " NOT NULL") + "\n";
  // The embedded engine declares the marks as REAL, which has no limit on digits, so there the
  // ten-digit limit cannot come from the column type.
  EXPECT_EQ(columns,
            "fdegree TEXT\nfexamno TEXT\nfregno TEXT\nfregcode TEXT\nfsubcode TEXT\nfpacket TEXT\n"
            "fentord TEXT\nfmetype TEXT\nfmarks11 REAL\nfmarks12 REAL\nfqpcode TEXT\n");
  ASSERT_TRUE(db->query(db->sql().statement("SELECT fdegree FROM TABUCOLLDATA"), &rows).ok());
  EXPECT_EQ(rows.size(), 1u);
}

TEST(CollegeMarksTable, SqlServerDeclaresThePlannedTypes) {
  testing::CapturedFile out;
  auto recorder = makeRecorder(out.get(), "EXAM");
  ASSERT_TRUE(ensureCollegeMarksTable(*recorder).ok());
  const std::string printed = out.text();
  EXPECT_NE(
      printed.find("CREATE TABLE dbo.[TABUCOLLDATA] (fdegree varchar(10) NULL, fexamno varchar(10) NULL,"
                   " fregno varchar(50) NULL, fregcode varchar(50) NULL, fsubcode varchar(10) NULL,"
                   " fpacket varchar(10) NULL, fentord varchar(10) NULL, fmetype varchar(10) NULL,"
                   " fmarks11 decimal(12,2) NULL, fmarks12 decimal(12,2) NULL, fqpcode varchar(10) NULL)"),
      std::string::npos)
      << printed;
}

// Rounding goes towards positive infinity, so -1.5 gives -1 and -0.5 gives 0 without a sign. The
// value 45.000000000000001 must give 46: doubles near 45 lie about 7E-15 apart, so a conversion to
// double would lose the fraction and give 45. Blanks at the ends are dropped, but a tab is not.
TEST(MarksCeiling, DecimalNumbersOnly) {
  static const struct {
    const char* text;
    const char* ceiling;  // nullptr: not numeric
  } cases[] = {
      {"45", "45"},       {"45.5", "46"},
      {"5.25", "6"},      {" 45.0 ", "45"},
      {"-1", "-1"},       {"-0.5", "0"},
      {"-1.5", "-1"},     {"+3", "3"},
      {"5.", "5"},        {".5", "1"},
      {"0.001", "1"},     {"99.9", "100"},
      {"007", "7"},       {"45.000000000000001", "46"},
      {"", nullptr},      {" ", nullptr},
      {"-", nullptr},     {".", nullptr},
      {"4a", nullptr},    {"1E+20", nullptr},
      {"1,000", nullptr}, {"$5", nullptr},
      {"4 5", nullptr},   {"\t4", nullptr},
      {"--4", nullptr},
  };
  for (const auto& c : cases) {
    std::string ceiling;
    EXPECT_EQ(marksCeiling(c.text, &ceiling), c.ceiling != nullptr) << "'" << c.text << "'";
    // The result is compared only for numeric text. What the output holds after a refusal is left
    // open, so callers should not read it.
    if (c.ceiling != nullptr) {
      EXPECT_EQ(ceiling, c.ceiling) << "'" << c.text << "'";
    }
  }
}

// The error file as the disk holds it whenever the window's caption changes: each line is there as
// soon as its row is decided, not when the file is closed (a killed import leaves them behind).
class ErrorFileWatcher : public testing::TestOperator {
 public:
  explicit ErrorFileWatcher(std::string path) : path_(std::move(path)) {}
  void caption(std::string_view text) override {
    onDisk.push_back(testing::readFile(path_));
    TestOperator::caption(text);
  }
  std::vector<std::string> onDisk;

 private:
  std::string path_;
};

TEST_F(CollegeImport, ErrorFileLinesReachTheDiskAsTheirRowsAreDecided) {
  ErrorFileWatcher watcher(errorPath());
  ASSERT_TRUE(testing::writeXlsx(input.path, sheet({with(kGoodRow, A, std::string("D9")), kGoodRow})));
  EXPECT_EQ(import_excel(*db, watcher, input), Outcome::Completed);
  const std::string line = "D9,A,AB1,00000001,QP1,-1,-1,-1,-1,-1,Invalid Degree or Exam No.\r\n";
  EXPECT_EQ(watcher.onDisk, (std::vector<std::string>{kHeader + line, kHeader + line}));
}

#ifndef _WIN32  // a tmpfs of its own
// A CSV folder on a disk that fills up: the import stops at the first line the disk cannot take,
// with the failure reported, the accepted rows before that line stored and none after it.
TEST_F(CollegeImport, DiskFullStopsAtTheFirstLineThatCannotBeWritten) {
  const fs::path folder = home.path() / "CSV";
  if (mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=8k") != 0)
    GTEST_SKIP() << "a small tmpfs cannot be mounted here (mounting needs root): " << std::strerror(errno);
  struct Unmount {
    fs::path at;
    ~Unmount() { umount(at.c_str()); }
  } unmount{folder};
  // Rows of one student and paper, each accepted (an update of the one holding row, its marks
  // its place) followed by two rejected; far more lines than 8 KiB.
  std::vector<std::vector<Cell>> rows;
  for (int i = 0; i < 300; ++i) {
    rows.push_back(with(kGoodRow, F, static_cast<double>(i)));
    rows.push_back(with(kGoodRow, D, std::string("99999999")));
    rows.push_back(with(kGoodRow, A, std::string("D9")));
  }
  EXPECT_EQ(importRows(rows), Outcome::Failed);
  EXPECT_EQ(op.shown().back(), "[exclamation] Disk full: " + errorPath() + " 61");
  // Whole lines, then at most part of the one the disk could not take.
  const std::string file = errors();
  ASSERT_EQ(file.rfind(kHeader, 0), 0u);
  size_t lines = 0;
  for (size_t at = kHeader.size(); file.find("\r\n", at) != std::string::npos; at = file.find("\r\n", at) + 2)
    ++lines;
  ASSERT_GT(lines, 10u);
  ASSERT_LT(lines, rows.size() * 2 / 3);
  // The failing line is rejected line lines + 1, of sheet row group (lines + 1) / 2: the accepted
  // row of that group came before it.
  const int lastStored = static_cast<int>(lines / 2);
  EXPECT_EQ(held(), "D1/A/00000001/S1010 qp=QP1 college=C01 entord=50926 C = " + std::to_string(lastStored) +
                        "/" + std::to_string(lastStored) + "\n");
}
#endif

}  // namespace
}  // namespace quorvex
