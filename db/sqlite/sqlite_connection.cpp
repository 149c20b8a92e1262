#include "db/sqlite/sqlite_connection.h"

#include <cmath>

#include <algorithm>
#include <filesystem>

#include "db/file_path.h"
#include "db/sqlite/declared_collation.h"
#include "db/sqlite/sqlserver_functions.h"
#include "db/statement_trace.h"
#include "db/text.h"

namespace quorvex {

namespace {

// SQLite allows ten attached databases at once; code 018 reads twelve in one run, so the least
// recently used one is detached when a further one is needed.
constexpr size_t kMaxAttached = 10;
constexpr size_t kMaxCachedStatements = 200;

}  // namespace

Status openEmbedded(const std::string& folder, std::unique_ptr<Connection>* connection) {
  std::error_code ec;
  if (!std::filesystem::is_directory(filePath(folder), ec)) {
    return Status::Failure(errnum::kPathNotFound, "Data folder not found: " + echoedPath(folder));
  }
  // Refused before any statement rather than compared byte for byte in silence.
  if (Status s = everyTextColumnCollated(folder); !s.ok()) return s;
  auto c = std::make_unique<SqliteConnection>(folder);
  Status s = c->open();
  if (!s.ok()) return s;
  *connection = std::move(c);
  return Status::OK();
}

SqliteConnection::SqliteConnection(std::string folder) : folder_(std::move(folder)) {}

SqliteConnection::~SqliteConnection() {
  clearCache();
  if (db_ != nullptr) sqlite3_close(db_);
}

Status SqliteConnection::open() {
  if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return failure();
  if (registerSqlServerFunctions(db_) != SQLITE_OK) return registrationFailure();
  return Status::OK();
}

void SqliteConnection::traceStatements(std::FILE* out) {
  trace_ = out;
  std::string file;
  if (!defaultDb_.empty() && databaseFile(defaultDb_, &file).ok()) quorvex::traceStatements(db_, file, out);
}

Status SqliteConnection::databaseFile(std::string_view name, std::string* file) const {
  Status s = acceptedDatabaseName(name);
  if (!s.ok()) return s;
  const std::string wanted = upperCase(name) + ".SQLITE";
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(filePath(folder_), ec)) {
    if (entry.is_regular_file(ec) && upperCase(pathText(entry.path().filename())) == wanted) {
      *file = pathText(entry.path());
      return Status::OK();
    }
  }
  return Status::Failure(
      errnum::kDatabaseMissing,
      "Database '" + echoed(name) + "' does not exist. Make sure that the name is entered correctly.");
}

Status SqliteConnection::registrationFailure() const {
  if (!plansKeepTextsOfEveryLength()) return Status::Failure(SQLITE_ERROR, kLengthBlindPlansText);
  return failure();
}

Status SqliteConnection::failure() const { return failure(sqlite3_extended_errcode(db_)); }

Status SqliteConnection::failure(int rc) const {
  std::string message = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
  if (message == kDivideByZeroText) return Status::Failure(errnum::kDivideByZero, message);
  // A missing table as SQL Server reports it, its name as the statement wrote it ('PREV..marksA'),
  // so that the operator's report and the work-table recovery see the same failure on both engines.
  constexpr std::string_view kNoSuchTable = "no such table: ";
  if (message.rfind(kNoSuchTable, 0) == 0) {
    std::string name = message.substr(kNoSuchTable.size());
    if (name.rfind("main.", 0) == 0)
      name.erase(0, 5);
    else if (size_t dot = name.find('.'); dot != std::string::npos)
      name.insert(dot, ".");
    return Status::Failure(errnum::kInvalidObject, "Invalid object name '" + name + "'.");
  }
  if (message == kSubqueryRowsText) return Status::Failure(errnum::kSubqueryRows, message);
  if (message.rfind("Arithmetic overflow error", 0) == 0)
    return Status::Failure(errnum::kArithmeticOverflow, message);
  return Status::Failure(rc, message);
}

void SqliteConnection::clearCache() {
  for (auto& [text, stmt] : cache_) sqlite3_finalize(stmt);
  cache_.clear();
}

Status SqliteConnection::setDefaultDatabase(std::string_view name) {
  std::string file;
  Status s = databaseFile(name, &file);
  if (!s.ok()) return s;
  clearCache();
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    s = Status::Failure(sqlite3_errcode(db), sqlite3_errmsg(db) + std::string(": ") + echoedPath(file));
    sqlite3_close(db);
    return s;
  }
  sqlite3_close(db_);
  db_ = db;
  if (trace_ != nullptr) quorvex::traceStatements(db_, file, trace_);
  attached_.clear();
  defaultDb_ = std::string(name);
  defaultAlias_ = upperCase(name);
  sqlite3_busy_timeout(db_, 10000);
  if (registerSqlServerFunctions(db_) != SQLITE_OK) return registrationFailure();
  // One commit per statement stays cheap with a write-ahead log.
  sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
  gatherStatistics("main");
  return Status::OK();
}

Status SqliteConnection::lockDefaultDatabase(std::unique_ptr<RunLock>* lock) {
  std::string file;
  Status s = databaseFile(defaultDb_, &file);
  if (!s.ok()) return s;
  bool busy = false;
  s = lockFile(file + ".lock", lock, &busy);
  return busy ? databaseBusy(defaultDb_) : s;
}

void SqliteConnection::gatherStatistics(const std::string& schema) {
  // A server keeps statistics on its tables by itself. Without them SQLite's planner can take a
  // register-number range for the best index and scan another table once per row, so every indexed
  // table that has none gets them once (sampled, so that this stays quick).
  const std::string prefix = schema == "main" ? std::string("main") : "\"" + schema + "\"";
  Rows stat;
  Statement hasStat;
  hasStat.sql = "SELECT count(*) FROM " + prefix + ".sqlite_master WHERE name = 'sqlite_stat1'";
  if (!query(hasStat, &stat).ok() || stat.empty()) return;
  const bool anyStatistics = std::get<long long>(stat.rows()[0][0]) > 0;
  Rows tables;
  Statement unanalysed;
  unanalysed.sql =
      "SELECT DISTINCT i.tbl_name FROM " + prefix + ".sqlite_master i WHERE i.type = 'index'" +
      (anyStatistics ? " AND i.tbl_name NOT IN (SELECT tbl FROM " + prefix + ".sqlite_stat1)" : "");
  if (!query(unanalysed, &tables).ok() || tables.empty()) return;
  std::string analyze = "PRAGMA analysis_limit=1000;";
  for (const auto& row : tables.rows()) {
    analyze += " ANALYZE " + prefix + "." + dialect().quote(toText(row[0])) + ";";
  }
  sqlite3_exec(db_, analyze.c_str(), nullptr, nullptr, nullptr);
  clearCache();
}

Status SqliteConnection::attachDatabasesOf(const Statement& statement) {
  std::vector<std::string> needed;
  for (const std::string& db : statement.databases) {
    std::string alias = upperCase(db);
    if (alias != defaultAlias_) needed.push_back(alias);
  }
  for (const std::string& alias : needed) {
    auto it = std::find(attached_.begin(), attached_.end(), alias);
    if (it != attached_.end()) {
      attached_.splice(attached_.begin(), attached_, it);
      continue;
    }
    Status s = attach(alias, needed);
    if (!s.ok()) return s;
  }
  return Status::OK();
}

Status SqliteConnection::attach(const std::string& alias, const std::vector<std::string>& needed) {
  std::string file;
  Status s = databaseFile(alias, &file);
  if (!s.ok()) return s;
  while (attached_.size() >= kMaxAttached) {
    auto victim = std::find_if(attached_.rbegin(), attached_.rend(), [&](const std::string& a) {
      return std::find(needed.begin(), needed.end(), a) == needed.end();
    });
    if (victim == attached_.rend()) break;
    clearCache();  // a prepared statement may still refer to the database
    std::string detach = "DETACH DATABASE \"" + *victim + "\"";
    if (sqlite3_exec(db_, detach.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return failure();
    attached_.erase(std::next(victim).base());
  }
  sqlite3_stmt* stmt = nullptr;
  std::string sql = "ATTACH DATABASE ? AS \"" + alias + "\"";
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) return failure();
  sqlite3_bind_text(stmt, 1, file.c_str(), -1, SQLITE_TRANSIENT);
  int rc = sqlite3_step(stmt);
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) return failure();
  attached_.push_front(alias);
  std::string pragma =
      "PRAGMA \"" + alias + "\".journal_mode=WAL; PRAGMA \"" + alias + "\".synchronous=NORMAL;";
  sqlite3_exec(db_, pragma.c_str(), nullptr, nullptr, nullptr);
  gatherStatistics(alias);
  return Status::OK();
}

Status SqliteConnection::prepared(const std::string& text, sqlite3_stmt** stmt) {
  auto it = cache_.find(text);
  if (it != cache_.end()) {
    *stmt = it->second;
    return Status::OK();
  }
  const char* tail = nullptr;
  if (sqlite3_prepare_v2(db_, text.c_str(), static_cast<int>(text.size()), stmt, &tail) != SQLITE_OK)
    return failure();
  if (*stmt == nullptr) return Status::Failure(SQLITE_MISUSE, "Empty statement");
  if (tail != nullptr && std::string_view(tail).find_first_not_of(" \t\r\n;") != std::string_view::npos) {
    sqlite3_finalize(*stmt);
    return Status::Failure(SQLITE_MISUSE, "One statement at a time: " + text);
  }
  if (cache_.size() >= kMaxCachedStatements) clearCache();
  cache_.emplace(text, *stmt);
  return Status::OK();
}

Status SqliteConnection::bind(sqlite3_stmt* stmt, const Statement& statement) {
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  if (static_cast<int>(statement.params.size()) != sqlite3_bind_parameter_count(stmt)) {
    return Status::Failure(
        SQLITE_RANGE, "The statement takes " + std::to_string(sqlite3_bind_parameter_count(stmt)) +
                          " values, " + std::to_string(statement.params.size()) + " given: " + statement.sql);
  }
  int i = 1;
  for (const Value& v : statement.params) {
    int rc = SQLITE_OK;
    if (const auto* n = std::get_if<long long>(&v)) {
      rc = sqlite3_bind_int64(stmt, i, *n);
    } else if (const auto* d = std::get_if<double>(&v)) {
      // SQL Server takes no infinite or not-a-number value; SQLite would store it.
      if (!std::isfinite(*d)) {
        return Status::Failure(errnum::kArithmeticOverflow,
                               "Arithmetic overflow error converting float to data type numeric.");
      }
      rc = sqlite3_bind_double(stmt, i, *d);
    } else if (const auto* s = std::get_if<std::string>(&v)) {
      rc = sqlite3_bind_text(stmt, i, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
    } else {
      rc = sqlite3_bind_null(stmt, i);
    }
    if (rc != SQLITE_OK) return failure(rc);
    ++i;
  }
  return Status::OK();
}

Status SqliteConnection::selectInto(const Statement& statement, long long* affected) {
  const std::string prefix = "CREATE TABLE " + statement.intoTable + " AS ";
  if (statement.sql.compare(0, prefix.size(), prefix) != 0) {
    return Status::Failure(SQLITE_MISUSE,
                           "Not a select-into of " + statement.intoTable + ": " + statement.sql);
  }
  const std::string query = statement.sql.substr(prefix.size());
  auto step = [&](std::string sql, bool bound) {
    Statement s = statement;
    s.sql = std::move(sql);
    s.intoTable.clear();
    if (!bound) s.params.clear();
    return s;
  };
  // Its databases are attached first, so that none is attached or detached inside the transaction.
  Status attached = attachDatabasesOf(statement);
  if (!attached.ok()) return attached;
  // All or nothing, as the server's SELECT INTO: a failure leaves no table behind.
  if (sqlite3_exec(db_, "SAVEPOINT select_into", nullptr, nullptr, nullptr) != SQLITE_OK) return failure();
  // The empty result of the query types the columns (LIMIT 0 outside it computes no row).
  Status s = run(step(prefix + "SELECT * FROM (" + query + ") LIMIT 0", true), nullptr, nullptr, nullptr);
  std::string columns;
  if (s.ok()) s = collatedColumns(statement.intoTable, &columns);
  if (s.ok()) s = run(step("DROP TABLE " + statement.intoTable, false), nullptr, nullptr, nullptr);
  if (s.ok()) {
    s = run(step("CREATE TABLE " + statement.intoTable + " (" + columns + ")", false), nullptr, nullptr,
            nullptr);
  }
  if (s.ok())
    s = run(step("INSERT INTO " + statement.intoTable + " " + query, true), nullptr, nullptr, affected);
  if (!s.ok()) {
    sqlite3_exec(db_, "ROLLBACK TO select_into; RELEASE select_into", nullptr, nullptr, nullptr);
    return s;
  }
  if (sqlite3_exec(db_, "RELEASE select_into", nullptr, nullptr, nullptr) != SQLITE_OK) return failure();
  return Status::OK();
}

Status SqliteConnection::collatedColumns(const std::string& table, std::string* columns) {
  // Prepared afresh, not from the cache: a table of this name made before may have had other columns.
  sqlite3_stmt* stmt = nullptr;
  const std::string sql = "SELECT * FROM " + table;
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) return failure();
  columns->clear();
  for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
    const char* type = sqlite3_column_decltype(stmt, c);
    if (!columns->empty()) *columns += ", ";
    *columns += dialect().quote(sqlite3_column_name(stmt, c));
    if (type != nullptr && *type != '\0') *columns += std::string(" ") + type;
    *columns += std::string(" COLLATE ") + kServerCollation;
  }
  sqlite3_finalize(stmt);
  return Status::OK();
}

Status SqliteConnection::run(const Statement& statement, std::vector<std::string>* columns,
                             const RowSink* sink, long long* affected) {
  if (!statement.intoTable.empty()) return selectInto(statement, affected);
  Status s = attachDatabasesOf(statement);
  if (!s.ok()) return s;
  sqlite3_stmt* stmt = nullptr;
  s = prepared(statement.sql, &stmt);
  if (!s.ok()) return s;
  s = bind(stmt, statement);
  if (!s.ok()) return s;

  const long long changesBefore = sqlite3_total_changes64(db_);
  const int count = sqlite3_column_count(stmt);
  if (columns != nullptr) {
    columns->clear();
    for (int c = 0; c < count; ++c) columns->emplace_back(sqlite3_column_name(stmt, c));
  }
  std::vector<Value> row;
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    if (sink == nullptr) continue;
    row.clear();
    row.reserve(static_cast<size_t>(count));
    for (int c = 0; c < count; ++c) {
      switch (sqlite3_column_type(stmt, c)) {
        case SQLITE_INTEGER: row.emplace_back(static_cast<long long>(sqlite3_column_int64(stmt, c))); break;
        case SQLITE_FLOAT: row.emplace_back(sqlite3_column_double(stmt, c)); break;
        case SQLITE_NULL: row.emplace_back(); break;
        default:
          row.emplace_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)),
                                       static_cast<size_t>(sqlite3_column_bytes(stmt, c))));
      }
    }
    s = (*sink)(row);
    if (!s.ok()) {
      sqlite3_reset(stmt);
      return s;
    }
  }
  if (rc != SQLITE_DONE) {
    Status f = failure();
    sqlite3_reset(stmt);
    return f;
  }
  sqlite3_reset(stmt);
  if (affected != nullptr) {
    // The statement's own rows, as SQL Server counts them: not those a trigger on the table changed.
    *affected = sqlite3_total_changes64(db_) == changesBefore ? 0 : sqlite3_changes64(db_);
  }
  return Status::OK();
}

Status SqliteConnection::execute(const Statement& statement, long long* affected) {
  return run(statement, nullptr, nullptr, affected);
}

// The statements in one transaction, which stores what each statement run alone would have stored:
// a statement that fails inside it is undone by the engine alone, so the commit keeps exactly the
// statements before it. A failure that undoes the whole transaction (a full disk, a lost lock), or
// a commit that fails, leaves nothing stored; the statements then run again one by one, each
// committing on its own, and stop where that run stops. Their databases are attached first, as no
// database can be attached inside a transaction.
Status SqliteConnection::executeEach(const std::vector<Statement>& statements, size_t* done) {
  Statement every;
  for (const Statement& statement : statements) {
    for (const std::string& db : statement.databases)
      if (std::find(every.databases.begin(), every.databases.end(), db) == every.databases.end())
        every.databases.push_back(db);
  }
  *done = 0;
  if (statements.size() < 2 || every.databases.size() >= kMaxAttached || sqlite3_get_autocommit(db_) == 0)
    return Connection::executeEach(statements, done);
  Status s = attachDatabasesOf(every);
  if (!s.ok()) return s;
  if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
    return Connection::executeEach(statements, done);
  size_t ran = 0;
  Status failed;
  for (; ran < statements.size(); ++ran) {
    failed = execute(statements[ran], nullptr);
    if (!failed.ok()) break;
  }
  if (sqlite3_get_autocommit(db_) == 0 && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) {
    *done = ran;
    return failed;
  }
  if (sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  return Connection::executeEach(statements, done);
}

Status SqliteConnection::query(const Statement& statement, Rows* rows) {
  const RowStream stream = [&](std::vector<std::string>* columns, const RowSink& sink) {
    return run(statement, columns, &sink, nullptr);
  };
  return collectedRows(stream, rows);
}

Status SqliteConnection::queryEach(const Statement& statement, const RowSink& sink) {
  return run(statement, nullptr, &sink, nullptr);
}

}  // namespace quorvex
