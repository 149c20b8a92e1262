// The verification sheet over a real embedded examination database, read back from the workbook
// file as the spreadsheet application would open it.
#include "report/verification_sheet.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <charconv>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "db/tables.h"
#include "sample/schema.h"
#include "tests/report/xlsx_contents.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_operator.h"

namespace quorvex {
namespace {

using testing::XlsxContents;

// Result-table layouts as the procedures build them: code 005's own, and the general procedure's
// eleven common columns followed by the columns of the formula set.
const std::string kCode005Table =
    "FDEGREE TEXT, FEXAMNO TEXT, FREGNO TEXT, FSUBCODE TEXT, FCOLLCODE TEXT, FREGCODE TEXT,"
    " FMETYPE TEXT, FQPCODE TEXT, FMAXMARKS INTEGER, FTOTMARKS INTEGER, FPERCENT REAL, F50PER REAL,"
    " FIAMAX INTEGER, FIAMARKS REAL, FIAPER REAL, FIA50PER REAL, F100MARKS REAL, FSMAXMARKS INTEGER,"
    " FACTMARKS REAL, FUNIVMARKS REAL, FDELETED TEXT";
// Ends with a comma and a space so that a formula set's columns can follow directly. It must stay
// above the layouts built from it, because strings at namespace scope are initialized in the order
// they are written.
const std::string kGeneralCommon =
    "FDEGREE TEXT, FEXAMNO TEXT, FREGNO TEXT, FSUBCODE TEXT, FCOLLCODE TEXT, FREGCODE TEXT,"
    " FMETYPE TEXT, FQPCODE TEXT, FMAXMARKS INTEGER, FTOTMARKS INTEGER, FPERCENT2 REAL, ";
// Set A holds both FIAPER2 and FIAPER. The standard row gives them 12 and 75.25, so a sheet that
// listed the wrong one would show 12.
const std::string kSetATable =
    kGeneralCommon +
    "FPERCENT REAL, F50PER REAL, FIAMAX INTEGER, FIAMARKS REAL, FIAPER2 REAL, FIAPER REAL,"
    " FIA50PER REAL, F100MARKS REAL, FACTMARKS REAL, FUNIVMARKS REAL, FDELETED TEXT";
// Set B has neither FIAPER2 nor FEXTMARKS2. The refusal cases use that lack to make a query for
// the extra marks fail.
const std::string kSetBTable =
    kGeneralCommon +
    "FPERCENT REAL, F50PER REAL, FIAMAX INTEGER, FIAMARKS REAL, FIAPER REAL, FIA50PER REAL,"
    " F100MARKS REAL, FACTMARKS REAL, FUNIVMARKS REAL, FDELETED TEXT";
// Set D adds FEXTMARKS2, which the sheet lists under "Less IA", and FUNIVMARKS2, which it does not
// list: its standard value 99 appears in no expected record.
const std::string kSetDTable =
    kGeneralCommon +
    "FPERCENT REAL, F50PER REAL, FIAMAX INTEGER, FIAMARKS REAL, FIAPER REAL, FIA50PER REAL,"
    " F100MARKS REAL, FACTMARKS REAL, FEXTMARKS2 REAL, FUNIVMARKS REAL, FUNIVMARKS2 REAL, FDELETED TEXT";

// One value per column, each different, so that a column shown in the wrong place shows.
const std::map<std::string, Value> kStandardRow = {
    {"FDEGREE", "BSC"},   {"FEXAMNO", "C"},         {"FREGNO", "00000001"}, {"FSUBCODE", "S1010"},
    {"FCOLLCODE", "C01"}, {"FREGCODE", "00000001"}, {"FMETYPE", "C"},       {"FQPCODE", "Q101"},
    {"FMAXMARKS", 600LL}, {"FTOTMARKS", 450LL},     {"FPERCENT2", 11.0},    {"FPERCENT", 75.0},
    {"F50PER", 37.5},     {"FIAMAX", 20LL},         {"FIAMARKS", 15.0},     {"FIAPER2", 12.0},
    {"FIAPER", 75.25},    {"FIA50PER", 37.63},      {"F100MARKS", 75.13},   {"FSMAXMARKS", 100LL},
    {"FACTMARKS", 76.0},  {"FEXTMARKS2", 61.0},     {"FUNIVMARKS", 77.0},   {"FUNIVMARKS2", 99.0},
    {"FDELETED", "F"},
};

// "BSC" and "3" are the texts of the degree and semester boxes that SetUp fills in; the rest is
// fixed.
constexpr const char* kTitle = "BSC, 3 - MARKS VERIFICATION SHEET - CALCULATED BASED ON COVID GUIDELINES";

class VerificationSheetTest : public ::testing::Test {
 public:  // the verbs are also used by the cases' arrangements
  void SetUp() override {
    // The database must exist before it is opened, and be open before it can be made the default;
    // later statements name their tables without a database.
    ASSERT_TRUE(sample::createExamDatabase(dir.str(), "CURR").ok());
    ASSERT_TRUE(openEmbedded(dir.str(), &conn).ok());
    ASSERT_TRUE(conn->setDefaultDatabase("CURR").ok());
    op.setWorkbookPath(dir.file("verification.xlsx"));
    controls.text = {"BSC", "3", "00000001", "00000099", "OCT19", "CURR"};
    // Only the name is set here. The table itself is left to each test, because its columns depend
    // on the code group, and one case needs it to be missing.
    state.resultTable = std::string(tables::kResultTable);
    // The subject's code and sub-code together match a result's FSUBCODE: S101 with 0 is the S1010
    // of the standard row. S1011 has no subject row, so such a record gets no name.
    subject("BSC", "C", "S101", "0", "Physics", 80);
    subject("BSC", "C", "S102", "0", "Chemistry", 70);
  }

  void exec(const std::string& sql, std::vector<Value> params = {}) {
    Status s = conn->execute(conn->sql().statement(sql, std::move(params)));
    ASSERT_TRUE(s.ok()) << s.report() << "\n" << sql;
  }
  void resultTable(const std::string& columns) {
    exec("CREATE TABLE " + conn->sql().table(state.resultTable) + " (" + columns + ")");
    for (std::string column :
         {"FDEGREE",  "FEXAMNO", "FREGNO",     "FSUBCODE",   "FCOLLCODE", "FMAXMARKS", "FTOTMARKS",
          "FPERCENT", "F50PER",  "FIAMAX",     "FIA50PER",   "F100MARKS", "FACTMARKS", "FUNIVMARKS",
          "FIAMARKS", "FIAPER",  "FEXTMARKS2", "FSMAXMARKS", "FPERCENT2", "FIAPER2",   "FUNIVMARKS2",
          "FREGCODE", "FMETYPE", "FQPCODE",    "FDELETED"})
      if (columns.find(column + " ") != std::string::npos) columns_.push_back(column);
  }
  void subject(const std::string& degree, const std::string& exam, const std::string& code,
               const std::string& sub, const std::string& name, long long max) {
    exec("INSERT INTO " + conn->sql().table(tables::kSubject) +
             " (fdegree, fexamno, fsubcode, fssubcode, fsubname, fsmaxmarks, fmaxmarks, fvalmax)"
             " VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
         {degree, exam, code, sub, name, max, 100LL, 55LL});
  }
  // A result row: the standard values, with `changes` in place of some.
  void result(const std::map<std::string, Value>& changes = {}) {
    std::string names, marks;
    std::vector<Value> values;
    for (const std::string& column : columns_) {
      names += (names.empty() ? "" : ", ") + column;
      marks += marks.empty() ? "?" : ", ?";
      auto changed = changes.find(column);
      values.push_back(changed != changes.end() ? changed->second : kStandardRow.at(column));
    }
    exec("INSERT INTO " + conn->sql().table(state.resultTable) + " (" + names + ") VALUES (" + marks + ")",
         values);
  }

  // `count` result rows of the standard values, register numbers 00000001 upwards, in one statement.
  void manyResults(long long count) {
    // The values are written into the SQL as literals and not bound, since they are the same for
    // each row and just the register number varies.
    std::string names, values;
    for (const std::string& column : columns_) {
      names += (names.empty() ? "" : ", ") + column;
      if (!values.empty()) values += ", ";
      if (column == "FREGNO") {
        // SQLite's printf pads the counter to eight digits: 1 gives 00000001 and 3000 gives
        // 00003000, so text order is also number order.
        values += "printf('%08d', i)";
      } else {
        const Value& v = kStandardRow.at(column);
        // Texts are quoted without doubling apostrophes inside them, so the standard row must not
        // contain any.
        values += std::holds_alternative<std::string>(v) ? "'" + toText(v) + "'" : toText(v);
      }
    }
    // The recursive query counts from 1 and adds 1 while i is below the bound count: for 3 it
    // yields 1, 2 and 3. As the first row comes before the test, the count must be at least 1.
    exec("WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < ?) INSERT INTO " +
             conn->sql().table(state.resultTable) + " (" + names + ") SELECT " + values + " FROM k",
         {count});
  }

  Status run(const std::string& univCode) {
    return Gen_Rep(*conn, op, universityRules(univCode).sheet, controls, state);
  }
  // Runs the sheet and reads back the workbook it wrote.
  XlsxContents sheet(const std::string& univCode) {
    Status s = run(univCode);
    EXPECT_TRUE(s.ok()) << s.report();
    EXPECT_EQ(op.messages(), std::vector<std::string>{});
    EXPECT_EQ(op.shownWorkbooks(), std::vector<std::string>{dir.file("verification.xlsx")});
    XlsxContents contents(dir.file("verification.xlsx"));
    EXPECT_EQ(contents.error(), "");
    return contents;
  }

  // Declared first and so destroyed last, after the connection to the database inside it is
  // closed.
  testing::TempDir dir;
  std::unique_ptr<Connection> conn;
  testing::TestOperator op;
  PromoteControls controls;
  PromoteState state;
  std::vector<std::string> columns_;
  // A member, so that a case's arrangement can choose another code before the run; 001 belongs to
  // the general group.
  std::string univCode_ = "001";
};

// The headings of row 2 and the first record, per code group.
struct GroupCase {
  // table points at one of the layout strings above, which live as long as the program. titleRange
  // is written out by hand, so it is checked apart from the number of headings: code 005 has nine
  // common and six own columns, fifteen in all, and ends at O.
  const char* name;
  const char* univCode;
  const std::string* table;
  const char* titleRange;
  std::vector<std::string> headings;
  std::string firstRecord;
};

// The nine columns that every group in the table below starts with.
const std::vector<std::string> kFirstNine = {"Degree",    "Exam",      "Reg. No.", "Sub. Code", "Sub. Name",
                                             "Max Marks", "Coll Code", "Prev Max", "Prev Sec"};
std::vector<std::string> headings(std::vector<std::string> rest) {
  std::vector<std::string> all = kFirstNine;
  all.insert(all.end(), rest.begin(), rest.end());
  return all;
}
// The 80 after the name comes from the subject table: the standard row's own FSMAXMARKS is 100,
// and its FMAXMARKS of 600 stands further on under "Prev Max". The closing bar lets a group's own
// values follow directly.
const std::string kFirstNineValues = "'BSC'|'C'|'00000001'|'S1010'|'Physics'|80|'C01'|600|450|";

// Codes 023 and 036 use the same layout and values but expect different headings, so the wording
// must follow the code and not the columns found in the table.
const GroupCase kGroupCases[] = {
    {"Code005", "005", &kCode005Table, "A1:O1",
     headings({"Percent", "50 Per\r\n(A)", "Coll. Max.", "Coll. Marks\r\n(B)", "A+B (F)",
               "Th. / Pr Marks\r\n(Rounded)"}),
     kFirstNineValues + "75|37.5|20|37.63|75.13|76"},
    {"ExtraMarksCode011", "011", &kSetDTable, "A1:R1",
     headings({"Percent", "50 Per\r\n(A)", "IA Max", "IA Sec\r\n(I)", "IA Per", "IA 50 Per\r\n(B)", "A+B (F)",
               "To Sub Max", "Less IA", "Univ. Marks\r\n(F-I)"}),
     kFirstNineValues + "75|37.5|20|15|75.25|37.63|75.13|76|61|77"},
    {"Code023", "023", &kSetATable, "A1:R1",
     headings({"Scaled to Th. / Pr. Max\r\n(A)", "A / 2\r\n(B)", "IA Max", "IA Sec\r\n(I)",
               "Scaled to Th. / Pr. Max\r\n(C)", "C / 2\r\n(D)", "B + D", "To Sub Max",
               "Th. / Pr Marks\r\n(Rounded)"}),
     kFirstNineValues + "75|37.5|20|15|75.25|37.63|75.13|76|77"},
    {"Code001", "001", &kSetBTable, "A1:R1",
     headings({"Percent", "50 Per\r\n(A)", "IA Max", "IA Sec\r\n(I)", "IA Per", "IA 50 Per\r\n(B)", "A+B (F)",
               "To Sub Max", "Th. / Pr Marks\r\n(Rounded)"}),
     kFirstNineValues + "75|37.5|20|15|75.25|37.63|75.13|76|77"},
    {"Code036IsNotCode023", "036", &kSetATable, "A1:R1",
     headings({"Percent", "50 Per\r\n(A)", "IA Max", "IA Sec\r\n(I)", "IA Per", "IA 50 Per\r\n(B)", "A+B (F)",
               "To Sub Max", "Th. / Pr Marks\r\n(Rounded)"}),
     kFirstNineValues + "75|37.5|20|15|75.25|37.63|75.13|76|77"},
};

// Writes the headings the way rowDump writes text cells, so that {"A", "B"} becomes 'A'|'B'.
std::string quoted(const std::vector<std::string>& texts) {
  std::string out;
  for (const std::string& t : texts) out += (out.empty() ? "'" : "|'") + t + "'";
  return out;
}

TEST_F(VerificationSheetTest, TitleHeadingsAndColumnsFollowTheCodeGroup) {
  for (const GroupCase& c : kGroupCases) {
    SCOPED_TRACE(c.name);
    // All cases share one database and one workbook path, so the table, the column list and the
    // operator are made new for each.
    exec("DROP TABLE IF EXISTS " + conn->sql().table(state.resultTable));
    // Left as it was, the list would still hold the last layout's columns, and the INSERT would
    // name columns twice or ones the new table lacks.
    columns_.clear();
    op = testing::TestOperator();
    op.setWorkbookPath(dir.file("verification.xlsx"));
    resultTable(*c.table);
    result();

    XlsxContents xlsx = sheet(c.univCode);
    EXPECT_EQ(xlsx.rowDump(1), "'" + std::string(kTitle) + "'");
    EXPECT_EQ(xlsx.merges(), std::vector<std::string>{c.titleRange});
    EXPECT_EQ(xlsx.rowDump(2), quoted(c.headings));
    EXPECT_EQ(xlsx.rowDump(3), c.firstRecord);
    // The title, the headings and one record, with no empty row between them or after them.
    EXPECT_EQ(xlsx.rowNumbers(), (std::vector<int>{1, 2, 3}));
  }
}

TEST_F(VerificationSheetTest, RecordsFollowInQueryOrderWithNumbersAsNumbersAndNullsEmpty) {
  resultTable(kSetBTable);
  // The rows go in out of order on purpose. Each differs from the standard row in one or two
  // fields, so its place in the sheet shows which field it was sorted by.
  result({{"FREGNO", "00000002"}});
  result({{"FSUBCODE", "S1020"}});
  result({{"FIAMARKS", Value()}, {"F100MARKS", Value()}});
  result({{"FDEGREE", "BCA"}, {"FREGNO", "00000009"}});  // a degree without subject rows
  result({{"FEXAMNO", "B"}});
  result({{"FSUBCODE", "S1011"}, {"FREGNO", "00000003"}});  // a sub-paper without a subject row

  XlsxContents xlsx = sheet("001");
  std::vector<std::string> listed;
  for (int row = 3; row <= 8; ++row) listed.push_back(xlsx.rowDump(row, 6));
  // The order is degree, exam, register number, subject code: BCA precedes BSC, exam B precedes C,
  // and S1010 precedes S1020 for the same student. Records without a matching subject row keep
  // their place with name and maximum empty. BCA is listed although the degree box says BSC, so
  // the box does not filter the records.
  EXPECT_EQ(listed, (std::vector<std::string>{
                        "'BCA'|'C'|'00000009'|'S1010'||",
                        "'BSC'|'B'|'00000001'|'S1010'||",
                        "'BSC'|'C'|'00000001'|'S1010'|'Physics'|80",
                        "'BSC'|'C'|'00000001'|'S1020'|'Chemistry'|70",
                        "'BSC'|'C'|'00000002'|'S1010'|'Physics'|80",
                        "'BSC'|'C'|'00000003'|'S1011'||",
                    }));
  // Row 5 is the record with two nulls: the cells for FIAMARKS and F100MARKS are empty, and the
  // marks after them do not move to the left.
  EXPECT_EQ(xlsx.rowDump(5), kFirstNineValues + "75|37.5|20||75.25|37.63||76|77");
  EXPECT_EQ(xlsx.rowNumbers(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));

  // A register number keeps its leading zeros as text; marks are numbers a sum can add.
  EXPECT_EQ(xlsx.cell("C5").kind, testing::Cell::Text);
  EXPECT_EQ(xlsx.cell("F5").kind, testing::Cell::Number);
  EXPECT_EQ(xlsx.cell("H5").kind, testing::Cell::Number);
  EXPECT_EQ(xlsx.cell("K5").kind, testing::Cell::Number);
  EXPECT_EQ(xlsx.cell("M5").kind, testing::Cell::Blank);
}

// The procedures' result table declares its text columns as the engine's convention does, so the
// records follow the server's order of register numbers: 'a' and 'A' together, before 'B'.
TEST_F(VerificationSheetTest, RegisterNumbersFollowTheServersOrder) {
  // Swaps the plain TEXT type for the one the dialect uses, because in SQLite the declaration of a
  // column settles how it sorts. Under plain byte order the capitals would come first: A0003,
  // B0004, a0001, b0002.
  std::string columns = kSetBTable;
  const std::string text = " " + conn->sql().dialect().columnType(ColumnType::Varchar50);
  // The search goes on behind the inserted type, so the new text is not searched again.
  for (size_t at = columns.find(" TEXT"); at != std::string::npos;
       at = columns.find(" TEXT", at + text.size()))
    columns.replace(at, 5, text);
  resultTable(columns);
  for (const char* regNo : {"b0002", "A0003", "a0001", "B0004 "}) result({{"FREGNO", regNo}});

  XlsxContents xlsx = sheet("001");
  std::vector<std::string> listed;
  for (int row = 3; row <= 6; ++row) listed.push_back(xlsx.rowDump(row, 3));
  // The blank at the end of 'B0004 ' must reach the cell as well; it is not trimmed on the way.
  EXPECT_EQ(listed, (std::vector<std::string>{"'BSC'|'C'|'a0001'", "'BSC'|'C'|'A0003'", "'BSC'|'C'|'b0002'",
                                              "'BSC'|'C'|'B0004 '"}));
}

TEST_F(VerificationSheetTest, TitleKeepsTheBoxesTextsAsTyped) {
  // The blanks around the degree and after the semester must stay, which is why the expected title
  // has a blank before its first comma and two before the dash.
  controls.text[kDegree] = " BSC ";
  controls.text[kSemester] = "3 ";
  resultTable(kSetBTable);
  result();
  XlsxContents xlsx = sheet("001");
  EXPECT_EQ(xlsx.cell("A1").text,
            " BSC , 3  - MARKS VERIFICATION SHEET - CALCULATED BASED ON COVID GUIDELINES");
}

TEST_F(VerificationSheetTest, WholeSheetIsSizeTenCentredWrappedWithBoldTitleRowsAndNamesFromTheLeft) {
  resultTable(kSetDTable);
  result();
  // The null gives row 4 a blank cell among the filled ones, so the format of empty cells inside
  // the records is checked too.
  result({{"FREGNO", "00000002"}, {"FIAMARKS", Value()}});
  XlsxContents xlsx = sheet("011");

  for (int row = 1; row <= 4; ++row) {
    // Nineteen columns are the nine common ones and the ten of the extra-marks group, the widest
    // of the groups tested here.
    for (int column = 1; column <= 19; ++column) {
      std::string ref = testing::columnLetters(column) + std::to_string(row);
      SCOPED_TRACE(ref);
      testing::CellStyle style = xlsx.styleOf(ref);
      EXPECT_EQ(style.fontSize, 10);
      EXPECT_EQ(style.vertical, "center");
      EXPECT_TRUE(style.wrap);
      EXPECT_EQ(style.bold, row <= 2);
      // The merged title shows with the format of its first cell.
      EXPECT_EQ(style.horizontal, column == 5 && row > 1 ? "left" : "center");
    }
  }

  // Cells not written take the column's format: the whole sheet, column 5 from the left.
  std::vector<std::string> columns;
  // A col element covers a range of columns and names its format by index, which style() looks up.
  for (const testing::XmlElement* col : xlsx.sheet().findAll("col")) {
    testing::CellStyle style = xlsx.style(std::atoi(col->attr("style").c_str()));
    columns.push_back(col->attr("min") + "-" + col->attr("max") + " " + style.horizontal +
                      (style.wrap ? " wrap " : " ") + std::to_string(int(style.fontSize)) +
                      (col->has("customWidth") ? " width" : ""));
  }
  // The ranges join up from 1 to 16384, the last column a worksheet has. None ends in " width", so
  // the column widths are left at the application's own.
  EXPECT_EQ(columns,
            (std::vector<std::string>{"1-4 center wrap 10", "5-5 left wrap 10", "6-16384 center wrap 10"}));

  for (const testing::XmlElement* row : xlsx.sheet().findAll("row")) {
    SCOPED_TRACE(row->attr("r"));
    EXPECT_EQ(row->attr("ht"), "20");
  }
  // The default height covers the rows that hold no cells; the loop above covers those written in
  // the file.
  const testing::XmlElement* rowDefaults = xlsx.sheet().find("sheetFormatPr");
  ASSERT_NE(rowDefaults, nullptr);
  EXPECT_EQ(rowDefaults->attr("defaultRowHeight"), "20");

  const testing::XmlElement* selection = xlsx.sheet().find("selection");
  ASSERT_NE(selection, nullptr);
  // The cursor waits on the first record, below the title and the headings.
  EXPECT_EQ(selection->attr("activeCell"), "A3");
  EXPECT_EQ(selection->attr("sqref"), "A3");
}

TEST_F(VerificationSheetTest, PageIsSetUpForPrinting) {
  resultTable(kCode005Table);
  result();
  XlsxContents xlsx = sheet("005");
  const testing::XmlElement& ws = xlsx.sheet();

  const testing::XmlElement* page = ws.find("pageSetup");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->attr("orientation"), "landscape");
  EXPECT_EQ(page->attr("paperSize"), "9");
  EXPECT_EQ(page->attr("scale"), "96");
  // The comparisons with NE also accept a missing attribute, as a workbook may leave out a setting
  // that has its default value.
  EXPECT_NE(page->attr("pageOrder"), "overThenDown");
  // Fitting to a number of pages would take the place of the fixed scale of 96 percent.
  EXPECT_FALSE(page->has("fitToWidth"));
  EXPECT_NE(page->attr("blackAndWhite"), "1");
  EXPECT_NE(page->attr("draft"), "1");

  const testing::XmlElement* margins = ws.find("pageMargins");
  ASSERT_NE(margins, nullptr);
  EXPECT_EQ(margins->attr("left") + " " + margins->attr("right") + " " + margins->attr("top") + " " +
                margins->attr("bottom") + " " + margins->attr("header") + " " + margins->attr("footer"),
            "0.3 0.3 0.5 0.5 0.3 0.3");

  const testing::XmlElement* footer = ws.find("oddFooter");
  ASSERT_NE(footer, nullptr);
  // In a footer &C centres what follows, &P is the page number and &N the number of pages, so the
  // second of five pages reads "2 / 5".
  EXPECT_EQ(footer->text, "&C&P / &N");
  const testing::XmlElement* header = ws.find("oddHeader");
  // No header element and an empty one both print nothing, so either will do.
  EXPECT_TRUE(header == nullptr || header->text.empty());

  const testing::XmlElement* print = ws.find("printOptions");
  ASSERT_NE(print, nullptr);
  EXPECT_EQ(print->attr("gridLines"), "1");
  EXPECT_EQ(print->attr("horizontalCentered"), "1");
  EXPECT_NE(print->attr("verticalCentered"), "1");
  EXPECT_NE(print->attr("headings"), "1");

  std::vector<std::string> names;
  for (const testing::XmlElement* name : xlsx.workbook().findAll("definedName"))
    names.push_back(name->attr("name") + " " + name->attr("localSheetId") + " " + name->text);
  // Rows 1 and 2 are repeated at the top of each printed page. The 0 ties the name to the first
  // sheet.
  EXPECT_EQ(names, std::vector<std::string>{"_xlnm.Print_Titles 0 Sheet1!$1:$2"});
}

// What the operator is told, and whether a workbook is shown, when the sheet cannot be made.
struct RefusalCase {
  // arrange works on the fixture after it has been reset, so a case states only what differs from
  // an empty database with a usable path.
  const char* name;
  std::function<void(VerificationSheetTest&)> arrange;
  std::vector<std::string> shown;  // "*" ends a line whose rest varies
  bool failure;                    // the returned status is the failure shown
  int number;                      // its number, when the program chooses it (0: the engine's)
  bool fileWritten;
};

bool matches(const std::vector<std::string>& shown, const std::vector<std::string>& expected) {
  // The number of lines must agree, so an extra message to the operator fails the case even if the
  // expected ones are there.
  if (shown.size() != expected.size()) return false;
  for (size_t i = 0; i < shown.size(); ++i) {
    const std::string& e = expected[i];
    bool prefix = !e.empty() && e.back() == '*';
    // A star compares the beginning alone: "[exclamation] File not found: *" accepts any path
    // after the colon. Without one the line must be equal. rfind with position 0 looks for the
    // text at the very start and nowhere else.
    if (prefix ? shown[i].rfind(e.substr(0, e.size() - 1), 0) != 0 : shown[i] != e) return false;
  }
  return true;
}

TEST_F(VerificationSheetTest, EmptyResultsAndFailuresAreShownAndTheCallerCarriesOn) {
  const RefusalCase cases[] = {
      {"EmptyResultTable",
       [](VerificationSheetTest& t) { t.resultTable(kSetBTable); },
       {"[exclamation] No Records found!!", "[focus] 0"},
       false,
       0,
       false},
      {"ResultTableMissing",
       [](VerificationSheetTest&) {},
       {"[exclamation] Invalid object name 'tmppromot2'.*"},
       true,
       0,
       false},
      {"ResultTableLacksAColumnOfTheGroup",
       [](VerificationSheetTest& t) {
         t.resultTable(kSetBTable);  // set B has no FEXTMARKS2, which the extra-marks codes list
         t.result();
         t.univCode_ = "011";
       },
       {"[exclamation] no such column: a.fextmarks2*"},
       true,
       0,
       false},
      {"WorkbookCannotBeWritten",
       [](VerificationSheetTest& t) {
         t.resultTable(kSetBTable);
         t.result();
         t.op.setWorkbookPath(t.dir.file("no-such-folder/verification.xlsx"));
       },
       {"[exclamation] Verification sheet not written to '*"},
       true,
       75,
       false},
      {"WorkbookCannotBeShown",
       [](VerificationSheetTest& t) {
         t.resultTable(kSetBTable);
         t.result();
         t.op.failShowingWorkbooks(true);
       },
       {"[exclamation] File not found: *"},
       true,
       53,
       true},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    exec("DROP TABLE IF EXISTS " + conn->sql().table(state.resultTable));
    std::filesystem::remove(dir.file("verification.xlsx"));
    columns_.clear();
    univCode_ = "001";
    op = testing::TestOperator();
    op.setWorkbookPath(dir.file("verification.xlsx"));
    c.arrange(*this);

    Status s = run(univCode_);
    EXPECT_TRUE(matches(op.shown(), c.shown)) << ::testing::PrintToString(op.shown());
    if (c.number != 0) {
      EXPECT_EQ(s.number(), c.number) << s.report();
    }
    EXPECT_EQ(s.ok(), !c.failure);
    EXPECT_EQ(op.lastPointer(), Pointer::Hourglass);
    EXPECT_EQ(op.shownWorkbooks(), std::vector<std::string>{});
    EXPECT_EQ(std::filesystem::exists(dir.file("verification.xlsx")), c.fileWritten);
    if (!s.ok()) {
      EXPECT_EQ(op.messages(), std::vector<std::string>{"[exclamation] " + s.report()});
    }
  }
}

TEST_F(VerificationSheetTest, DecimalsAreTheFifteenDigitValuesTheyStandFor) {
  resultTable(kSetBTable);
  // What the engine's arithmetic can leave one step beside the decimal: 77.71 + 1 ulp, 0.1 + 0.2.
  const double nextAbove7771 = std::nextafter(77.71, 100.0);
  // In binary 0.1 + 0.2 is 0.30000000000000004. Rounded to fifteen significant digits it is 0.3,
  // while a third becomes 0.333333333333333, which is a different double from 1.0 / 3.0. The
  // 33.675 is there to show that a third decimal is kept and not rounded to two.
  result({{"FPERCENT", nextAbove7771}, {"F50PER", 0.1 + 0.2}, {"FIAPER", 33.675}, {"F100MARKS", 1.0 / 3.0}});
  XlsxContents xlsx = sheet(univCode_);
  static const struct {
    const char* cell;
    double value;  // the decimal, as the nearest double
    const char* shortest;
  } cases[] = {
      {"J3", 77.71, "77.71"},
      {"K3", 0.3, "0.3"},
      {"N3", 33.675, "33.675"},
      {"P3", 0.333333333333333, "0.333333333333333"},
  };
  for (const auto& c : cases) {
    const testing::Cell cell = xlsx.cell(c.cell);
    ASSERT_EQ(cell.kind, testing::Cell::Number) << c.cell;
    // The file's own digits are the library's; they read back as exactly the decimal's double.
    EXPECT_EQ(std::stod(cell.text), c.value) << c.cell << " holds " << cell.text;
    // to_chars gives the fewest digits that read back as the same double, so a value one step off
    // would show a long tail. It writes no end mark, so the zero is put where it stopped.
    char shortest[40];
    *std::to_chars(shortest, shortest + sizeof shortest, std::stod(cell.text)).ptr = '\0';
    EXPECT_STREQ(shortest, c.shortest) << c.cell;
  }
}

// Runs the sheet that is to fail and checks that nothing is left at the path or beside it.
void expectNoWorkbookLeft(VerificationSheetTest& t, const std::string& path) {
  EXPECT_FALSE(std::filesystem::exists(path)) << path;
  EXPECT_FALSE(std::filesystem::exists(path + ".part")) << path;
  // Only the examination database (and its journal files) stays in the folder.
  for (const auto& entry : std::filesystem::directory_iterator(t.dir.path()))
    EXPECT_TRUE(entry.path().filename().string().starts_with("CURR.sqlite"))
        << "left behind: " << entry.path();
}

// The failures below are made with POSIX's own means (a file-size limit, a small tmpfs, /dev/null),
// which Windows lacks; tests/README.md lists them.
#ifndef _WIN32
TEST_F(VerificationSheetTest, AFailedSheetLeavesNoFileAtThePath) {
  const std::string path = dir.file("verification.xlsx");
  resultTable(kSetBTable);
  manyResults(3000);
  // An older sheet at the path is not this run's sheet: it goes too.
  std::ofstream(path) << "an older sheet";

  // A disk that fills while the workbook is written: no file may grow beyond 16 KiB.
  signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  small.rlim_cur = 16 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  Status s = run(univCode_);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);

  EXPECT_EQ(s.number(), 75) << s.report();
  EXPECT_EQ(op.messages(), std::vector<std::string>{"[exclamation] " + s.report()});
  EXPECT_EQ(op.shownWorkbooks(), std::vector<std::string>{});
  expectNoWorkbookLeft(*this, path);

  // The same records where nothing stops them: the workbook is there.
  op = testing::TestOperator();
  op.setWorkbookPath(path);
  XlsxContents xlsx = sheet(univCode_);
  EXPECT_EQ(xlsx.rowNumbers().back(), 3002);
}

TEST_F(VerificationSheetTest, AFullDiskLeavesNoFileAtThePath) {
  // A real file system that fills up: a tmpfs of 256 KiB, which only root may mount.
  const std::string small = dir.file("small-disk");
  // The folder serves as the mount point; what is mounted on it hides it until the unmount.
  std::filesystem::create_directory(small);
  if (geteuid() != 0 || mount("tmpfs", small.c_str(), "tmpfs", 0, "size=256k") != 0)
    GTEST_SKIP() << "mounting a small tmpfs needs root; the file-size limit case covers the same failure";
  const std::string path = small + "/verification.xlsx";
  op.setWorkbookPath(path);
  resultTable(kSetBTable);
  // The rows go into the database outside the small disk, so the workbook is what has to fill it.
  manyResults(20000);
  Status s = run(univCode_);
  // Looked up while the disk is still mounted: after the unmount the path leads to the empty
  // folder beneath, and the check would pass whatever was left.
  const bool leftOver = std::filesystem::exists(path) || std::filesystem::exists(path + ".part") ||
                        !std::filesystem::is_empty(small);
  // Detached: libxlsxwriter keeps one of its (deleted) working files open after a failed close.
  umount2(small.c_str(), MNT_DETACH);
  // The checks wait until the disk is detached, so that a failed one cannot leave it mounted.
  EXPECT_EQ(s.number(), 75) << s.report();
  EXPECT_EQ(op.messages(), std::vector<std::string>{"[exclamation] " + s.report()});
  EXPECT_FALSE(leftOver);
}

TEST_F(VerificationSheetTest, APathThatIsNoFileIsRefusedAndLeftAlone) {
  resultTable(kSetBTable);
  result();
  op.setWorkbookPath("/dev/null");
  Status s = run(univCode_);
  EXPECT_EQ(s.number(), 75) << s.report();
  EXPECT_EQ(op.messages(), std::vector<std::string>{"[exclamation] " + s.report()});
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
  EXPECT_FALSE(std::filesystem::exists("/dev/null.part"));
}
#endif

TEST_F(VerificationSheetTest, MoreRecordsThanASheetHoldsLeaveNoFile) {
  const std::string path = dir.file("verification.xlsx");
  resultTable(kCode005Table);
  // One record too many: 1,048,576 rows less the two for title and headings leave 1,048,574.
  manyResults(1048575);
  Status s = run("005");
  EXPECT_EQ(s.report(),
            "The verification sheet cannot hold more than 1,048,574 records (a worksheet has 1,048,576 rows, "
            "two of them the title and headings) 1004");
  EXPECT_EQ(op.messages(), std::vector<std::string>{"[exclamation] " + s.report()});
  EXPECT_EQ(op.shownWorkbooks(), std::vector<std::string>{});
  // The refusal must also clear up whatever had been written by the time the limit was met.
  expectNoWorkbookLeft(*this, path);
}

// The listing gives a result row once for each subject row of its paper: two subject rows whose codes
// join to the same paper (S101 + 0, S10 + 10) make half a sheet of results more than a sheet holds.
// The refusal comes from the count, before the first record: a workbook begun where a folder stands
// would be refused with 75 instead.
TEST_F(VerificationSheetTest, RecordsAreCountedOncePerSubjectRowOfThePaper) {
  op.setWorkbookPath(dir.str());
  subject("BSC", "C", "S10", "10", "Physics (joined otherwise)", 80);
  resultTable(kCode005Table);
  manyResults(524288);
  Status s = run("005");
  EXPECT_EQ(s.number(), 1004) << s.report();
  EXPECT_EQ(op.shownWorkbooks(), std::vector<std::string>{});
}

}  // namespace
}  // namespace quorvex
