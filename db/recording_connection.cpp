// The recording engine of --print-sql: a Connection that executes nothing and writes every statement
// it is given as a SQL Server script, one batch per statement:
//
//   INSERT INTO [TABULATE] (fregno, fsubcode, fmarks11) VALUES (?, ?, ?)
//     -- ? = '00000001', 'S1010', 78
//   GO
//
// The values line lists the bound values in order: texts in single quotes with ' doubled (a line
// break written ' + CHAR(10) + ' so that it cannot end the comment), whole numbers and decimals as
// the program reads them, null as null. A change of default database is written USE [name].
#include <cerrno>
#include <cstring>

#include "db/connection.h"

namespace quorvex {

namespace {

std::string literal(const Value& v) {
  if (isNull(v)) return "null";
  const auto* s = std::get_if<std::string>(&v);
  if (s == nullptr) return toText(v);
  std::string out = "'";
  for (char c : *s) {
    if (c == '\'') {
      out += "''";
    } else if (c == '\n') {
      out += "' + CHAR(10) + '";
    } else if (c == '\r') {
      out += "' + CHAR(13) + '";
    } else {
      out += c;
    }
  }
  return out + "'";
}

class RecordingConnection : public Connection {
 public:
  RecordingConnection(std::FILE* out, std::string defaultDatabase)
      : out_(out), defaultDb_(std::move(defaultDatabase)) {}

  const Dialect& dialect() const override { return sqlServerDialect(); }

  Status setDefaultDatabase(std::string_view name) override {
    Status s = acceptedDatabaseName(name);
    if (!s.ok()) return s;
    Statement use;
    use.sql = "USE " + dialect().quote(name);
    s = print(use);
    if (!s.ok()) return s;
    defaultDb_ = std::string(name);
    return Status::OK();
  }

  std::string defaultDatabase() const override { return defaultDb_; }

  Status execute(const Statement& statement, long long* affected) override {
    Status s = print(statement);
    if (!s.ok()) return s;
    if (affected != nullptr) *affected = statement.recordedAffected;
    return Status::OK();
  }

  Status query(const Statement& statement, Rows* rows) override {
    Status s = print(statement);
    if (!s.ok()) return s;
    *rows = Rows();
    return Status::OK();
  }

 private:
  Status print(const Statement& statement) {
    std::string text = statement.sql + "\n";
    if (!statement.params.empty()) {
      text += "  -- ? = ";
      for (size_t i = 0; i < statement.params.size(); ++i) {
        if (i > 0) text += ", ";
        text += literal(statement.params[i]);
      }
      text += "\n";
    }
    text += "GO\n";
    // Written as it goes, so that what a stopped run did is on record up to its last statement.
    errno = 0;
    if (std::fputs(text.c_str(), out_) == EOF || std::fflush(out_) != 0) {
      return Status::Failure(errnum::kDeviceIoError,
                             std::string("Cannot write the statements: ") +
                                 (errno != 0 ? std::strerror(errno) : "output refused"));
    }
    return Status::OK();
  }

  std::FILE* const out_;
  std::string defaultDb_;
};

}  // namespace

std::unique_ptr<Connection> makeRecorder(std::FILE* out, std::string defaultDatabase) {
  return std::make_unique<RecordingConnection>(out, std::move(defaultDatabase));
}

}  // namespace quorvex
