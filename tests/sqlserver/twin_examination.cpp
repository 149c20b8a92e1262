/*
 * Prepares one sample examination on two database engines and turns tables and worksheets into
 * sorted or numbered text lines that tests can compare. The sample program runs once for each
 * engine with the same code, student count and seed, so later differences come from the engines or
 * from the runs. Changes made afterwards go to the server first and then to the embedded engine,
 * and stop at the first failure. Reads and changes open their own connection, while runs start a
 * separate program with its own home folder.
 */
#include "tests/sqlserver/twin_examination.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "db/text.h"
#include "import/workbook.h"

namespace quorvex::testing {

const char* engineName(Engine engine) { return engine == Engine::Server ? "test server" : "embedded engine"; }

std::vector<std::string> tableRows(Connection& db, const std::string& database, const std::string& table,
                                   Status* failure, bool collated) {
  Sql q = db.sql();
  Rows rows;
  Status s = db.query(q.render("SELECT * FROM {table}", {{"table", Slot::table(database, table)}}), &rows);
  // The status is handed over on success too, which is how a caller tells an empty table from one
  // that could not be read.
  if (failure != nullptr) *failure = s;
  if (!s.ok()) return {};
  // Each lower-cased name keeps its original index, so sorting the names makes the column order
  // irrelevant while values are still fetched from the right place.
  std::vector<std::pair<std::string, size_t>> columns;
  for (size_t c = 0; c < rows.columns().size(); ++c) {
    std::string name = rows.columns()[c];
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char ch) { return std::tolower(ch); });
    columns.emplace_back(name, c);
  }
  std::sort(columns.begin(), columns.end());
  std::vector<std::string> lines;
  for (const std::vector<Value>& row : rows.rows()) {
    std::string line;
    for (const auto& [name, c] : columns) {
      if (!line.empty()) line += '|';
      const bool text = std::holds_alternative<std::string>(row[c]);
      // Null is tested first, and only values held as strings become collation keys; numbers keep
      // their plain text even when collated is set.
      line += name + "=" + (isNull(row[c]) ? std::string("NULL") : collated && text ? collationKey(toText(row[c])) : toText(row[c]));
    }
    lines.push_back(std::move(line));
  }
  // linesNotIn relies on this order, because set_difference needs both ranges sorted.
  std::sort(lines.begin(), lines.end());
  return lines;
}

std::vector<std::string> linesNotIn(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  std::vector<std::string> missing;
  // Repeats count: x, x, y against x, y leaves one x.
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(missing));
  return missing;
}

std::vector<std::string> sheetRows(const std::string& path) {
  std::unique_ptr<Worksheet> sheet;
  Status s = openWorkbookSheet(path, "Sheet1", &sheet);
  // The failure becomes a line of its own, so it shows up in a comparison instead of passing for
  // an empty sheet.
  if (!s.ok()) return {"cannot read " + path + ": " + s.report()};
  constexpr uint32_t kColumns = 64, kEmptyRowsAtEnd = 20;
  std::vector<std::string> lines;
  uint32_t empty = 0;
  // The sheet's length is not asked for: reading ends after 20 blank rows in a row, so anything
  // below such a gap, or right of column 64, is not seen.
  for (uint32_t row = 1; empty < kEmptyRowsAtEnd; ++row) {
    std::string line;
    bool any = false;
    for (uint32_t column = 1; column <= kColumns; ++column) {
      const std::string cell = sheet->cell(row, column);
      any = any || !cell.empty();
      line += cell + "|";
    }
    if (!any) {
      ++empty;
      continue;
    }
    empty = 0;
    // Trailing separators are cut but inner ones stay: cells a, blank, b in row 3 give "3: a||b".
    lines.push_back(std::to_string(row) + ": " + line.substr(0, line.find_last_not_of('|') + 1));
  }
  return lines;
}

TwinExamination::TwinExamination(const TestServer& server, SampleLayout layout)
    : server_(server), layout_(std::move(layout)) {
  writeQuorvexIni(serverHome_.str(), server_);
  writeQuorvexIni(embeddedHome_.str(), server_);
  for (const TempDir* home : {&serverHome_, &embeddedHome_})
    std::filesystem::create_directories(home->path() / "CSV");
}

Status TwinExamination::write() {
  std::vector<std::string> common = {"--code",     layout_.code,
                                     "--students", std::to_string(layout_.students),
                                     "--seed",     std::to_string(layout_.seed)};
  if (layout_.merged) common.push_back("--merged");
  std::vector<std::string> embedded = {"--data", data_.str()};
  embedded.insert(embedded.end(), common.begin(), common.end());
  ProgramRun e = runProgram(PROMOTE_SAMPLE, embedded);
  if (e.exitStatus != 0) return Status::Failure(e.exitStatus, "promote-sample --data: " + e.out + e.err);
  // copy_file throws when the target exists, so write() can succeed only once per object.
  std::filesystem::copy_file(data_.file("college-marks.xlsx"), workbook());

  // The password travels in the environment, not among the arguments, and stays set for the rest
  // of the test process.
  setenv("PROMOTE_SAMPLE_PASSWORD", server_.password.c_str(), 1);
  std::vector<std::string> onServer = {"--server", server_.name, "--replace"};
  onServer.insert(onServer.end(), common.begin(), common.end());
  ProgramRun s = runProgram(PROMOTE_SAMPLE, onServer);
  if (s.exitStatus != 0) return Status::Failure(s.exitStatus, "promote-sample --server: " + s.out + s.err);
  return Status::OK();
}

Status TwinExamination::becomeCode(const std::string& code) {
  for (Engine engine : {Engine::Server, Engine::Embedded}) {
    std::unique_ptr<Connection> db = connect(engine);
    if (!db) return Status::Failure(0, std::string("cannot connect to the ") + engineName(engine));
    Sql q = db->sql();
    Status s = db->execute(q.statement("UPDATE " + q.table("control") + " SET funivcode = ?", {code}));
    if (s.ok())
      s = db->execute(q.statement("DELETE FROM " + q.table("TABULATE") + " WHERE fmetype IN ('C', 'P')"));
    if (!s.ok()) return s;
  }
  // Reached only when both engines have changed; after an error the server may already carry the
  // new code while layout_ still names the old one.
  layout_.code = code;
  return Status::OK();
}

Status TwinExamination::ageComputedRows(const std::string& regno) {
  for (Engine engine : {Engine::Server, Engine::Embedded}) {
    std::unique_ptr<Connection> db = connect(engine);
    if (!db) return Status::Failure(0, std::string("cannot connect to the ") + engineName(engine));
    Sql q = db->sql();
    Status s = db->execute(q.statement(
        "UPDATE " + q.table("TABULATE") + " SET fentord = 0 WHERE fregno = ? AND fmetype = 'C'", {regno}));
    if (!s.ok()) return s;
  }
  return Status::OK();
}

ProgramRun TwinExamination::run(Engine engine, const std::vector<std::string>& args) {
  // The home and data options go ahead of the caller's arguments, which bring the command name
  // with them.
  std::vector<std::string> all = {"--home", home(engine)};
  if (engine == Engine::Embedded) all.insert(all.end(), {"--data", data_.str()});
  all.insert(all.end(), args.begin(), args.end());
  return runProgram(PROMOTE_RUN, all);
}

std::unique_ptr<Connection> TwinExamination::connect(Engine engine) {
  std::unique_ptr<Connection> db;
  Status s = engine == Engine::Server ? connectToServer(server_, &db) : openEmbedded(data_.str(), &db);
  if (s.ok()) s = db->setDefaultDatabase("EXAM");
  // Failing to select EXAM also gives null, and the reason is dropped, so callers must test the
  // pointer.
  return s.ok() ? std::move(db) : nullptr;
}

}  // namespace quorvex::testing
