// The sample into the databases of a server over ODBC, through the program's own connection: the
// databases are made when missing, laid out in the server's types, and filled by prepared
// statements that each carry many rows, so that a row costs a share of one round trip.
#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

#include "db/connection.h"
#include "db/json_text.h"
#include "sample/sample_target.h"

namespace quorvex::sample {
namespace {

// Connections of their own that run the insert statements while the generator draws the next
// rows: the server works on several statements at once, and the sample is written in a fraction
// of the time one connection takes. Rows of a table may arrive in any order; the first failure is
// kept and reported when the table is finished.
class WriterPool {
 public:
  // At most this many statements wait, so that a table's rows are not all held at once.
  static constexpr size_t kMaxWaiting = 8;

  explicit WriterPool(std::vector<std::unique_ptr<Connection>> connections)
      : connections_(std::move(connections)) {
    for (auto& c : connections_) threads_.emplace_back([this, conn = c.get()] { work(*conn); });
  }
  ~WriterPool() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  // Every writer's default database, once nothing is waiting or running.
  Status setDefaultDatabase(const std::string& database) {
    if (Status s = drain(); !s.ok()) return s;
    for (auto& c : connections_) {
      if (Status s = c->setDefaultDatabase(database); !s.ok()) return s;
    }
    return Status::OK();
  }

  void submit(Statement statement) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return waiting_.size() < kMaxWaiting; });
    waiting_.push_back(std::move(statement));
    changed_.notify_all();
  }

  // Waits for every statement submitted; the first failure since the last drain, if any.
  Status drain() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return waiting_.empty() && running_ == 0; });
    Status s = failure_;
    failure_ = Status::OK();
    return s;
  }

 private:
  void work(Connection& conn) {
    for (;;) {
      Statement statement;
      bool failed = false;  // once a statement of the table failed, the rest are not sent
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
        if (waiting_.empty()) return;
        statement = std::move(waiting_.front());
        waiting_.pop_front();
        ++running_;
        failed = !failure_.ok();
      }
      changed_.notify_all();
      Status s = failed ? Status::OK() : conn.execute(statement);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!s.ok() && failure_.ok()) failure_ = s;
        --running_;
      }
      changed_.notify_all();
    }
  }

  std::vector<std::unique_ptr<Connection>> connections_;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Statement> waiting_;
  size_t running_ = 0;
  bool stopping_ = false;
  Status failure_;
};

// Rows held back and sent as one prepared statement, run by the writer pool: the full-size
// statement is prepared once per writer and kept by its connection; only the last, shorter batch
// of a table has a text of its own.
class BatchedRows : public RowSink {
 public:
  BatchedRows(WriterPool& pool, const Dialect& dialect, std::string table, std::vector<std::string> columns,
              size_t batch)
      : pool_(pool),
        dialect_(dialect),
        table_(std::move(table)),
        columns_(std::move(columns)),
        batch_(batch) {}

  Status add(const std::vector<Value>& row) override {
    hold(row);
    if (++held_ == batch_) flush();
    return Status::OK();
  }

  Status finish() override {
    if (held_ > 0) flush();
    Status s = pool_.drain();
    if (!s.ok()) return Status::Failure(s.number(), "Cannot insert into " + table_ + ": " + s.description());
    return Status::OK();
  }

 protected:
  virtual void hold(const std::vector<Value>& row) = 0;
  // The statement for `rows` rows and the values held back for it; empties what is held.
  virtual Statement take(size_t rows) = 0;

  // INSERT INTO [table] ([column], ..)
  std::string insertInto() const {
    std::string names;
    for (const std::string& c : columns_) names += (names.empty() ? "" : ", ") + quote(c);
    return "INSERT INTO " + quote(table_) + " (" + names + ") ";
  }
  std::string quote(const std::string& name) const { return dialect_.quote(name); }
  const std::vector<std::string>& columns() const { return columns_; }

 private:
  void flush() {
    pool_.submit(take(held_));
    held_ = 0;
  }

  WriterPool& pool_;
  const Dialect& dialect_;
  std::string table_;
  std::vector<std::string> columns_;
  size_t batch_;
  size_t held_ = 0;
};

// INSERT .. SELECT .. FROM OPENJSON(?): the rows go as one bound JSON array of arrays, which the
// server takes apart in one set operation. Each column comes out as text and is converted to the
// column's type on insertion, as a text literal would be.
class JsonRows : public BatchedRows {
 public:
  // Thousands of rows per statement: the statement's cost on the server is then its rows.
  static constexpr size_t kRowsPerStatement = 5000;

  JsonRows(WriterPool& pool, const Dialect& dialect, std::string table, std::vector<std::string> columns)
      : BatchedRows(pool, dialect, std::move(table), std::move(columns), kRowsPerStatement) {}

 protected:
  void hold(const std::vector<Value>& row) override {
    json_ += json_.empty() ? "[[" : ",[";
    for (size_t i = 0; i < row.size(); ++i) {
      if (i > 0) json_ += ',';
      appendJson(json_, row[i]);
    }
    json_ += ']';
  }

  Statement take(size_t) override {
    if (text_.empty()) {
      std::string names, with;
      for (size_t i = 0; i < columns().size(); ++i) {
        const std::string c = quote(columns()[i]);
        names += (i ? ", " : "") + c;
        with += (i ? ", " : "") + c + " varchar(8000) '$[" + std::to_string(i) + "]'";
      }
      text_ =
          insertInto() + "SELECT " + names + " FROM OPENJSON(CAST(? AS nvarchar(max))) WITH (" + with + ")";
    }
    Statement insert;
    insert.sql = text_;
    insert.params = {Value(json_ + "]")};
    json_.clear();
    return insert;
  }

 private:
  std::string text_;
  std::string json_;
};

// INSERT .. VALUES (?, ..), (?, ..) ..: for a server without OPENJSON (before SQL Server 2016).
class ValuesRows : public BatchedRows {
 public:
  ValuesRows(WriterPool& pool, const Dialect& dialect, std::string table, std::vector<std::string> columns)
      : BatchedRows(pool, dialect, std::move(table), columns, rowsPerStatement(columns.size())) {}

 protected:
  void hold(const std::vector<Value>& row) override { params_.insert(params_.end(), row.begin(), row.end()); }

  Statement take(size_t rows) override {
    Statement insert;
    insert.sql = insertInto() + "VALUES ";
    std::string one;
    for (size_t i = 0; i < columns().size(); ++i) one += i ? ", ?" : "?";
    for (size_t r = 0; r < rows; ++r) insert.sql += (r ? ", (" : "(") + one + ")";
    insert.params = std::move(params_);
    params_.clear();
    return insert;
  }

 private:
  // A few hundred values per statement: servers parse each parameter of every execution, and
  // beyond that the parsing costs more than the round trips saved.
  static size_t rowsPerStatement(size_t columns) {
    return std::max<size_t>(1, 240 / std::max<size_t>(1, columns));
  }

  std::vector<Value> params_;
};

class ServerTarget : public SampleTarget {
 public:
  ServerTarget(std::unique_ptr<Connection> conn, std::vector<std::unique_ptr<Connection>> writers)
      : conn_(std::move(conn)), writers_(std::make_unique<WriterPool>(std::move(writers))) {}

  Status prepare(const std::vector<std::string>& databases, bool replace) override {
    // Every database is looked at before any is changed, so that a refusal changes nothing.
    std::vector<std::vector<std::string>> held(databases.size());
    std::vector<bool> exists(databases.size());
    for (size_t i = 0; i < databases.size(); ++i) {
      const std::string& name = databases[i];
      if (Status s = acceptedDatabaseName(name); !s.ok()) return s;
      bool found = false;
      if (Status s = databaseExists(name, &found); !s.ok()) return s;
      exists[i] = found;
      if (!found) continue;
      if (Status s = tablesOf(name, &held[i]); !s.ok()) return s;
      if (!held[i].empty() && !replace) return refusal(name, held[i]);
    }
    for (size_t i = 0; i < databases.size(); ++i) {
      if (!exists[i]) {
        if (Status s = run("CREATE DATABASE " + quote(databases[i])); !s.ok()) return s;
        continue;
      }
      if (held[i].empty()) continue;
      if (Status s = conn_->setDefaultDatabase(databases[i]); !s.ok()) return s;
      for (const std::string& table : held[i]) {
        if (Status s = run("DROP TABLE " + table); !s.ok()) return s;
      }
    }
    return Status::OK();
  }

  Status open(const std::string& database, const SchemaOptions& schema) override {
    // Tables are made in the database itself: a server may refuse CREATE TABLE [other]..x.
    if (Status s = conn_->setDefaultDatabase(database); !s.ok()) return s;
    if (Status s = writers_->setDefaultDatabase(database); !s.ok()) return s;
    for (const std::string& sql : examDatabaseLayout(conn_->dialect(), schema)) {
      if (Status s = run(sql); !s.ok()) {
        return Status::Failure(s.number(), "Cannot lay out " + database + ": " + s.description());
      }
    }
    return Status::OK();
  }

  // Each multi-row statement commits on its own: a sample that fails half-way is written again
  // with --replace, and no transaction grows with the sample.
  Status begin() override { return Status::OK(); }
  Status commit() override { return Status::OK(); }

  Status insertInto(const std::string& table, const std::vector<std::string>& columns,
                    std::unique_ptr<RowSink>* sink) override {
    if (json_) {
      *sink = std::make_unique<JsonRows>(*writers_, conn_->dialect(), table, columns);
    } else {
      *sink = std::make_unique<ValuesRows>(*writers_, conn_->dialect(), table, columns);
    }
    return Status::OK();
  }

  void useJson(bool json) { json_ = json; }

  // Whether the server takes rows as JSON (SQL Server 2016 and later, at compatibility level 130).
  void probeJson() {
    Statement q;
    q.sql = "SELECT COUNT(*) AS n FROM OPENJSON(CAST(? AS nvarchar(max)))";
    q.params = {Value(std::string("[1,2]"))};
    Rows rows;
    json_ = conn_->query(q, &rows).ok() && rows.size() == 1 && rows.text(0, "n") == "2";
  }

  // Statistics on the new rows, as the embedded target keeps them with ANALYZE: without them a
  // server plans the procedures' first statements on empty tables, and a bench measures when its
  // background refresh happened to run. Best effort: a login without the right still has a sample.
  Status close() override {
    (void)run("EXEC sp_updatestats");
    return Status::OK();
  }

 private:
  std::string quote(const std::string& name) const { return conn_->dialect().quote(name); }

  Status run(const std::string& sql) {
    Statement s;
    s.sql = sql;
    return conn_->execute(s);
  }

  Status databaseExists(const std::string& name, bool* found) {
    Statement q;
    q.sql = "SELECT DB_ID(?) AS id";
    q.params = {Value(name)};
    Rows rows;
    if (Status s = conn_->query(q, &rows); !s.ok()) return s;
    *found = !rows.empty() && !isNull(rows.field(0, "id"));
    return Status::OK();
  }

  // The database's tables, each as [schema].[name], in name order.
  Status tablesOf(const std::string& database, std::vector<std::string>* tables) {
    if (Status s = conn_->setDefaultDatabase(database); !s.ok()) return s;
    Statement q;
    q.sql =
        "SELECT TABLE_SCHEMA, TABLE_NAME FROM INFORMATION_SCHEMA.TABLES "
        "WHERE TABLE_TYPE = 'BASE TABLE' ORDER BY TABLE_NAME";
    Rows rows;
    if (Status s = conn_->query(q, &rows); !s.ok()) return s;
    tables->clear();
    for (size_t r = 0; r < rows.size(); ++r) {
      tables->push_back(quote(rows.text(r, "TABLE_SCHEMA")) + "." + quote(rows.text(r, "TABLE_NAME")));
    }
    return Status::OK();
  }

  static Status refusal(const std::string& database, const std::vector<std::string>& tables) {
    std::string some;
    for (size_t i = 0; i < tables.size() && i < 3; ++i) some += (i ? ", " : "") + tables[i];
    if (tables.size() > 3) some += ", ...";
    return Status::Failure(errnum::kObjectExists,
                           "Database '" + database + "' already holds " + std::to_string(tables.size()) +
                               " tables (" + some +
                               "); a sample is written only into a database without tables, "
                               "--replace drops them first");
  }

  std::unique_ptr<Connection> conn_;
  std::unique_ptr<WriterPool> writers_;
  bool json_ = false;
};

// Connections that insert rows side by side. On the test server 10,000 students took 37 to 58 s
// through one connection, 30 s through three and 25 s through six; the layout's statements, one
// connection's work, are some 10 s of that.
constexpr int kWriters = 4;

}  // namespace

Status serverTarget(const std::string& connectionText, std::unique_ptr<SampleTarget>* target,
                    ServerRows rows) {
  std::unique_ptr<Connection> conn;
  if (Status s = openOdbc(connectionText, &conn); !s.ok()) return s;
  std::vector<std::unique_ptr<Connection>> writers(kWriters);
  for (auto& w : writers) {
    if (Status s = openOdbc(connectionText, &w); !s.ok()) return s;
  }
  auto server = std::make_unique<ServerTarget>(std::move(conn), std::move(writers));
  if (rows == ServerRows::Detect) {
    server->probeJson();
  } else {
    server->useJson(rows == ServerRows::Json);
  }
  *target = std::move(server);
  return Status::OK();
}

}  // namespace quorvex::sample
