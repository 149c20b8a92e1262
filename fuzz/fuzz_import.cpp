// libFuzzer target over the college marks import on the embedded engine. Each input is a sheet as
// text: rows split at line feeds, cells at tabs, in the import's column order (degree, examination,
// answer book, register number, QP code, marks 1, marks 2, ...). A cell that begins with \x01 is
// written as a number in a date format, one that begins with \x02 as a plain number, any other as
// text. The sheet is written into a real workbook with libxlsxwriter and imported, through the
// import's own entry point, into a real examination database made once per process; the holding
// table is emptied after each input.
//
// Checked beyond crashes, sanitizer reports and hangs: every marks text the import's parser takes
// as numeric has a whole-number ceiling that agrees with the number's own ceiling where a double
// holds it exactly enough; the import ends Completed, or Failed with a message; the holding table
// never holds a mark that is not a finite number.
#include <unistd.h>
#include <xlsxwriter.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/operator.h"
#include "db/connection.h"
#include "import/college_import.h"
#include "import/marks_value.h"
#include "sample/schema.h"
#include "tests/support/yes_operator.h"

namespace quorvex {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void fault(const std::string& what) {
  std::fprintf(stderr, "fuzz_import: %s\n", what.c_str());
  std::abort();
}

// The examination database, the program's folder and the workbook's path, made once.
struct World {
  fs::path root;
  std::unique_ptr<Connection> db;
  std::string workbook;
  std::string home;

  World() {
    const char* tmp = std::getenv("TMPDIR");
    root = fs::path(tmp != nullptr ? tmp : "/tmp") /
           ("fuzz_import." + std::to_string(static_cast<long>(getpid())));
    fs::remove_all(root);
    fs::create_directories(root / "data");
    fs::create_directories(root / "home" / "CSV");
    home = (root / "home").string();
    workbook = (root / "college.xlsx").string();
    check(sample::createExamDatabase((root / "data").string(), "ORVA"));
    check(openEmbedded((root / "data").string(), &db));
    check(db->setDefaultDatabase("ORVA"));
    check(ensureCollegeMarksTable(*db));
    for (
        const char* sql : {
            "INSERT INTO degree (fdegree, fexamno, fnoval) VALUES ('D1', 'A', '1')",
            "INSERT INTO degree (fdegree, fexamno, fnoval) VALUES ('D1', 'K', '1')",
            "INSERT INTO student (fdegree, fregno, fexamno, fcollcode) VALUES ('D1', '00000001', 'A', 'C01')",
            "INSERT INTO student (fdegree, fregno, fexamno, fcollcode) VALUES ('D1', '00000002', 'A', NULL)",
            "INSERT INTO subject (fdegree, fexamno, fsubcode, fssubcode, fqpcode) VALUES ('D1', 'A', 'S101', '0', 'QP1')",
            "INSERT INTO subject (fdegree, fexamno, fsubcode, fssubcode, fqpcode) VALUES ('D1', 'A', 'S102', '0', 'QP2')",
            "INSERT INTO marksA (fdegree, fexamno, fregno, fsubcode, fmarks) VALUES ('D1', 'A', '00000001', 'S1010', 50)",
            "INSERT INTO marksA (fdegree, fexamno, fregno, fsubcode, fmarks) VALUES ('D1', 'A', '00000002', 'S1020', 50)",
        })
      check(db->execute(db->sql().statement(sql)));
  }
  ~World() {
    db.reset();
    fs::remove_all(root);
  }
  static void check(const Status& s) {
    if (!s.ok()) fault("setting up: " + s.report());
  }
};

World& world() {
  static World w;
  return w;
}

std::vector<std::vector<std::string>> sheetOf(std::string_view input) {
  std::vector<std::vector<std::string>> rows(1);
  rows.back().emplace_back();
  for (char c : input) {
    if (c == '\n') {
      if (rows.size() == 64) break;
      rows.emplace_back(1);
    } else if (c == '\t') {
      if (rows.back().size() < 12) rows.back().emplace_back();
    } else {
      rows.back().back() += c;
    }
  }
  return rows;
}

bool writeWorkbook(const std::string& path, const std::vector<std::vector<std::string>>& rows) {
  lxw_workbook* book = workbook_new(path.c_str());
  if (book == nullptr) fault("cannot create the workbook");
  lxw_format* date = workbook_add_format(book);
  format_set_num_format(date, "dd/mm/yyyy");
  lxw_worksheet* sheet = workbook_add_worksheet(book, "Sheet1");
  worksheet_write_string(sheet, 0, 0, "Degree", nullptr);
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t c = 0; c < rows[r].size(); ++c) {
      const std::string& cell = rows[r][c];
      const auto row = static_cast<lxw_row_t>(r + 1);
      const auto col = static_cast<lxw_col_t>(c);
      if (!cell.empty() && (cell[0] == '\x01' || cell[0] == '\x02')) {
        const double value = std::strtod(cell.c_str() + 1, nullptr);
        if (std::isfinite(value))
          worksheet_write_number(sheet, row, col, value, cell[0] == '\x01' ? date : nullptr);
      } else {
        worksheet_write_string(sheet, row, col, cell.c_str(), nullptr);  // stops at a NUL, as a cell would
      }
    }
  }
  // libxlsxwriter refuses what a cell cannot hold (text over 32,767 characters): then the input is
  // no workbook, and says nothing about the import.
  return workbook_close(book) == LXW_NO_ERROR;
}

// The parser's ceiling against the number's own, where a double holds the number's digits.
void checkCeiling(const std::string& text) {
  std::string ceiling;
  if (!marksCeiling(text, &ceiling)) return;
  if (ceiling.empty() || ceiling.find_first_not_of("-0123456789") != std::string::npos ||
      ceiling.find('-', 1) != std::string::npos)
    fault("marksCeiling('" + text + "') gave '" + ceiling + "'");
  size_t digits = 0;
  for (char c : text) digits += (c >= '0' && c <= '9') ? 1 : 0;
  if (digits > 15) return;
  const double expected = std::ceil(std::strtod(text.c_str(), nullptr));
  if (std::strtod(ceiling.c_str(), nullptr) != expected)
    fault("marksCeiling('" + text + "') gave '" + ceiling + "', not " + std::to_string(expected));
}

void checkHeldMarks(Connection& db) {
  Rows rows;
  Status s = db.query(db.sql().statement("SELECT fmarks11, fmarks12 FROM TABUCOLLDATA"), &rows);
  if (!s.ok()) fault("reading the holding table: " + s.report());
  for (size_t i = 0; i < rows.size(); ++i) {
    for (const char* column : {"fmarks11", "fmarks12"}) {
      const Value& v = rows.field(i, column);
      if (const double* d = std::get_if<double>(&v); d != nullptr && !std::isfinite(*d))
        fault(std::string("the holding table holds ") + std::to_string(*d) + " in " + column);
    }
  }
  s = db.execute(db.sql().statement("DELETE FROM TABUCOLLDATA"));
  if (!s.ok()) fault("emptying the holding table: " + s.report());
}

}  // namespace
}  // namespace quorvex

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorvex;
  World& w = world();
  const auto rows = sheetOf(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const auto& row : rows)
    for (const std::string& cell : row) checkCeiling(cell);
  if (!writeWorkbook(w.workbook, rows)) return 0;

  testing::YesOperator op;
  ImportInput input{w.workbook, w.home};
  input.date = std::tm{};
  input.date->tm_mday = 5;
  input.date->tm_mon = 8;
  input.date->tm_year = 126;
  const Outcome outcome = importCollegeMarks(*w.db, op, input);
  if (outcome != Outcome::Completed && outcome != Outcome::Failed)
    fault("the import ended neither completed nor failed");
  if (op.last.empty()) fault("the import ended without a message");
  checkHeldMarks(*w.db);
  return 0;
}
