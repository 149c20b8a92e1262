/*
 * Builds the SQL statements, sheets and expected texts that the import tests share, and turns an
 * import's outcome into one comparable text. The reference data and the sheets are two halves of
 * one design: each kind of sheet row relies on which students, papers and marks rows the SQL put
 * in, so a change to one usually needs the other and the recorded files changed too. A test runs
 * the reference statements in order, has the holding table made, adds any holding rows, writes a
 * sheet and imports it. importResults then gathers messages, captions and holding rows, and
 * compareWithRecorded checks them against the files on disk.
 */
#include "tests/import/import_cases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace quorvex::testing {

namespace {

// Fourteen full rounds of the twenty row kinds in mixedRow. It stays below kStudents, so a
// register number made from a row's own number belongs to a D1 student.
constexpr int kSheetRows = 280;
constexpr int kStudents = 400;

// Pads to four digits, so 7 gives R0007. Sheets and reference data both build their numbers here
// and therefore agree.
std::string regNo(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "R%04d", n);
  return text;
}

// INSERT INTO <table> VALUES (...), (...): several hundred rows per statement keep the set-up quick on
// a server.
void insertRows(std::vector<std::string>* sql, const std::string& table,
                const std::vector<std::string>& rows) {
  // T-SQL takes at most 1000 rows in one VALUES list, so this must stay below that. The 451
  // student rows, for example, become one statement of 400 and one of 51; an empty list adds no
  // statement.
  constexpr size_t kPerStatement = 400;
  for (size_t at = 0; at < rows.size(); at += kPerStatement) {
    std::string text = "INSERT INTO " + table + " VALUES ";
    for (size_t i = at; i < std::min(rows.size(), at + kPerStatement); ++i)
      text += (i == at ? "" : ", ") + rows[i];
    sql->push_back(text);
  }
}

// Adds the quotes only, so the text must hold no apostrophe; sqlText doubles those.
std::string quoted(const std::string& s) { return "'" + s + "'"; }
std::string tuple(const std::vector<std::string>& values) {
  std::string t = "(";
  for (size_t i = 0; i < values.size(); ++i) t += (i == 0 ? "" : ", ") + values[i];
  return t + ")";
}

// The seven cells stand under the first seven titles. A std::monostate in one of the Cell
// parameters leaves that cell empty.
std::vector<Cell> row(const std::string& degree, const std::string& exam, Cell answerBook, Cell reg,
                      const std::string& qp, Cell first, Cell second) {
  return {degree, exam, std::move(answerBook), std::move(reg), qp, std::move(first), std::move(second)};
}

std::vector<Cell> titles() {
  // Ten titles against the seven cells of a data row: M3, M4 and Md have no cells below them.
  std::vector<Cell> t;
  for (const char* name : {"Degree", "Exam", "AnsBook", "RegNo", "QPCode", "M1", "M2", "M3", "M4", "Md"})
    t.emplace_back(std::string(name));
  return t;
}

// Sheet row i (from 1) by its kind, i % 20.
std::vector<Cell> mixedRow(int i, const SheetRows& before) {
  // Differs from row to row, except where a case below leaves it out, replaces it or copies an
  // earlier row.
  const std::string book = "AB" + std::to_string(i);
  const std::string n = regNo(i);
  switch (i % 20) {
    // Every twentieth row, with a half mark: row 20 gives 20.5 and row 100 gives 3.5. Row 20 meets
    // the R0020 row of earlierHoldingRows.
    case 0: return row("D1", "A", book, n, "QP1", (i % 97) + 0.5, 10.0);
    // QP2 is paper S1020, which students with a number divisible by 3 do not take, so those rows
    // move on by one: row 21 names R0022. The marks are texts, one with blanks around it.
    case 1:
      return row("D1", "A", book, regNo(i % 3 == 0 ? i + 1 : i), "QP2", std::string(" 33 "),
                 std::string("12"));
    // Rounds up to a multiple of 5, since only those students take QP3 (S1031): row 22 names
    // R0025.
    case 2: return row("D1", "A", book, regNo((i + 4) / 5 * 5), "QP3", 55.25, 40.0);
    // Even numbers only, as marksB holds no others: row 3 names R0300, and row 23 names R0302,
    // which earlierHoldingRows already holds.
    case 3: return row("D1", "B", book, regNo(300 + 2 * ((i / 20) % 50)), "QP1", 61.0, 61.0);
    case 4: return row("D1", "A", book, n, "QP1", std::string(" 4a "), 10.0);
    // Two things at once: no answer book, and a mark given as text in exponent form.
    case 5: return row("D1", "A", std::monostate{}, n, "QP1", std::string("1E+3"), 10.0);
    case 6: return row("D1", "A", book, n, "QP1", std::monostate{}, 10.0);
    case 7: return row("D1", "A", book, n, "QP1", 45.5, std::monostate{});
    case 8: return row("D1", "A", book, n, "QP1", 45.5, std::string("x "));
    // D9 is in none of the reference tables.
    case 9: return row("D9", "A", book, n, "QP1", 45.0, 45.0);
    case 10: return row("D1", "C", book, n, "QP1", 45.0, 45.0);
    // Unlike C above, 'A B' is listed in degree, but it has no subject row and no marks table.
    case 11: return row("D1", "A B", book, n, "QP1", 45.0, 45.0);
    case 12: return row("D1", "A", book, std::string("R9999"), "QP1", 45.0, 45.0);
    case 13: return row("D2", "A", book, n, "QP1", 70.0, 70.0);  // a D2 student up to R0050 only
    case 14: return row("D1", "A", book, n, "QP9", 45.0, 45.0);
    // i + 1 ends in 6 here (16, 36, 56), never a multiple of 5, so the student exists but does not
    // take QP3.
    case 15: return row("D1", "A", book, regNo(i + 1), "QP3", 45.0, 45.0);  // no marks row of QP3
    // Needs the sheet built so far, whose last row is the one of kind 15.
    case 16: return before.back();                                          // the row above again
    // Row 17 has no earlier row to copy: i - 17 would be 0, the title row.
    case 17: {
      // A later row for the student and paper of an earlier one, with other marks.
      if (i < 20) return row("D1", "A", book, n, "QP1", 17.0, 17.0);
      // Index 0 holds the titles, so before[n] is sheet row n. Row 37 copies row 20, and in
      // general this reaches the row of kind 0 in the round before.
      std::vector<Cell> again = before[static_cast<size_t>(i - 17)];
      // Only the first mark changes: row 37 gets 37 where row 20 had 20.5, and the second stays
      // 10.
      again[5] = static_cast<double>(i % 50);
      return again;
    }
    // The comma inside the answer book is also the separator of a CSV line.
    case 18: return row("D1", "A", std::string("A,B"), n, "QP1", 18.0, 18.0);
    // The register number is a numeric cell, to be matched with the text '12345678' in student and
    // marksA. Rows 19, 39, 59 and so on all name this one student and paper.
    default: return row("D1", "A", book, 12345678.0, "QP1", static_cast<double>(i % 100), 1.0);
  }
}

SheetRows mixedSheet() {
  SheetRows sheet = {titles()};
  // Each row is made from the rows before it, so they must be added in order and the titles must
  // come first.
  for (int i = 1; i <= kSheetRows; ++i) sheet.push_back(mixedRow(i, sheet));
  return sheet;
}

}  // namespace

std::vector<std::string> importReferenceData(const Dialect& dialect) {
  // The engine's own column types: the embedded engine's text columns declare the server's collation.
  const std::string v10 = dialect.columnType(ColumnType::Varchar10);
  const std::string v50 = dialect.columnType(ColumnType::Varchar50);
  const std::string v1 = dialect.columnType(ColumnType::Varchar1);
  const std::string dec = dialect.columnType(ColumnType::Decimal12_2);
  // Run in this order: tables, keys, then rows. The unique keys are in place before the rows, so a
  // repeated marks row would make its INSERT fail.
  std::vector<std::string> sql = {
      "CREATE TABLE degree (fdegree " + v10 + ", fexamno " + v10 + ", fnoval " + v1 + ")",
      "CREATE TABLE student (fdegree " + v10 + ", fregno " + v50 + ", fexamno " + v10 + ", fcollcode " + v10 +
          ")",
      "CREATE TABLE subject (fdegree " + v10 + ", fexamno " + v10 + ", fsubcode " + v10 + ", fssubcode " +
          v10 + ", fqpcode " + v10 + ")",
      "CREATE TABLE marksA (fdegree " + v10 + ", fexamno " + v10 + ", fregno " + v50 + ", fsubcode " + v10 +
          ", fmarks " + dec + ")",
      "CREATE TABLE marksB (fdegree " + v10 + ", fexamno " + v10 + ", fregno " + v50 + ", fsubcode " + v10 +
          ", fmarks " + dec + ")",
      // The product's keys. (Without them SQLite 3.40's automatic partial index compares the
      // register number without the columns' collation.)
      "CREATE UNIQUE INDEX degree_key ON degree (fdegree, fexamno)",
      "CREATE INDEX student_key ON student (fdegree, fregno)",
      "CREATE INDEX subject_key ON subject (fdegree, fexamno, fsubcode, fssubcode)",
      "CREATE UNIQUE INDEX marksA_key ON marksA (fdegree, fexamno, fregno, fsubcode)",
      "CREATE UNIQUE INDEX marksB_key ON marksB (fdegree, fexamno, fregno, fsubcode)",
      // K is listed but has no marks table.
      "INSERT INTO degree VALUES ('D1', 'A', '1'), ('D1', 'B', '1'), ('D1', 'A B', '1'), ('D1', 'K', '1'),"
      " ('D2', 'A', '1')",
      "INSERT INTO subject VALUES ('D1', 'A', 'S101', '0', 'QP1'), ('D1', 'A', 'S102', '0', 'QP2'),"
      " ('D1', 'A', 'S103', '1', 'QP3'), ('D1', 'B', 'S201', '0', 'QP1'), ('D2', 'A', 'S101', '0', 'QP1'),"
      " ('D1', 'K', 'S101', '0', 'QP1')",
      // Degree DC spelt differently in each table, with trailing blanks here and there.
      "INSERT INTO degree VALUES ('dc', 'A', '1')",
      "INSERT INTO student VALUES ('DC ', 'r0001', 'A', 'C1')",
      "INSERT INTO subject VALUES ('Dc', 'a', 'S1', '0', 'qp1  ')",
      "INSERT INTO marksA VALUES ('dC', 'A', 'R0001 ', 'S10', 50)",
  };
  std::vector<std::string> students, marksA, marksB;
  // The paper is the subject's fsubcode and fssubcode joined: 'S101' and '0' give S1010, 'S103'
  // and '1' give S1031. The mark is 50 throughout.
  auto takes = [](const std::string& degree, const std::string& exam, const std::string& reg,
                  const std::string& paper) {
    return tuple({quoted(degree), quoted(exam), quoted(reg), quoted(paper), "50"});
  };
  for (int n = 1; n <= kStudents; ++n) {
    const std::string reg = regNo(n);
    // Every seventh student has no college. The others run from C01 to C09: student 20 gets C03,
    // the packet earlierHoldingRows gives R0020.
    const std::string college = n % 7 == 0 ? "NULL" : quoted("C0" + std::to_string(n % 9 + 1));
    students.push_back(tuple({"'D1'", quoted(reg), "'A'", college}));
    marksA.push_back(takes("D1", "A", reg, "S1010"));
    // The three divisors here are what mixedRow's kinds 1, 2, 3 and 15 count on.
    if (n % 3 != 0) marksA.push_back(takes("D1", "A", reg, "S1020"));
    if (n % 5 == 0) marksA.push_back(takes("D1", "A", reg, "S1031"));
    if (n % 2 == 0) marksB.push_back(takes("D1", "B", reg, "S2010"));
    if (n <= 50) {
      students.push_back(tuple({"'D2'", quoted(reg), "'A'", "'C20'"}));
      marksA.push_back(takes("D2", "A", reg, "S1010"));
    }
  }
  // The student whose number the sheet gives as a numeric cell (kind 19).
  students.push_back("('D1', '12345678', 'A', 'C04')");
  marksA.push_back(takes("D1", "A", "12345678", "S1010"));
  insertRows(&sql, "student", students);
  insertRows(&sql, "marksA", marksA);
  insertRows(&sql, "marksB", marksB);
  return sql;
}

// importReferenceData does not create TABUCOLLDATA, so it must exist before these run. Sheet rows
// 20 and 23 name the same students and papers, and so meet a row already held.
std::vector<std::string> earlierHoldingRows() {
  return {
      "INSERT INTO TABUCOLLDATA (fdegree, fexamno, fregno, fregcode, fsubcode, fpacket, fentord, fmetype,"
      " fmarks11, fmarks12, fqpcode) VALUES ('D1', 'A', 'R0020', 'R0020', 'S1010', 'C03', '10126', 'C', 5, 5,"
      " 'QP1'), ('D1', 'B', 'R0302', 'R0302', 'S2010', 'C06', '10126', 'C', 7, 7, 'QP1')"};
}

std::vector<std::string> otherStudents() {
  constexpr int kOthers = 2500;
  std::vector<std::string> sql, students, held;
  for (const char* degree : {"D1", "D2"}) {
    for (int n = 1; n <= kOthers; ++n) {
      // Starting from 100000 keeps every number at six digits, X100001 to X102500, and the X keeps
      // them apart from the R numbers and within reach of kOtherHoldingRows.
      const std::string reg = quoted("X" + std::to_string(100000 + n));
      students.push_back(tuple({quoted(degree), reg, "'A'", "'C09'"}));
      held.push_back(
          tuple({quoted(degree), "'A'", reg, reg, "'S1010'", "'C09'", "'10126'", "'C'", "1", "1", "'QP1'"}));
    }
  }
  insertRows(&sql, "student", students);
  // The column list travels in the table argument, because insertRows puts that text straight
  // after INSERT INTO.
  insertRows(
      &sql,
      "TABUCOLLDATA (fdegree, fexamno, fregno, fregcode, fsubcode, fpacket, fentord, fmetype, fmarks11,"
      " fmarks12, fqpcode)",
      held);
  return sql;
}

namespace {
// Register numbers and college codes with a double quote, a backslash, a comma, an apostrophe, a
// tab and a control character: what a JSON text must escape, and what splits a delimited one.
const std::vector<std::pair<std::string, std::string>> kAwkwardStudents = {
    {"Q\"1", "C\""}, {"Q\\2", "C\\"}, {"Q,3", "C,"}, {"Q'4", "C'"}, {"Q\t5", std::string("C\x01")}};

// Doubles each apostrophe, as SQL literals need: Q'4 becomes 'Q''4'. The other characters pass
// unchanged.
std::string sqlText(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("''") : std::string(1, c);
  return quoted + "'";
}
}  // namespace

// Adds to the tables of importReferenceData, which must be there first. S1 and 0 in subject make
// the paper S10 of the marks rows.
std::vector<std::string> awkwardTextStudents() {
  std::vector<std::string> sql = {"INSERT INTO degree VALUES ('DQ', 'A', '1')",
                                  "INSERT INTO subject VALUES ('DQ', 'A', 'S1', '0', 'QP1')"};
  for (const auto& [reg, college] : kAwkwardStudents) {
    sql.push_back("INSERT INTO student VALUES ('DQ', " + sqlText(reg) + ", 'A', " + sqlText(college) + ")");
    sql.push_back("INSERT INTO marksA VALUES ('DQ', 'A', " + sqlText(reg) + ", 'S10', 50)");
  }
  return sql;
}

SheetRows awkwardTextSheet() {
  SheetRows sheet = {titles()};
  for (const auto& student : kAwkwardStudents)
    sheet.push_back(row("DQ", "A", std::string("AB1"), student.first, "QP1", 40.0, 40.0));
  return sheet;
}

// Each line has the form importResults gives a holding row, with its closing line break, so a
// search finds whole line ends only. 50926 goes with the date set in recordedImportInput, 5
// September 2026.
std::vector<std::string> awkwardTextsHeld() {
  std::vector<std::string> held;
  for (const auto& [reg, college] : kAwkwardStudents)
    held.push_back("DQ|A|" + reg + "|" + reg + "|S10|" + college + "|50926|C|40|40|QP1\n");
  return held;
}

std::string caseAndBlanksHoldingRow() {
  return "INSERT INTO TABUCOLLDATA (fdegree, fexamno, fregno, fregcode, fsubcode, fpacket, fentord, fmetype,"
         " fmarks11, fmarks12, fqpcode) VALUES ('DC', 'A', 'R0001', 'R0001', 'S10 ', 'C1', '10126', 'C', 5, 5, 'QP1 ')";
}

// The marks differ, 30 and then 31, so the row left behind shows that the later sheet row won.
SheetRows caseAndBlanksSheet() {
  return {titles(), row("DC", "A", std::string("AB1"), std::string("R0001"), "QP1", 30.0, 30.0),
          row("dc", "a", std::string("AB2"), std::string("r0001"), "qp1", 31.0, 31.0)};
}

// The marks go from 5 to 31, while the spelling, the trailing blanks and 10126 stay as
// caseAndBlanksHoldingRow wrote them.
const char* const kCaseAndBlanksHeld = "DC|A|R0001|R0001|S10 |C1|10126|C|31|31|QP1 \n";

RecordedCase mixedRows() { return {"mixed", mixedSheet()}; }

// Has a name, and so recorded files, of its own, since a second import of the same sheet leaves
// other messages and counts.
RecordedCase mixedRowsTwice() { return {"mixed-twice", mixedSheet(), 2}; }

RecordedCase failingLookUp() {
  SheetRows sheet = mixedSheet();
  // Index 250 is sheet row 250, as the titles take index 0. K has a degree row and a subject row
  // for QP1, so the look-up gets as far as the absent marksK.
  sheet[250] = row("D1", "K", std::string("AB250"), regNo(250), "QP1", 40.0, 40.0);
  return {"failing-look-up", sheet};
}

// Nothing in the sheet fails by itself: the test must first make the engine refuse kRefusedRegNo.
RecordedCase failingWrite() { return {"failing-write", mixedSheet()}; }

// A row that updates a holding row counts under `updated` and not under `imported`: importing a
// one-row sheet again gives 1, 0, 1, 0.
std::string importSummary(int total, int imported, int updated, int errors, const std::string& errorPath) {
  return "[information] Importing Completed!!\r\nTotal Records : " + std::to_string(total) +
         ", Total Imported : " + std::to_string(imported) + "\r\nUpdated : " + std::to_string(updated) +
         ", Error Count : " + std::to_string(errors) + "\r\nError file saved in " + errorPath;
}

void compareWithRecorded(const std::string& name, const std::string& results, const std::string& errorFile,
                         const std::string& actualFolder) {
  const std::string recorded = std::string(IMPORT_RECORDED) + "/" + name;
  std::string expected = readFile(recorded + ".txt");
  // A caller that has put its results through withoutFailureText gets the recorded text treated
  // alike; otherwise the failure's words must match too.
  if (results.find("[exclamation] (failure)") != std::string::npos) expected = withoutFailureText(expected);
  const bool same = expected == results && readFile(recorded + ".csv") == errorFile;
  EXPECT_TRUE(same) << name << ": results differ from " << recorded << ".txt/.csv; actual in "
                    << actualFolder;
  // The expectation above does not end the function, so the files are still written after a
  // mismatch.
  if (!same) {
    std::filesystem::create_directories(actualFolder);
    writeFile(actualFolder + "/" + name + ".txt", results);
    writeFile(actualFolder + "/" + name + ".csv", errorFile);
  }
}

std::string withoutFailureText(const std::string& results) {
  // The leading line break ties the match to the start of a line. Only the first such line is
  // replaced, and doing it twice changes nothing more.
  const std::string failure = "\n[exclamation] ";
  const size_t at = results.find(failure);
  if (at == std::string::npos) return results;
  // importResults ends every operator line with a line break, so one follows the failure text.
  const size_t end = results.find('\n', at + failure.size());
  return results.substr(0, at + failure.size()) + "(failure)" + results.substr(end);
}

ImportInput recordedImportInput(const std::string& path, const std::string& home) {
  std::filesystem::create_directories(std::filesystem::path(home) / "CSV");
  std::tm date{};
  date.tm_mday = 5;
  // Months count from 0 in std::tm, so 8 is September; years count from 1900.
  date.tm_mon = 8;
  date.tm_year = 2026 - 1900;
  return ImportInput{path, home, date};
}

std::string importResults(Connection& db, const TestOperator& op, const std::string& home) {
  std::string out = "== operator\n";
  for (std::string line : op.shown()) {
    // Continuation lines are indented, which sets them apart from the start of the next message.
    for (size_t at = line.find("\r\n"); at != std::string::npos; at = line.find("\r\n", at))
      line.replace(at, 2, "\n    ");
    // The error file's path is shown in the system's separators; the recordings have Linux's.
    const std::string errorFile = importErrorFilePath(home), recordedErrorFile = home + "/CSV/imppromerr.csv";
    // Must come before the folder is replaced, as the path begins with it. The search moves on by
    // one because both paths can be equal, and starting again at the same place would then never
    // end.
    for (size_t at = line.find(errorFile); at != std::string::npos; at = line.find(errorFile, at + 1))
      line.replace(at, errorFile.size(), recordedErrorFile);
    for (size_t at = line.find(home); at != std::string::npos; at = line.find(home, at))
      line.replace(at, home.size(), "<home>");
    out += line + "\n";
  }
  out += "== captions (" + std::to_string(op.captions().size()) + ")\n";
  for (const std::string& caption : op.captions()) out += caption + "\n";

  Rows rows;
  Status s =
      db.query(db.sql().statement("SELECT fdegree, fexamno, fregno, fregcode, fsubcode, fpacket, fentord,"
                                  " fmetype, fmarks11, fmarks12, fqpcode FROM TABUCOLLDATA"),
               &rows);
  // A failed query becomes part of the text, so the comparison shows it along with the messages.
  if (!s.ok()) return out + "== holding table: " + s.report() + "\n";
  std::vector<std::string> held;
  for (const auto& r : rows.rows()) {
    std::string line;
    for (size_t c = 0; c < r.size(); ++c) line += (c == 0 ? "" : "|") + toText(r[c]);
    held.push_back(line);
  }
  // The query has no ORDER BY, and engines may return rows in different orders; sorting the
  // finished lines makes them comparable.
  std::sort(held.begin(), held.end());
  out += "== holding table (" + std::to_string(held.size()) + " rows)\n";
  for (const std::string& line : held) out += line + "\n";
  return out;
}

}  // namespace quorvex::testing
