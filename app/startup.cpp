#include "app/startup.h"

#include "app/config.h"
#include "app/home.h"
#include "db/tables.h"
#include "db/text.h"

namespace quorvex {

namespace {

Status openConnection(const StartOptions& options, const ServerLogin& login,
                      std::unique_ptr<Connection>* connection) {
  if (!options.dataDir.empty()) return openEmbedded(options.dataDir, connection);
  return openOdbc(connectionText(login), connection);
}

// The first row's funivcode; an empty control table leaves the code empty. The column may be a
// char(n), which the server gives back padded with blanks.
Status readUniversityCode(Connection& db, std::string* univCode) {
  Sql q = db.sql();
  Rows rows;
  Status s = db.query(q.statement("SELECT funivcode FROM " + q.table(tables::kControl)), &rows);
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
  ServerLogin login;
  Status s = readServerLogin(options.home, &login);
  if (!s.ok()) return s;
  s = openConnection(options, login, &session->connection);
  if (!s.ok()) return withConfigurationAdvice(options, s);
  s = session->connection->setDefaultDatabase(tables::kExamDb);
  if (!s.ok()) return s;
  return readUniversityCode(*session->connection, &session->univCode);
}

}  // namespace quorvex
