// SQL Server (or any ODBC data source) behind the program's Connection, over the unixODBC driver
// manager. Every statement runs on its own with autocommit on; statements are prepared once per text
// and re-executed with new values, so the per-row statements of a run cost one prepare each.
// Windows' ODBC headers take their types from <windows.h>.
#ifdef _WIN32
#include <windows.h>
#endif
#include <sql.h>
#include <sqlext.h>

#include <cctype>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "db/connection.h"
#include "db/text.h"

namespace quorvex {

namespace {

constexpr size_t kMaxCachedStatements = 200;
// SQL Server takes a varchar parameter of up to 8000 bytes; longer texts go as long varchar.
constexpr size_t kMaxVarchar = 8000;
// SQL Server takes at most 2,100 values in one request.
constexpr size_t kMaxBatchValues = 2000;
// SQL Server's decimal holds at most 38 digits.
constexpr int kMaxDecimalPrecision = 38;

bool succeeded(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

// What ADO raises for a driver's failure that carries no server number, such as a login timeout.
constexpr int kDriverFailure = -2147467259;
// What ADO raises when a statement runs past its time limit (the driver's state HYT00).
constexpr int kQueryTimeoutExpired = -2147217871;

// The number of a failure that the driver raised itself, without a server's number: ADO's for the
// same failure, so that the operator's message never reads "error 0".
SQLINTEGER driverFailureNumber(const std::string& state) {
  return state == "HYT00" || state == "HYT01" ? kQueryTimeoutExpired : kDriverFailure;
}

// The driver's diagnostics for `handle` as one failure: the first non-zero native error number and
// every message, joined with a blank, exactly as the driver and server gave them.
Status diagnostics(SQLSMALLINT type, SQLHANDLE handle, SQLRETURN rc) {
  std::string description;
  SQLINTEGER number = 0;
  std::string firstState;
  for (SQLSMALLINT record = 1;; ++record) {
    SQLCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    std::string message(1024, '\0');
    SQLRETURN got =
        SQLGetDiagRec(type, handle, record, state, &native, reinterpret_cast<SQLCHAR*>(message.data()),
                      static_cast<SQLSMALLINT>(message.size()), &length);
    if (!succeeded(got)) break;
    if (static_cast<size_t>(length) >= message.size()) {
      message.assign(static_cast<size_t>(length) + 1, '\0');
      SQLGetDiagRec(type, handle, record, state, &native, reinterpret_cast<SQLCHAR*>(message.data()),
                    static_cast<SQLSMALLINT>(message.size()), &length);
    }
    message.resize(std::strlen(message.c_str()));
    if (!description.empty()) description += ' ';
    description += message;
    if (number == 0) number = native;
    if (record == 1) firstState = reinterpret_cast<const char*>(state);
  }
  if (description.empty()) description = "ODBC call failed (return code " + std::to_string(rc) + ")";
  if (number == 0) number = driverFailureNumber(firstState);
  return Status::Failure(static_cast<int>(number), description);
}

// The values of the keys that carry a password in an ODBC connection text (PWD=...;), braces
// removed, so that a driver's message that echoes one can be cleaned before anyone sees it.
std::vector<std::string> secretsOf(const std::string& text) {
  std::vector<std::string> secrets;
  size_t at = 0;
  while (at < text.size()) {
    size_t eq = text.find('=', at);
    if (eq == std::string::npos) break;
    const std::string key = upperCase(trimmed(text.substr(at, eq - at), " \t"));
    std::string value;
    size_t end = eq + 1;
    if (end < text.size() && text[end] == '{') {
      // {...} with }} standing for one }
      for (++end; end < text.size(); ++end) {
        if (text[end] == '}') {
          if (end + 1 < text.size() && text[end + 1] == '}') {
            value += '}';
            ++end;
            continue;
          }
          ++end;
          break;
        }
        value += text[end];
      }
      end = text.find(';', end);
    } else {
      end = text.find(';', end);
      value = text.substr(eq + 1, end == std::string::npos ? std::string::npos : end - eq - 1);
    }
    if ((key == "PWD" || key == "PASSWORD") && !value.empty()) secrets.push_back(value);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return secrets;
}

Status withoutSecrets(const Status& s, const std::string& connectionText) {
  std::string description = s.description();
  std::vector<std::string> secrets = secretsOf(connectionText);
  secrets.insert(secrets.begin(), connectionText);
  for (const std::string& secret : secrets) {
    if (secret.empty()) continue;
    for (size_t at = description.find(secret); at != std::string::npos;
         at = description.find(secret, at + 4)) {
      description.replace(at, secret.size(), "****");
    }
  }
  return Status::Failure(s.number(), description);
}

// True for the statements that only change rows. Any other statement given to execute() (CREATE,
// DROP, ALTER, SELECT ... INTO, IF ... DROP) may change what a table looks like, and a driver may
// keep the columns a statement had when it was prepared (SQLite's does), so the prepared statements
// are made again after it.
bool changesOnlyRows(const std::string& sql) {
  size_t start = sql.find_first_not_of(" \t\r\n(");
  if (start == std::string::npos) return false;
  size_t end = start;
  while (end < sql.size() && std::isalpha(static_cast<unsigned char>(sql[end]))) ++end;
  const std::string word = upperCase(sql.substr(start, end - start));
  return word == "INSERT" || word == "UPDATE" || word == "DELETE";
}

// The buffers of one execution's bound values; they must outlive SQLExecute.
struct Bound {
  SQLLEN indicator = 0;
  SQLBIGINT whole = 0;
  std::string text;
};

// A decimal value is sent as the decimal the text reads, as SQL Server types the literal 33.68
// (decimal(4,2)), so that arithmetic on it follows decimal rules rather than float rules.
void decimalShape(const std::string& text, SQLULEN* precision, SQLSMALLINT* scale) {
  size_t point = text.find('.');
  std::string whole = text.substr(0, point);
  if (!whole.empty() && whole[0] == '-') whole.erase(0, 1);
  whole.erase(0, whole.find_first_not_of('0'));
  const size_t fraction = point == std::string::npos ? 0 : text.size() - point - 1;
  *scale = static_cast<SQLSMALLINT>(fraction);
  *precision = std::max<SQLULEN>(1, whole.size() + fraction);
}

// One login, shared by the caller and the thread that makes the driver's call.
struct LoginAttempt {
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  bool abandoned = false;
  SQLRETURN rc = SQL_ERROR;
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  std::string text;
};

// Logs in, waiting at most `seconds` (0: as long as the driver takes). The driver has the same
// limit but does not keep to it in every case: FreeTDS, after a server that accepted the
// connection and never answered, tries again with an older protocol and then waits without one. So
// the call runs on a thread of its own; when the limit passes first, the handles are left to that
// thread, which frees them whenever the driver returns, and false is returned.
bool loggedInWithin(int seconds, SQLHENV env, SQLHDBC dbc, const std::string& text, SQLRETURN* rc) {
  auto attempt = std::make_shared<LoginAttempt>();
  attempt->env = env;
  attempt->dbc = dbc;
  attempt->text = text;
  std::thread([attempt] {
    SQLRETURN got = SQLDriverConnect(attempt->dbc, nullptr, reinterpret_cast<SQLCHAR*>(attempt->text.data()),
                                     static_cast<SQLSMALLINT>(attempt->text.size()), nullptr, 0, nullptr,
                                     SQL_DRIVER_NOPROMPT);
    std::lock_guard<std::mutex> lock(attempt->mutex);
    attempt->rc = got;
    attempt->done = true;
    if (attempt->abandoned) {
      if (succeeded(got)) SQLDisconnect(attempt->dbc);
      SQLFreeHandle(SQL_HANDLE_DBC, attempt->dbc);
      SQLFreeHandle(SQL_HANDLE_ENV, attempt->env);
    }
    attempt->finished.notify_all();
  }).detach();
  std::unique_lock<std::mutex> lock(attempt->mutex);
  auto isDone = [&] { return attempt->done; };
  if (seconds == 0) {
    attempt->finished.wait(lock, isDone);
  } else if (!attempt->finished.wait_for(lock, std::chrono::seconds(seconds), isDone)) {
    attempt->abandoned = true;
    return false;
  }
  *rc = attempt->rc;
  return true;
}

class OdbcConnection : public Connection {
 public:
  OdbcConnection() = default;
  ~OdbcConnection() override {
    clearCache();
    if (dbc_ != SQL_NULL_HDBC) {
      if (connected_) SQLDisconnect(dbc_);
      SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    }
    if (env_ != SQL_NULL_HENV) SQLFreeHandle(SQL_HANDLE_ENV, env_);
  }
  OdbcConnection(const OdbcConnection&) = delete;
  OdbcConnection& operator=(const OdbcConnection&) = delete;

  Status open(const std::string& connectionText, const OdbcTimeouts& timeouts) {
    SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_);
    if (!succeeded(rc)) return Status::Failure(rc, "Cannot start the ODBC driver manager");
    rc = SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!succeeded(rc)) return diagnostics(SQL_HANDLE_ENV, env_, rc);
    rc = SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_);
    if (!succeeded(rc)) return diagnostics(SQL_HANDLE_ENV, env_, rc);
    // A driver without the attribute is still held to the limit below.
    SQLSetConnectAttr(dbc_, SQL_ATTR_LOGIN_TIMEOUT,
                      reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(timeouts.loginSeconds)),
                      SQL_IS_UINTEGER);
    queryTimeout_ = static_cast<SQLULEN>(timeouts.querySeconds);
    if (!loggedInWithin(timeouts.loginSeconds, env_, dbc_, connectionText, &rc)) {
      env_ = SQL_NULL_HENV;  // now the login thread's to free
      dbc_ = SQL_NULL_HDBC;
      return Status::Failure(kDriverFailure, "Login timeout expired: the server did not answer within " +
                                                 std::to_string(timeouts.loginSeconds) + " seconds");
    }
    if (!succeeded(rc)) return withoutSecrets(diagnostics(SQL_HANDLE_DBC, dbc_, rc), connectionText);
    connected_ = true;
    rc = SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON),
                           SQL_IS_UINTEGER);
    if (!succeeded(rc)) return diagnostics(SQL_HANDLE_DBC, dbc_, rc);
    speaksTsql_ = countingRows();
    return Status::OK();
  }

  const Dialect& dialect() const override { return sqlServerDialect(); }

  Status setDefaultDatabase(std::string_view name) override {
    Status accepted = acceptedDatabaseName(name);
    if (!accepted.ok()) return accepted;
    // A statement prepared in the old database would keep naming its tables.
    clearCache();
    std::string catalog(name);
    SQLRETURN rc =
        SQLSetConnectAttr(dbc_, SQL_ATTR_CURRENT_CATALOG, reinterpret_cast<SQLPOINTER>(catalog.data()),
                          static_cast<SQLINTEGER>(catalog.size()));
    if (!succeeded(rc)) {
      // Not every driver takes the attribute; the server's own statement does the same.
      SQLHSTMT stmt = SQL_NULL_HSTMT;
      Status allocated = newStatement(&stmt);
      if (!allocated.ok()) return allocated;
      std::string use = "USE " + dialect().quote(name);
      rc = SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(use.data()), static_cast<SQLINTEGER>(use.size()));
      Status s = succeeded(rc) || rc == SQL_NO_DATA ? Status::OK() : diagnostics(SQL_HANDLE_STMT, stmt, rc);
      SQLFreeHandle(SQL_HANDLE_STMT, stmt);
      if (!s.ok()) return s;
    }
    defaultDb_ = std::string(name);
    form_.reset();  // the compatibility level is the database's
    return Status::OK();
  }

  std::string defaultDatabase() const override { return defaultDb_; }

  // An application lock in the default database, the session its owner (db/run_lock.h).
  Status lockDefaultDatabase(std::unique_ptr<RunLock>* lock) override {
    return takeApplicationLock(*this, lock);
  }

  Status execute(const Statement& statement, long long* affected) override {
    Status s = run(statement, nullptr, nullptr, affected);
    if (!changesOnlyRows(statement.sql)) clearCache();
    return s;
  }

  Status query(const Statement& statement, Rows* rows) override {
    const RowStream stream = [&](std::vector<std::string>* columns, const RowSink& sink) {
      return run(statement, &sink, columns, nullptr);
    };
    return collectedRows(stream, rows);
  }

  Status queryEach(const Statement& statement, const RowSink& sink) override {
    return run(statement, &sink, nullptr, nullptr);
  }

  // The statements go to the server a batch at a time, one request each. Every statement still
  // commits on its own (autocommit, no transaction), and a batch stops at the first that fails,
  // which a plain batch does not do: TRY ... CATCH stops it, tells how many ran to their end, and
  // raises the failure again with its own number and text.
  Status executeEach(const std::vector<Statement>& statements, size_t* done) override {
    const StatementForm form = statementForm();
    for (*done = 0; *done < statements.size();) {
      size_t count = 0;
      const Statement batch = stoppingBatch(statements, *done, form, kMaxBatchValues, &count);
      Rows ran;
      Status s = runDirect(batch, &ran);
      if (!s.ok()) return failedInBatch(s, ran, done);
      *done += count;
    }
    return Status::OK();
  }

  // Asked of the server once, and again after the default database changes.
  StatementForm statementForm() override {
    if (!form_.has_value()) {
      StatementForm forced = StatementForm::Json;
      form_ = forcedStatementForm(&forced) ? forced : probedStatementForm(*this);
    }
    return *form_;
  }

 private:
  // A batch's failure: the statements that ran to their end counted in `done`, and the failure
  // with its own number, which the plain form's RAISERROR could not raise again and gives in the
  // row instead.
  static Status failedInBatch(const Status& s, const Rows& ran, size_t* done) {
    if (ran.empty()) return s;
    const std::vector<Value>& row = ran.rows()[0];
    if (std::holds_alternative<long long>(row[0])) *done += static_cast<size_t>(std::get<long long>(row[0]));
    if (row.size() > 1 && std::holds_alternative<long long>(row[1]))
      return Status::Failure(static_cast<int>(std::get<long long>(row[1])), s.description());
    return s;
  }

  // Row counts on, whatever the server's user options give a new session: the procedures report
  // and stop on them. False for a data source that does not speak T-SQL.
  bool countingRows() {
    Statement countsOn;
    countsOn.sql = "SET NOCOUNT OFF";
    return run(countsOn, nullptr, nullptr, nullptr).ok();
  }

  void clearCache() {
    for (auto& [text, stmt] : cache_) SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    cache_.clear();
  }

  void forget(const std::string& text) {
    auto it = cache_.find(text);
    if (it == cache_.end()) return;
    SQLFreeHandle(SQL_HANDLE_STMT, it->second);
    cache_.erase(it);
  }

  // A statement handle with the connection's statement limit (none by default: the driver's own
  // configuration may set one, and a long statement is normal work).
  Status newStatement(SQLHSTMT* stmt) {
    SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, dbc_, stmt);
    if (!succeeded(rc)) return diagnostics(SQL_HANDLE_DBC, dbc_, rc);
    rc = SQLSetStmtAttr(*stmt, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(queryTimeout_),
                        SQL_IS_UINTEGER);
    // Only a limit that was asked for and refused fails; a driver without one has none anyway.
    if (succeeded(rc) || queryTimeout_ == 0) return Status::OK();
    Status s = diagnostics(SQL_HANDLE_STMT, *stmt, rc);
    SQLFreeHandle(SQL_HANDLE_STMT, *stmt);
    return s;
  }

  Status prepared(const std::string& text, SQLHSTMT* stmt) {
    auto it = cache_.find(text);
    if (it != cache_.end()) {
      *stmt = it->second;
      return Status::OK();
    }
    Status allocated = newStatement(stmt);
    if (!allocated.ok()) return allocated;
    std::string sql = text;
    SQLRETURN rc =
        SQLPrepare(*stmt, reinterpret_cast<SQLCHAR*>(sql.data()), static_cast<SQLINTEGER>(sql.size()));
    if (!succeeded(rc)) {
      Status s = diagnostics(SQL_HANDLE_STMT, *stmt, rc);
      SQLFreeHandle(SQL_HANDLE_STMT, *stmt);
      return s;
    }
    if (cache_.size() >= kMaxCachedStatements) clearCache();
    cache_.emplace(text, *stmt);
    return Status::OK();
  }

  static Status bind(SQLHSTMT stmt, const Statement& statement, std::vector<Bound>* bound) {
    SQLFreeStmt(stmt, SQL_RESET_PARAMS);
    bound->assign(statement.params.size(), Bound{});
    for (size_t i = 0; i < statement.params.size(); ++i) {
      const Value& v = statement.params[i];
      Bound& b = (*bound)[i];
      const auto number = static_cast<SQLUSMALLINT>(i + 1);
      SQLRETURN rc;
      if (const auto* n = std::get_if<long long>(&v)) {
        // A whole number that fits is an int, as SQL Server types the literal.
        b.whole = *n;
        const bool small = *n >= INT32_MIN && *n <= INT32_MAX;
        rc = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_SBIGINT, small ? SQL_INTEGER : SQL_BIGINT,
                              0, 0, &b.whole, 0, &b.indicator);
      } else if (const auto* d = std::get_if<double>(&v)) {
        if (!std::isfinite(*d)) {
          return Status::Failure(errnum::kInvalidProcedureCall,
                                 "A value that is not a number cannot be sent: " + statement.sql);
        }
        b.text = toText(v);
        SQLULEN precision = 0;
        SQLSMALLINT scale = 0;
        decimalShape(b.text, &precision, &scale);
        if (b.text.find('e') == std::string::npos && precision <= kMaxDecimalPrecision) {
          b.indicator = static_cast<SQLLEN>(b.text.size());
          rc = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_DECIMAL, precision, scale,
                                b.text.data(), b.indicator, &b.indicator);
        } else {
          // beyond what a decimal literal holds: as the float SQL Server makes of 1e300
          rc = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0,
                                const_cast<double*>(d), 0, &b.indicator);
        }
      } else if (const auto* s = std::get_if<std::string>(&v)) {
        b.text = *s;
        b.indicator = static_cast<SQLLEN>(b.text.size());
        rc = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_CHAR,
                              b.text.size() > kMaxVarchar ? SQL_LONGVARCHAR : SQL_VARCHAR,
                              std::max<SQLULEN>(1, b.text.size()), 0, b.text.data(), b.indicator,
                              &b.indicator);
      } else {
        b.indicator = SQL_NULL_DATA;
        rc = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0, nullptr, 0,
                              &b.indicator);
      }
      if (!succeeded(rc)) return diagnostics(SQL_HANDLE_STMT, stmt, rc);
    }
    return Status::OK();
  }

  // A value of fixed size, read as the C type `cType` into `Read` and kept as `Kept`.
  template <typename Read, typename Kept>
  static Status readFixed(SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT cType, Value* value) {
    Read got{};
    SQLLEN indicator = 0;
    const SQLRETURN rc = SQLGetData(stmt, column, cType, &got, 0, &indicator);
    if (!succeeded(rc)) return diagnostics(SQL_HANDLE_STMT, stmt, rc);
    *value = indicator == SQL_NULL_DATA ? Value() : Value(static_cast<Kept>(got));
    return Status::OK();
  }

  // One column's value of the current row, read by the kind its SQL type names.
  static Status read(SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT type, Value* value) {
    SQLLEN indicator = 0;
    SQLRETURN rc;
    switch (type) {
      case SQL_BIT:
      case SQL_TINYINT:
      case SQL_SMALLINT:
      case SQL_INTEGER:
      case SQL_BIGINT:
        return readFixed<SQLBIGINT, long long>(stmt, column, SQL_C_SBIGINT, value);
      case SQL_DECIMAL:
      case SQL_NUMERIC:
      case SQL_REAL:
      case SQL_FLOAT:
      case SQL_DOUBLE:
        return readFixed<double, double>(stmt, column, SQL_C_DOUBLE, value);
      default: {
        // Texts, dates and anything else as the driver writes them; long values come in parts.
        std::string text;
        char buffer[4096];
        for (;;) {
          rc = SQLGetData(stmt, column, SQL_C_CHAR, buffer, sizeof buffer, &indicator);
          if (rc == SQL_NO_DATA) break;
          if (!succeeded(rc)) return diagnostics(SQL_HANDLE_STMT, stmt, rc);
          if (indicator == SQL_NULL_DATA) {
            *value = Value();
            return Status::OK();
          }
          const size_t room = sizeof buffer - 1;
          const bool partial = indicator == SQL_NO_TOTAL || static_cast<size_t>(indicator) > room;
          text.append(buffer, partial ? room : static_cast<size_t>(indicator));
          if (!partial) break;
        }
        *value = std::move(text);
        return Status::OK();
      }
    }
  }

  // The column names to `columns` (when given), then each row to `sink` as it is fetched.
  static Status fetchEach(SQLHSTMT stmt, SQLSMALLINT count, const RowSink& sink,
                          std::vector<std::string>* columns) {
    if (columns != nullptr) columns->clear();
    std::vector<SQLSMALLINT> types;
    for (SQLUSMALLINT c = 1; c <= count; ++c) {
      SQLCHAR name[256] = {};
      SQLSMALLINT length = 0, type = 0, digits = 0, nullable = 0;
      SQLULEN size = 0;
      SQLRETURN rc = SQLDescribeCol(stmt, c, name, sizeof name, &length, &type, &size, &digits, &nullable);
      if (!succeeded(rc)) return diagnostics(SQL_HANDLE_STMT, stmt, rc);
      if (columns != nullptr) columns->emplace_back(reinterpret_cast<const char*>(name));
      types.push_back(type);
    }
    std::vector<Value> row;
    for (;;) {
      SQLRETURN rc = SQLFetch(stmt);
      if (rc == SQL_NO_DATA) break;
      if (!succeeded(rc)) return diagnostics(SQL_HANDLE_STMT, stmt, rc);
      row.assign(static_cast<size_t>(count), Value());
      for (SQLUSMALLINT c = 1; c <= count; ++c) {
        Status s = read(stmt, c, types[c - 1], &row[c - 1]);
        if (!s.ok()) return s;
      }
      Status s = sink(row);
      if (!s.ok()) return s;
    }
    return Status::OK();
  }

  // Executes the statement and goes through every result it gives, so that an error the server
  // reports after the first result is not lost: the first row set goes to `sink` (its column names
  // to `columns`), the first row count to `affected`.
  // A statement run once only (direct) is sent with its text rather than prepared.
  Status results(const Statement& statement, SQLHSTMT stmt, const RowSink* sink,
                 std::vector<std::string>* columns, long long* affected, bool direct = false) {
    std::vector<Bound> bound;
    Status s = bind(stmt, statement, &bound);
    if (!s.ok()) return s;
    long long count = -1;
    bool haveRows = false;
    std::string text = statement.sql;
    SQLRETURN rc = direct ? SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(text.data()),
                                          static_cast<SQLINTEGER>(text.size()))
                          : SQLExecute(stmt);
    for (; rc != SQL_NO_DATA; rc = SQLMoreResults(stmt)) {
      if (!succeeded(rc)) return diagnostics(SQL_HANDLE_STMT, stmt, rc);
      SQLSMALLINT resultColumns = 0;
      rc = SQLNumResultCols(stmt, &resultColumns);
      if (!succeeded(rc)) return diagnostics(SQL_HANDLE_STMT, stmt, rc);
      if (resultColumns > 0) {
        if (sink != nullptr && !haveRows) {
          s = fetchEach(stmt, resultColumns, *sink, columns);
          if (!s.ok()) return s;
          haveRows = true;
        }
      } else if (count < 0) {
        SQLLEN n = -1;
        if (succeeded(SQLRowCount(stmt, &n))) count = n;
      }
    }
    if (columns != nullptr && !haveRows) columns->clear();
    if (affected != nullptr) *affected = count >= 0 ? count : uncountedRows(statement);
    return Status::OK();
  }

  // A server that went away (stopped, or the network between) fails the next statement at once; the
  // driver may describe that only as "Unknown error" without a number, so the report names the cause.
  Status withLostLinkNamed(const Status& failure) {
    constexpr const char* kLinkFailure = "Communication link failure";
    SQLUINTEGER dead = SQL_CD_FALSE;
    const bool lost = succeeded(SQLGetConnectAttr(dbc_, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)) &&
                      dead == SQL_CD_TRUE;
    if (!lost || failure.description().find(kLinkFailure) != std::string::npos) return failure;
    return Status::Failure(failure.number(), failure.description() + " " + kLinkFailure);
  }

  // The rows the last statement affected when the driver reported no count: SQL Server sends none
  // under SET NOCOUNT ON (and an UPDATE that matched nothing comes back as no data), yet keeps the
  // number in @@ROWCOUNT, which the statements of a trigger leave as the triggering statement set it.
  // A data source without @@ROWCOUNT reports 0, or for a select-into the rows of the new table.
  long long uncountedRows(const Statement& statement) {
    Statement ask;
    if (speaksTsql_)
      ask.sql = "SELECT @@ROWCOUNT";
    else if (!statement.intoTable.empty())
      ask.sql = "SELECT COUNT(*) FROM " + statement.intoTable;
    else
      return 0;
    Rows n;
    if (!query(ask, &n).ok() || n.empty() || !std::holds_alternative<long long>(n.rows()[0][0])) return 0;
    return std::get<long long>(n.rows()[0][0]);
  }

  Status run(const Statement& statement, const RowSink* sink, std::vector<std::string>* columns,
             long long* affected) {
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    Status s = prepared(statement.sql, &stmt);
    if (!s.ok()) return withLostLinkNamed(s);
    s = results(statement, stmt, sink, columns, affected);
    if (!s.ok()) {
      // A statement that failed is prepared afresh next time rather than trusted again.
      forget(statement.sql);
      return withLostLinkNamed(s);
    }
    SQLFreeStmt(stmt, SQL_CLOSE);
    return Status::OK();
  }

  // A statement whose text is used once, on a handle of its own.
  Status runDirect(const Statement& statement, Rows* rows) {
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt);
    if (!succeeded(rc)) return diagnostics(SQL_HANDLE_DBC, dbc_, rc);
    std::vector<std::string> columns;
    std::vector<std::vector<Value>> data;
    const RowSink collect = [&data](std::vector<Value>& row) {
      data.push_back(std::move(row));
      return Status::OK();
    };
    Status s = results(statement, stmt, &collect, &columns, nullptr, true);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    *rows = Rows(std::move(columns), std::move(data));
    return withLostLinkNamed(s);
  }

  SQLHENV env_ = SQL_NULL_HENV;
  SQLHDBC dbc_ = SQL_NULL_HDBC;
  bool connected_ = false;
  bool speaksTsql_ = false;  // SET NOCOUNT and @@ROWCOUNT are known
  SQLULEN queryTimeout_ = 0;
  std::string defaultDb_;
  std::map<std::string, SQLHSTMT> cache_;  // prepared statements by text
  std::optional<StatementForm> form_;
};

}  // namespace

Status openOdbc(const std::string& connectionText, const OdbcTimeouts& timeouts,
                std::unique_ptr<Connection>* connection) {
  auto c = std::make_unique<OdbcConnection>();
  Status s = c->open(connectionText, timeouts);
  if (!s.ok()) return s;
  *connection = std::move(c);
  return Status::OK();
}

}  // namespace quorvex
