// Bench of the college marks import on the embedded engine: rows per second, statements sent per
// row, and the time to read the workbook alone (the floor no import can go below). With --server,
// the same import on a SQL Server (the T-SQL test server): the tables the import reads are copied
// there from the embedded sample first, by plain SQL over ODBC, into database DB2.
//
//   import-bench --data DIR --home DIR --curr DB [--server NAME --password PW --server-db DB2] WORKBOOK
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

#include <set>

#include "app/config.h"
#include "db/dialect.h"
#include "db/json_text.h"
#include "import/college_import.h"
#include "import/workbook.h"
#include "tests/support/yes_operator.h"

namespace quorvex {
namespace {

// Counts what goes to the engine, and passes everything on.
class CountingConnection : public Connection {
 public:
  explicit CountingConnection(Connection& inner) : inner_(inner) {}
  const Dialect& dialect() const override { return inner_.dialect(); }
  Status setDefaultDatabase(std::string_view name) override { return inner_.setDefaultDatabase(name); }
  std::string defaultDatabase() const override { return inner_.defaultDatabase(); }
  Status execute(const Statement& s, long long* affected) override {
    ++statements;
    ++requests;
    return inner_.execute(s, affected);
  }
  Status query(const Statement& s, Rows* rows) override {
    ++statements;
    ++requests;
    const auto start = std::chrono::steady_clock::now();
    Status status = inner_.query(s, rows);
    querySeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return status;
  }
  Status executeEach(const std::vector<Statement>& batch, size_t* done) override {
    statements += static_cast<long long>(batch.size());
    ++requests;
    const auto start = std::chrono::steady_clock::now();
    Status status = inner_.executeEach(batch, done);
    batchSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return status;
  }
  StatementForm statementForm() override { return inner_.statementForm(); }
  long long statements = 0;
  long long requests = 0;                     // calls into the engine: a batch of writes is one
  double querySeconds = 0, batchSeconds = 0;  // waiting for the look-ups, and for the batches of writes

 private:
  Connection& inner_;
};

// The server's type of a column of the embedded sample.
std::string serverType(const std::string& sqliteType) {
  if (sqliteType == "REAL") return "decimal(12,2)";
  if (sqliteType == "INTEGER") return "int";
  return "varchar(50)";
}

// Copies the columns `wanted` (those the import reads) of table `name` of the embedded database into
// the server's default database (replacing the table), with an index on `key` as the product's
// tables have; a table the sample lacks is not made. A table the server already holds with as many rows, from
// an earlier run on the same sample, is kept.
Status copyTable(Connection& from, Connection& to, const std::string& name, const std::string& wanted,
                 const std::string& key) {
  Rows columns;
  Status s =
      from.query(from.sql().statement(
                     "SELECT name, type FROM pragma_table_info(?) WHERE instr(?, ', ' || name || ',') > 0",
                     {name, ", " + wanted + ","}),
                 &columns);
  if (!s.ok()) return s;
  if (columns.empty()) return Status::OK();  // an examination the sheet names wrongly
  std::string declared, listed;
  std::vector<JsonColumn> json;
  for (size_t c = 0; c < columns.size(); ++c) {
    const std::string type = serverType(columns.text(c, "type"));
    declared += (c == 0 ? "" : ", ") + columns.text(c, "name") + " " + type;
    listed += (c == 0 ? "" : ", ") + columns.text(c, "name");
    json.push_back({columns.text(c, "name"), type});
  }
  Rows rows;
  s = from.query(from.sql().statement("SELECT " + listed + " FROM " + from.sql().table(name)), &rows);
  if (!s.ok()) return s;
  const std::string table = to.dialect().quote(name);
  Rows held;
  if (to.query(to.sql().statement("SELECT COUNT(*) AS n FROM dbo." + table), &held).ok() &&
      held.size() == 1 && held.text(0, "n") == std::to_string(rows.size()))
    return Status::OK();
  for (const std::string& sql :
       {"IF OBJECT_ID('dbo." + name + "') IS NOT NULL DROP TABLE dbo." + table,
        "CREATE TABLE dbo." + table + " (" + declared + ")",
        "CREATE INDEX " + to.dialect().quote(name + "_key") + " ON dbo." + table + " (" + key + ")"}) {
    s = to.execute(to.sql().statement(sql));
    if (!s.ok()) return s;
  }
  const std::string insert = "INSERT INTO dbo." + table + " (" + listed + ") SELECT " + listed + " FROM " +
                             to.dialect().jsonRows(json) + " j";
  constexpr size_t kRowsPerStatement = 5000;
  std::vector<Statement> inserts;
  for (size_t at = 0; at < rows.size(); at += kRowsPerStatement) {
    std::string values = "[";
    for (size_t r = at; r < std::min(rows.size(), at + kRowsPerStatement); ++r) {
      values += r == at ? "[" : ",[";
      for (size_t c = 0; c < rows.rows()[r].size(); ++c) {
        if (c > 0) values += ',';
        appendJson(values, rows.rows()[r][c]);
      }
      values += ']';
    }
    inserts.push_back(to.sql().statement(insert, {Value(values + "]")}));
  }
  size_t done = 0;
  s = to.executeEach(inserts, &done);
  return s;
}

// The tables the import reads, from the embedded sample into the server database `database`.
Status copyToServer(Connection& embedded, Connection& server, const std::string& database,
                    const std::set<std::string>& examinations) {
  Statement create;
  create.sql = "IF DB_ID(?) IS NULL CREATE DATABASE " + server.dialect().quote(database);
  create.params = {database};
  Status s = server.execute(create);
  if (s.ok()) s = server.setDefaultDatabase(database);
  // The import starts from an empty holding table, as on the embedded sample.
  if (s.ok())
    s = server.execute(server.sql().statement(
        "IF OBJECT_ID('dbo.TABUCOLLDATA') IS NOT NULL TRUNCATE TABLE dbo.TABUCOLLDATA"));
  if (s.ok()) s = copyTable(embedded, server, "degree", "fdegree, fexamno", "fdegree, fexamno");
  if (s.ok()) s = copyTable(embedded, server, "student", "fdegree, fregno, fcollcode", "fdegree, fregno");
  if (s.ok()) {
    s = copyTable(embedded, server, "subject", "fdegree, fexamno, fsubcode, fssubcode, fqpcode",
                  "fdegree, fexamno, fsubcode, fssubcode");
  }
  for (const std::string& exam : examinations) {
    if (s.ok()) {
      s = copyTable(embedded, server, "marks" + exam, "fdegree, fexamno, fregno, fsubcode, fmarks",
                    "fdegree, fexamno, fregno, fsubcode");
    }
  }
  return s;
}

// The processor time this process has used, in seconds: on a machine shared with other work, the
// wall time of a process waiting for a processor says little.
double processorSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The same workbook imported again, as a college that sends it a second time: every valid row an
// update. Its seconds in `seconds`.
Status reimport(Connection& db, const std::string& workbook, const std::string& home, double* seconds) {
  testing::YesOperator op;
  CountingConnection counting(db);
  const auto start = std::chrono::steady_clock::now();
  const Outcome outcome = importCollegeMarks(counting, op, ImportInput{workbook, home});
  *seconds = secondsSince(start);
  std::printf("re-import look-ups, writes    %.3f s  %.3f s  %lld requests\n", counting.querySeconds,
              counting.batchSeconds, counting.requests);
  if (outcome != Outcome::Completed) return Status::Failure(1, "re-import: " + op.last);
  if (op.last.find("Total Imported : 0\r\n") == std::string::npos)
    return Status::Failure(1, "re-import inserted rows: " + op.last);
  return Status::OK();
}

int run(int argc, char** argv) {
  std::string data, home, curr, workbook, serverName, password, serverDb = "IMPORTBENCH";
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if ((a == "--data" || a == "--home" || a == "--curr") && i + 1 < argc) {
      (a == "--data" ? data : a == "--home" ? home : curr) = argv[++i];
    } else if ((a == "--server" || a == "--password" || a == "--server-db") && i + 1 < argc) {
      (a == "--server" ? serverName : a == "--password" ? password : serverDb) = argv[++i];
    } else {
      workbook = a;
    }
  }
  if (data.empty() || home.empty() || curr.empty() || workbook.empty()) {
    std::fprintf(stderr, "usage: import-bench --data DIR --home DIR --curr DB WORKBOOK\n");
    return 2;
  }

  auto start = std::chrono::steady_clock::now();
  double processorAtStart = processorSeconds();
  std::unique_ptr<Worksheet> sheet;
  Status s = openWorkbookSheet(workbook, "Sheet1", &sheet);
  if (!s.ok()) {
    std::fprintf(stderr, "%s\n", s.report().c_str());
    return 1;
  }
  const double readSeconds = secondsSince(start);
  const double readProcessor = processorSeconds() - processorAtStart;

  std::unique_ptr<Connection> engine;
  s = openEmbedded(data, &engine);
  if (s.ok()) s = engine->setDefaultDatabase(curr);
  if (!s.ok()) {
    std::fprintf(stderr, "%s\n", s.report().c_str());
    return 1;
  }
  std::unique_ptr<Connection> server;
  double copySeconds = 0;
  if (!serverName.empty()) {
    std::set<std::string> examinations;
    for (uint32_t r = 2; !sheet->cell(r, 1).empty(); ++r) {
      if (isPlainIdentifier(sheet->cell(r, 2))) examinations.insert(sheet->cell(r, 2));
    }
    start = std::chrono::steady_clock::now();
    std::string text;
    s = connectionText(ServerLogin{serverName, password}, &text);
    if (s.ok()) s = openOdbc(text, &server);
    if (s.ok()) s = copyToServer(*engine, *server, serverDb, examinations);
    if (!s.ok()) {
      std::fprintf(stderr, "server: %s\n", s.report().c_str());
      return 1;
    }
    copySeconds = secondsSince(start);
  }

  CountingConnection counting(*engine);
  testing::YesOperator op;
  start = std::chrono::steady_clock::now();
  processorAtStart = processorSeconds();
  Outcome outcome = importCollegeMarks(counting, op, ImportInput{workbook, home});
  const double importSeconds = secondsSince(start);
  const double importProcessor = processorSeconds() - processorAtStart;
  if (outcome != Outcome::Completed) {
    std::fprintf(stderr, "%s\n", op.last.c_str());
    return 1;
  }
  size_t rows = 0;
  while (!sheet->cell(static_cast<uint32_t>(rows + 2), 1).empty()) ++rows;
  std::printf("workbook read alone (floor)   %.3f s  %zu cells\n", readSeconds, sheet->cellCount());
  std::printf("import                        %.3f s  %zu rows  %.0f rows/s\n", importSeconds, rows,
              rows / importSeconds);
  std::printf("statements per row            %.2f  (%lld in all, %lld requests)\n",
              rows > 0 ? static_cast<double>(counting.statements) / static_cast<double>(rows) : 0.0,
              counting.statements, counting.requests);
  std::printf("import / read                 %.2f  processor time: %.3f s / %.3f s = %.2f\n",
              importSeconds / readSeconds, importProcessor, readProcessor, importProcessor / readProcessor);
  std::printf("look-ups, writes              %.3f s  %.3f s\n", counting.querySeconds, counting.batchSeconds);
  double again = 0;
  s = reimport(*engine, workbook, home, &again);
  if (!s.ok()) {
    std::fprintf(stderr, "%s\n", s.report().c_str());
    return 1;
  }
  std::printf("re-import                     %.3f s  re-import / import %.2f\n", again, again / importSeconds);
  if (server != nullptr) {
    CountingConnection onServer(*server);
    testing::YesOperator serverOp;
    start = std::chrono::steady_clock::now();
    outcome = importCollegeMarks(onServer, serverOp, ImportInput{workbook, home});
    const double serverSeconds = secondsSince(start);
    if (outcome != Outcome::Completed) {
      std::fprintf(stderr, "server: %s\n", serverOp.last.c_str());
      return 1;
    }
    std::printf("server tables copied          %.3f s\n", copySeconds);
    std::printf("server import                 %.3f s  %.0f rows/s  %lld requests  (%s)\n", serverSeconds,
                rows / serverSeconds, onServer.requests,
                serverOp.last == op.last ? "same summary" : "other summary");
    std::printf("server look-ups, writes         %.3f s  %.3f s\n", onServer.querySeconds,
                onServer.batchSeconds);
    s = reimport(*server, workbook, home, &again);
    if (!s.ok()) {
      std::fprintf(stderr, "server: %s\n", s.report().c_str());
      return 1;
    }
    std::printf("server re-import              %.3f s  re-import / import %.2f\n", again, again / serverSeconds);
  }
  return 0;
}

}  // namespace
}  // namespace quorvex

int main(int argc, char** argv) { return quorvex::run(argc, argv); }
