#include "sample/sample_db.h"

#include <variant>

#include "db/sqlserver_functions.h"

namespace quorvex::sample {

SampleDb::~SampleDb() { close(); }

Status SampleDb::open(const std::string& file) {
  file_ = file;
  if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    return failure("Cannot open " + file);
  }
  // The text columns and their keys compare under the engine's collation.
  if (registerSqlServerFunctions(db_) != SQLITE_OK) return failure("Cannot open " + file);
  // The file is new and rebuilt from the seed when lost, so crash safety buys nothing while it is
  // filled: no journal, no sync, a cache that holds the key indexes. WAL is set on close.
  for (const char* pragma :
       {"PRAGMA journal_mode=OFF", "PRAGMA synchronous=OFF", "PRAGMA cache_size=-262144"}) {
    if (Status s = exec(pragma); !s.ok()) return s;
  }
  return Status::OK();
}

Status SampleDb::close() {
  if (db_ == nullptr) return Status::OK();
  // Statistics on the keys, as a server keeps them on its own tables: without them SQLite's planner
  // takes a register-number range over the equality of a correlated key lookup, and a run over
  // TABULATE becomes quadratic in the number of students.
  Status wal = exec("ANALYZE");
  if (wal.ok()) wal = exec("PRAGMA journal_mode=WAL");
  const int rc = sqlite3_close(db_);
  db_ = nullptr;
  if (rc != SQLITE_OK) return Status::Failure(rc, "Cannot close " + file_);
  return wal;
}

Status SampleDb::exec(const std::string& sql) {
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    return failure(file_ + ": " + sql);
  }
  return Status::OK();
}

Status SampleDb::failure(const std::string& context) const {
  return Status::Failure(sqlite3_errcode(db_), context + ": " + sqlite3_errmsg(db_));
}

Inserter::Inserter(SampleDb& db, const std::string& table, const std::vector<std::string>& columns)
    : db_(db), table_(table) {
  std::string names, marks;
  for (const std::string& c : columns) {
    if (!names.empty()) {
      names += ", ";
      marks += ", ";
    }
    names += c;
    marks += "?";
  }
  const std::string sql = "INSERT INTO \"" + table + "\" (" + names + ") VALUES (" + marks + ")";
  if (sqlite3_prepare_v2(db.handle(), sql.c_str(), -1, &stmt_, nullptr) != SQLITE_OK) {
    status_ = db.failure("Cannot prepare " + sql);
  }
}

Inserter::~Inserter() { sqlite3_finalize(stmt_); }

void Inserter::row(const std::vector<Value>& values) {
  if (!status_.ok()) return;
  for (size_t i = 0; i < values.size(); ++i) {
    const int n = static_cast<int>(i) + 1;
    const Value& v = values[i];
    if (const auto* w = std::get_if<long long>(&v)) {
      sqlite3_bind_int64(stmt_, n, *w);
    } else if (const auto* d = std::get_if<double>(&v)) {
      sqlite3_bind_double(stmt_, n, *d);
    } else if (const auto* s = std::get_if<std::string>(&v)) {
      sqlite3_bind_text(stmt_, n, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
    } else {
      sqlite3_bind_null(stmt_, n);
    }
  }
  if (sqlite3_step(stmt_) != SQLITE_DONE) {
    status_ = db_.failure("Cannot insert into " + table_);
  } else {
    ++rows_;
  }
  sqlite3_reset(stmt_);
}

Status Inserter::finish() {
  sqlite3_finalize(stmt_);
  stmt_ = nullptr;
  if (!finished_ && status_.ok()) db_.record(table_, rows_);
  finished_ = true;
  return status_;
}

}  // namespace quorvex::sample
