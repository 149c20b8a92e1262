#include "sample/schema.h"

#include <sqlite3.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "db/dialect.h"
#include "db/sqlserver_functions.h"

namespace quorvex::sample {
namespace {

// Column types of one database, chosen once from the options.
struct Types {
  std::string marks;   // marks obtained: fmarks, fgracemark, fmarks11.., fsecmarks
  std::string totals;  // totals and maxima: student fmarks?, fmaxmarks?, subject maxima, fcredits
};

Types typesFor(const SchemaOptions& options) {
  return Types{options.wholeNumberMarks ? "INTEGER" : "REAL",
               options.decimalTotals ? "REAL" : "INTEGER"};
}

std::string studentTable(const Types& t) {
  std::string sql =
      "CREATE TABLE student (fdegree TEXT, fregno TEXT, fname TEXT, fexamno TEXT, fcollcode TEXT,"
      " fsex TEXT, fdob TEXT";
  for (char letter : kExamLetters) {
    sql += std::string(", fmarks") + letter + " " + t.totals;
    sql += std::string(", fmaxmarks") + letter + " " + t.totals;
  }
  return sql + ")";
}

std::string resultTable(char letter) {
  const std::string name = std::string("result") + letter;
  return "CREATE TABLE " + name +
         " (fdegree TEXT, fexamno TEXT, fregno TEXT, fcollcode TEXT, factive TEXT, fresult TEXT,"
         " fyear INTEGER, fexamtype TEXT, ftotal INTEGER, fclass TEXT, fattempt INTEGER)";
}

std::string marksTable(char letter, const Types& t) {
  const std::string name = std::string("marks") + letter;
  return "CREATE TABLE " + name +
         " (fdegree TEXT, fexamno TEXT, fregno TEXT, fsubcode TEXT, fmarks " + t.marks +
         ", fgracemark " + t.marks +
         ", fpass TEXT, fpassmth TEXT, fcollcode TEXT, fattempt INTEGER, fgrade TEXT)";
}

// Every statement that lays out one examination database, in order.
std::vector<std::string> layout(const SchemaOptions& options) {
  const Types t = typesFor(options);
  std::vector<std::string> sql = {
      "CREATE TABLE control (funivcode TEXT, funivname TEXT, fcurrexam TEXT)",
      "CREATE TABLE degree (fdegree TEXT, fexamno TEXT, fdegname TEXT, fnoval TEXT, fyear INTEGER,"
      " fexamtype TEXT, fnextexam TEXT, fduration INTEGER)",
      studentTable(t),
      "CREATE TABLE subject (fdegree TEXT, fexamno TEXT, fsubcode TEXT, fssubcode TEXT,"
      " fsubname TEXT, fsubshort TEXT, fqpcode TEXT, fsmaxmarks " + t.totals +
          ", fmaxmarks " + t.totals + ", fvalmax " + t.totals +
          ", ftheory TEXT, fintass TEXT, fretain TEXT, fcredits " + t.totals +
          ", fminmarks INTEGER, fsubtype TEXT)",
      "CREATE TABLE TABULATE (fdegree TEXT, fexamno TEXT, fregno TEXT, fsubcode TEXT, fpacket TEXT,"
      " fregcode TEXT, fmetype TEXT, fentord INTEGER, fqpcode TEXT, fmarks11 " + t.marks +
          ", fmarks12 " + t.marks + ", fmarks21 " + t.marks + ", fmarks22 " + t.marks +
          ", fdeleted TEXT, fuser TEXT, fansbook TEXT)",
      "CREATE TABLE absent (fdegree TEXT, fexamno TEXT, fregno TEXT, fsubcode TEXT, fabstype TEXT,"
      " fqpcode TEXT)",
      "CREATE TABLE credits (fdegree TEXT, fexamno TEXT, fregno TEXT, fsubcode TEXT, fsecmarks " +
          t.marks + ", fpassmth TEXT, fcredits " + t.totals + ", fgrade TEXT)",
      "CREATE TABLE covid_mapsub (fprevdeg TEXT, fprevexam TEXT, fprevsub TEXT, fsubcode TEXT,"
      " fdegree TEXT, fexamno TEXT)",
      "CREATE TABLE error (fdegree TEXT, fexamno TEXT, fregno TEXT, fsubcode TEXT, fdeleted TEXT,"
      " fcollcode TEXT, ferrtype TEXT)",
      "CREATE UNIQUE INDEX degree_key ON degree (fdegree, fexamno)",
      "CREATE UNIQUE INDEX student_key ON student (fdegree, fregno)",
      "CREATE UNIQUE INDEX subject_key ON subject (fdegree, fexamno, fsubcode, fssubcode)",
      "CREATE INDEX subject_qpcode ON subject (fqpcode)",
      "CREATE INDEX tabulate_key ON TABULATE (fdegree, fexamno, fregno, fsubcode)",
      "CREATE INDEX absent_key ON absent (fdegree, fexamno, fregno, fsubcode)",
      "CREATE INDEX credits_key ON credits (fdegree, fexamno, fregno, fsubcode)",
      "CREATE INDEX error_key ON error (fdegree, fexamno, fregno, fsubcode)",
  };
  for (char letter : kExamLetters) {
    const std::string l(1, letter);
    sql.push_back(resultTable(letter));
    sql.push_back(marksTable(letter, t));
    sql.push_back("CREATE UNIQUE INDEX result" + l + "_key ON result" + l +
                  " (fdegree, fexamno, fregno)");
    sql.push_back("CREATE UNIQUE INDEX marks" + l + "_key ON marks" + l +
                  " (fdegree, fexamno, fregno, fsubcode)");
  }
  return sql;
}

// Every text column declares the server's usual collation: a column of a SQL Server database takes
// the database's, so that 'bsc ' and 'BSC' are one degree code, and SQLite takes a column's
// collation from its declaration alone.
std::string withCollatedText(std::string createTable) {
  static const std::regex text(" TEXT([,)])");
  return std::regex_replace(createTable, text, std::string(" TEXT COLLATE ") + kServerCollation + "$1");
}

Status sqliteFailure(sqlite3* db, const std::string& context) {
  return Status::Failure(sqlite3_errcode(db), context + ": " + sqlite3_errmsg(db));
}

}  // namespace

Status createExamDatabase(const std::string& folder, const std::string& name,
                          const SchemaOptions& options) {
  // The name becomes a file name: only plain names, so that it cannot reach outside the folder.
  if (!isPlainIdentifier(name)) {
    return Status::Failure(errnum::kRefusedName, "Refused database name '" + name + "'");
  }
  const std::filesystem::path file = std::filesystem::path(folder) / (name + ".sqlite");
  std::error_code ec;
  if (std::filesystem::exists(file, ec)) {
    return Status::Failure(errnum::kObjectExists, "Database '" + name + "' already exists");
  }
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    Status s = sqliteFailure(db, "Cannot create " + file.string());
    sqlite3_close(db);
    return s;
  }
  Status result;
  if (registerSqlServerFunctions(db) != SQLITE_OK) result = sqliteFailure(db, "Cannot lay out " + name);
  // WAL so that the generator and the program can read one file while another is written.
  std::vector<std::string> statements = {"PRAGMA journal_mode=WAL", "BEGIN"};
  for (std::string& s : layout(options)) statements.push_back(withCollatedText(std::move(s)));
  statements.push_back("COMMIT");
  for (const std::string& sql : statements) {
    if (!result.ok()) break;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
      result = sqliteFailure(db, "Cannot lay out " + name);
      break;
    }
  }
  sqlite3_close(db);
  if (!result.ok()) std::filesystem::remove(file, ec);
  return result;
}

Status createEarlierDatabases(const std::string& folder, const SchemaOptions& options) {
  for (std::string_view name : kEarlierDatabases) {
    Status s = createExamDatabase(folder, std::string(name), options);
    if (!s.ok()) return s;
  }
  return Status::OK();
}

}  // namespace quorvex::sample
