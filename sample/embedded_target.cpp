// The sample into the embedded engine's files: plain SQLite, one transaction per table, prepared
// inserts.
#include <sqlite3.h>

#include <filesystem>
#include <variant>

#include "db/file_path.h"
#include "db/sqlite/sqlite_failure.h"
#include "sample/sample_target.h"

namespace quorvex::sample {
namespace {

// INSERT INTO table (columns) VALUES (?, ...), prepared once and run per row.
class SqliteRows : public RowSink {
 public:
  SqliteRows(sqlite3* db, std::string table) : db_(db), table_(std::move(table)) {}
  ~SqliteRows() override { sqlite3_finalize(stmt_); }

  Status prepare(const std::vector<std::string>& columns) {
    std::string names, marks;
    for (const std::string& c : columns) {
      if (!names.empty()) {
        names += ", ";
        marks += ", ";
      }
      names += c;
      marks += "?";
    }
    const std::string sql = "INSERT INTO \"" + table_ + "\" (" + names + ") VALUES (" + marks + ")";
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt_, nullptr) != SQLITE_OK) {
      return sqliteFailure(db_, "Cannot prepare " + sql);
    }
    return Status::OK();
  }

  Status add(const std::vector<Value>& values) override {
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
    const int rc = sqlite3_step(stmt_);
    sqlite3_reset(stmt_);
    if (rc != SQLITE_DONE) return sqliteFailure(db_, "Cannot insert into " + table_);
    return Status::OK();
  }

  Status finish() override {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    return Status::OK();
  }

 private:
  sqlite3* db_;
  std::string table_;
  sqlite3_stmt* stmt_ = nullptr;
};

class EmbeddedTarget : public SampleTarget {
 public:
  explicit EmbeddedTarget(std::string folder) : folder_(std::move(folder)) {}
  // Closed here only when the sample stopped before close(), whose own failure is the one reported.
  ~EmbeddedTarget() override { (void)close(); }

  Status prepare(const std::vector<std::string>& databases, bool replace) override {
    std::error_code ec;
    std::filesystem::create_directories(filePath(folder_), ec);
    if (ec) return Status::Failure(errnum::kPathNotFound, "Cannot make " + folder_ + ": " + ec.message());
    for (const std::string& name : databases) {
      if (!isPlainIdentifier(name)) {
        return Status::Failure(errnum::kRefusedName, "Refused database name '" + name + "'");
      }
      if (replace) {
        for (const char* suffix : {".sqlite", ".sqlite-wal", ".sqlite-shm"}) {
          std::filesystem::remove(file(name + suffix), ec);
        }
      } else if (std::filesystem::exists(file(name + ".sqlite"), ec)) {
        return Status::Failure(errnum::kObjectExists, "Database '" + name + "' already exists (" +
                                                          pathText(file(name + ".sqlite")) +
                                                          "); --replace replaces it");
      }
    }
    return Status::OK();
  }

  Status open(const std::string& database, const SchemaOptions& schema) override {
    if (Status s = createExamDatabase(folder_, database, schema); !s.ok()) return s;
    file_ = pathText(file(database + ".sqlite"));
    if (sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      return sqliteFailure(db_, "Cannot open " + file_);
    }
    // The text columns are declared under the engine's collation, which SQLite needs registered
    // before it writes their indexes.
    if (Status s = sqlServerFunctionsOn(db_, "Cannot open " + file_); !s.ok()) return s;
    // The file is new and rebuilt from the seed when lost, so crash safety buys nothing while it is
    // filled: no journal, no sync, a cache that holds the key indexes. WAL is set on close.
    for (const char* pragma :
         {"PRAGMA journal_mode=OFF", "PRAGMA synchronous=OFF", "PRAGMA cache_size=-262144"}) {
      if (Status s = exec(pragma); !s.ok()) return s;
    }
    return Status::OK();
  }

  Status begin() override { return exec("BEGIN"); }
  Status commit() override { return exec("COMMIT"); }

  Status insertInto(const std::string& table, const std::vector<std::string>& columns,
                    std::unique_ptr<RowSink>* sink) override {
    auto rows = std::make_unique<SqliteRows>(db_, table);
    if (Status s = rows->prepare(columns); !s.ok()) return s;
    *sink = std::move(rows);
    return Status::OK();
  }

  Status close() override {
    if (db_ == nullptr) return Status::OK();
    // Statistics on the keys, as a server keeps them on its own tables: without them SQLite's
    // planner takes a register-number range over the equality of a correlated key lookup, and a
    // run over TABULATE becomes quadratic in the number of students.
    Status wal = exec("ANALYZE");
    if (wal.ok()) wal = exec("PRAGMA journal_mode=WAL");
    const int rc = sqlite3_close(db_);
    db_ = nullptr;
    if (rc != SQLITE_OK) return Status::Failure(rc, "Cannot close " + file_);
    return wal;
  }

 private:
  std::filesystem::path file(const std::string& name) const { return filePath(folder_) / name; }

  Status exec(const std::string& sql) {
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
      return sqliteFailure(db_, file_ + ": " + sql);
    }
    return Status::OK();
  }

  std::string folder_;
  std::string file_;
  sqlite3* db_ = nullptr;
};

}  // namespace

std::unique_ptr<SampleTarget> embeddedTarget(const std::string& folder) {
  return std::make_unique<EmbeddedTarget>(folder);
}

}  // namespace quorvex::sample
