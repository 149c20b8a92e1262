#include "app/startup.h"

#include <charconv>
#include <cstdlib>

#include "app/config.h"
#include "app/home.h"
#include "db/tables.h"
#include "db/text.h"

namespace quorvex {

namespace {

// Seconds from the environment variable `name`, or `fallback` when it is unset or empty; anything
// but a whole number of seconds is refused rather than guessed at.
Status secondsFromEnvironment(const char* name, int fallback, int* seconds) {
  const char* value = std::getenv(name);
  *seconds = fallback;
  if (value == nullptr || *value == '\0') return Status::OK();
  const std::string_view text = value;
  auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), *seconds);
  if (err != std::errc() || end != text.data() + text.size() || *seconds < 0) {
    return Status::Failure(
        errnum::kInvalidProcedureCall,
        std::string(name) + " must be a whole number of seconds (0 for no limit): '" + echoed(text) + "'");
  }
  return Status::OK();
}

// A server that accepts the connection and never answers must not hold start-up for ever, while
// a long statement is normal work: a login limit by default, none on statements.
Status serverTimeouts(OdbcTimeouts* timeouts) {
  Status s =
      secondsFromEnvironment(kLoginTimeoutVariable, kDefaultLoginTimeoutSeconds, &timeouts->loginSeconds);
  if (!s.ok()) return s;
  return secondsFromEnvironment(kQueryTimeoutVariable, 0, &timeouts->querySeconds);
}

Status openServer(const std::string& home, std::unique_ptr<Connection>* connection) {
  ServerLogin login;
  Status s = readServerLogin(home, &login);
  if (!s.ok()) return s;
  std::string text;
  s = connectionText(login, &text);
  if (!s.ok()) return s;
  OdbcTimeouts timeouts;
  s = serverTimeouts(&timeouts);
  if (!s.ok()) return s;
  return openOdbc(text, timeouts, connection);
}

// The embedded engine needs no login, so Quorvex.INI's password is not read at all: one that
// cannot be decoded does not stop an embedded run.
Status openConnection(const StartOptions& options, std::unique_ptr<Connection>* connection) {
  if (!options.dataDir.empty()) return openEmbedded(options.dataDir, connection);
  return openServer(options.home, connection);
}

// The first row's funivcode; an empty control table leaves the code empty. The column may be a
// char(n), which the server gives back padded with blanks.
Status readUniversityCode(Connection& db, std::string* univCode) {
  Sql q = db.sql();
  Rows rows;
  Status s = db.query(
      q.render("SELECT funivcode FROM {control}", {{"control", Slot::table(tables::kControl)}}), &rows);
  if (!s.ok()) return s;
  univCode->clear();
  if (!rows.empty()) *univCode = withoutPadding(rows.text(0, "funivcode"));
  return Status::OK();
}

// The connection's failure, with the folder that was looked in when there was no INI to read.
Status withConfigurationAdvice(const StartOptions& options, Status failure) {
  if (failure.ok() || !options.dataDir.empty() || holdsConfiguration(options.home)) return failure;
  return Status::Failure(failure.number(),
                         failure.description() + " (" + missingConfigurationAdvice(options.home) + ")");
}

}  // namespace

Status startUp(const StartOptions& options, Session* session) {
  Status s = openConnection(options, &session->connection);
  if (!s.ok()) return withConfigurationAdvice(options, s);
  s = session->connection->setDefaultDatabase(tables::kExamDb);
  if (!s.ok()) return s;
  s = readUniversityCode(*session->connection, &session->univCode);
  if (s.ok()) session->rules = universityRules(session->univCode);
  return s;
}

}  // namespace quorvex
