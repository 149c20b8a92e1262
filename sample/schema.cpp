/*
 * Describes the tables and indexes of an examination database as data and turns that description
 * into CREATE statements. The table builders give each column a kind, typeOf combines the kind
 * with the options into a column type, and examDatabaseLayout lets the dialect spell that type and
 * quote the table and index names. The statements come out as text, so the server target can run
 * them over its own connection while createExamDatabase runs them into a new SQLite file. There
 * the order matters: name check, existence check, open, functions, layout, close, and removal of
 * the file when the layout failed.
 */
#include "sample/schema.h"

#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "db/dialect.h"
#include "db/file_path.h"
#include "db/sqlite/sqlite_failure.h"

namespace quorvex::sample {
namespace {

// What a column holds; the dialect names the type (int, decimal(12,2), varchar(n) on the server;
// INTEGER, REAL, TEXT on the embedded engine), the options decide marks and totals.
enum class Kind {
  Whole,   // counts, years, the entry stamp
  Marks,   // marks obtained: fmarks, fgracemark, fmarks11.., fsecmarks
  Totals,  // totals and maxima: student fmarks?, fmaxmarks?, subject maxima, fcredits
  Code,    // short codes: degree, examination, paper, college, one-letter flags
  Long,    // register numbers, answer books, dates
  Name,    // names and descriptions
};

struct Column {
  std::string name;
  Kind kind;
};

// The columns keep this order in the CREATE TABLE statement.
struct Table {
  std::string name;
  std::vector<Column> columns;
};

// Here columns is a ready-made list such as "fdegree, fexamno", which goes into the statement as
// it stands, without quoting.
struct Index {
  std::string name, table, columns;
  bool unique;
};

// The two options work independently: wholeNumberMarks changes only Marks, decimalTotals only
// Totals. With both at their defaults, fmarks11 is decimal(12,2) on a server while fsmaxmarks is
// int.
ColumnType typeOf(Kind kind, const SchemaOptions& o) {
  switch (kind) {
    case Kind::Whole: return ColumnType::Int;
    case Kind::Marks: return o.wholeNumberMarks ? ColumnType::Int : ColumnType::Decimal12_2;
    case Kind::Totals: return o.decimalTotals ? ColumnType::Decimal12_2 : ColumnType::Int;
    case Kind::Code: return ColumnType::Varchar10;
    case Kind::Long: return ColumnType::Varchar50;
    case Kind::Name: return ColumnType::Varchar100;
  }
  // Reached only by a value outside the enumeration, since each kind returns from the switch.
  return ColumnType::Varchar100;
}

Table studentTable() {
  Table t{"student",
          {{"fdegree", Kind::Code},
           {"fregno", Kind::Long},
           {"fname", Kind::Name},
           {"fexamno", Kind::Code},
           {"fcollcode", Kind::Code},
           {"fsex", Kind::Code},
           {"fdob", Kind::Long}}};
  // Adds a pair per examination, fmarksA, fmaxmarksA, fmarksB and so on: 7 fixed columns and 2 x
  // 10 make 27.
  for (char letter : kExamLetters) {
    t.columns.push_back({std::string("fmarks") + letter, Kind::Totals});
    t.columns.push_back({std::string("fmaxmarks") + letter, Kind::Totals});
  }
  return t;
}

// ftotal is Whole rather than Totals, so it stays an integer column even with decimalTotals set.
Table resultTable(char letter) {
  return {std::string("result") + letter,
          {{"fdegree", Kind::Code},
           {"fexamno", Kind::Code},
           {"fregno", Kind::Long},
           {"fcollcode", Kind::Code},
           {"factive", Kind::Code},
           {"fresult", Kind::Code},
           {"fyear", Kind::Whole},
           {"fexamtype", Kind::Code},
           {"ftotal", Kind::Whole},
           {"fclass", Kind::Code},
           {"fattempt", Kind::Whole}}};
}

Table marksTable(char letter) {
  return {std::string("marks") + letter,
          {{"fdegree", Kind::Code},
           {"fexamno", Kind::Code},
           {"fregno", Kind::Long},
           {"fsubcode", Kind::Code},
           {"fmarks", Kind::Marks},
           {"fgracemark", Kind::Marks},
           {"fpass", Kind::Code},
           {"fpassmth", Kind::Code},
           {"fcollcode", Kind::Code},
           {"fattempt", Kind::Whole},
           {"fgrade", Kind::Code}}};
}

// The product tables of one examination database.
std::vector<Table> examTables() {
  // Nine tables that exist once per database. In subject, the maxima and fcredits follow
  // decimalTotals, but fminmarks is Whole and does not.
  std::vector<Table> tables = {
      {"control", {{"funivcode", Kind::Code}, {"funivname", Kind::Name}, {"fcurrexam", Kind::Code}}},
      {"degree",
       {{"fdegree", Kind::Code},
        {"fexamno", Kind::Code},
        {"fdegname", Kind::Name},
        {"fnoval", Kind::Code},
        {"fyear", Kind::Whole},
        {"fexamtype", Kind::Code},
        {"fnextexam", Kind::Code},
        {"fduration", Kind::Whole}}},
      studentTable(),
      {"subject",
       {{"fdegree", Kind::Code},
        {"fexamno", Kind::Code},
        {"fsubcode", Kind::Code},
        {"fssubcode", Kind::Code},
        {"fsubname", Kind::Name},
        {"fsubshort", Kind::Code},
        {"fqpcode", Kind::Code},
        {"fsmaxmarks", Kind::Totals},
        {"fmaxmarks", Kind::Totals},
        {"fvalmax", Kind::Totals},
        {"ftheory", Kind::Code},
        {"fintass", Kind::Code},
        {"fretain", Kind::Code},
        {"fcredits", Kind::Totals},
        {"fminmarks", Kind::Whole},
        {"fsubtype", Kind::Code}}},
      {"TABULATE",
       {{"fdegree", Kind::Code},
        {"fexamno", Kind::Code},
        {"fregno", Kind::Long},
        {"fsubcode", Kind::Code},
        {"fpacket", Kind::Code},
        {"fregcode", Kind::Long},
        {"fmetype", Kind::Code},
        {"fentord", Kind::Whole},
        {"fqpcode", Kind::Code},
        {"fmarks11", Kind::Marks},
        {"fmarks12", Kind::Marks},
        {"fmarks21", Kind::Marks},
        {"fmarks22", Kind::Marks},
        {"fdeleted", Kind::Code},
        {"fuser", Kind::Code},
        {"fansbook", Kind::Long}}},
      {"absent",
       {{"fdegree", Kind::Code},
        {"fexamno", Kind::Code},
        {"fregno", Kind::Long},
        {"fsubcode", Kind::Code},
        {"fabstype", Kind::Code},
        {"fqpcode", Kind::Code}}},
      {"credits",
       {{"fdegree", Kind::Code},
        {"fexamno", Kind::Code},
        {"fregno", Kind::Long},
        {"fsubcode", Kind::Code},
        {"fsecmarks", Kind::Marks},
        {"fpassmth", Kind::Code},
        {"fcredits", Kind::Totals},
        {"fgrade", Kind::Code}}},
      {"covid_mapsub",
       {{"fprevdeg", Kind::Code},
        {"fprevexam", Kind::Code},
        {"fprevsub", Kind::Code},
        {"fsubcode", Kind::Code},
        {"fdegree", Kind::Code},
        {"fexamno", Kind::Code}}},
      {"error",
       {{"fdegree", Kind::Code},
        {"fexamno", Kind::Code},
        {"fregno", Kind::Long},
        {"fsubcode", Kind::Code},
        {"fdeleted", Kind::Code},
        {"fcollcode", Kind::Code},
        {"ferrtype", Kind::Name}}},
  };
  // Ten letters with two tables each bring the nine above to 29.
  for (char letter : kExamLetters) {
    tables.push_back(resultTable(letter));
    tables.push_back(marksTable(letter));
  }
  return tables;
}

// The indexes a real examination database has on its keys.
std::vector<Index> examIndexes() {
  // The unique indexes also enforce their key: a second student row with the same degree and
  // register number is rejected. TABULATE, absent, credits and error accept repeated rows for one
  // key, and subjects may share an fqpcode.
  std::vector<Index> indexes = {
      {"degree_key", "degree", "fdegree, fexamno", true},
      {"student_key", "student", "fdegree, fregno", true},
      {"subject_key", "subject", "fdegree, fexamno, fsubcode, fssubcode", true},
      {"subject_qpcode", "subject", "fqpcode", false},
      {"tabulate_key", "TABULATE", "fdegree, fexamno, fregno, fsubcode", false},
      {"absent_key", "absent", "fdegree, fexamno, fregno, fsubcode", false},
      {"credits_key", "credits", "fdegree, fexamno, fregno, fsubcode", false},
      {"error_key", "error", "fdegree, fexamno, fregno, fsubcode", false},
  };
  for (char letter : kExamLetters) {
    const std::string l(1, letter);
    // The letter is part of the index name because SQLite keeps index names unique across the
    // whole database, not per table.
    indexes.push_back({"result" + l + "_key", "result" + l, "fdegree, fexamno, fregno", true});
    indexes.push_back({"marks" + l + "_key", "marks" + l, "fdegree, fexamno, fregno, fsubcode", true});
  }
  return indexes;
}

}  // namespace

// Returns 29 tables followed by 28 indexes, 57 statements in all. Callers must run them in this
// order, as an index needs its table to exist.
std::vector<std::string> examDatabaseLayout(const Dialect& dialect, const SchemaOptions& options) {
  std::vector<std::string> sql;
  for (const Table& t : examTables()) {
    std::string columns;
    for (const Column& c : t.columns) {
      if (!columns.empty()) columns += ", ";
      columns += c.name + " " + dialect.columnType(typeOf(c.kind, options));
    }
    sql.push_back("CREATE TABLE " + dialect.quote(t.name) + " (" + columns + ")");
  }
  for (const Index& i : examIndexes()) {
    sql.push_back(std::string(i.unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") + dialect.quote(i.name) +
                  " ON " + dialect.quote(i.table) + " (" + i.columns + ")");
  }
  return sql;
}

Status createExamDatabase(const std::string& folder, const std::string& name, const SchemaOptions& options) {
  // The name becomes a file name: only plain names, so that it cannot reach outside the folder.
  if (!isPlainIdentifier(name)) {
    return Status::Failure(errnum::kRefusedName, "Refused database name '" + name + "'");
  }
  const std::filesystem::path file = filePath(folder) / (name + ".sqlite");
  std::error_code ec;
  // SQLITE_OPEN_CREATE also opens a file that is already there, so this check is what turns an
  // existing database into a failure.
  if (std::filesystem::exists(file, ec)) {
    return Status::Failure(errnum::kObjectExists, "Database '" + name + "' already exists");
  }
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(pathText(file).c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    // SQLite usually hands back a handle even when opening fails. The message is read from it
    // before it is closed, and closing a null handle does nothing.
    Status s = sqliteFailure(db, "Cannot create " + pathText(file));
    sqlite3_close(db);
    return s;
  }
  // A failure here is held in result instead of returned, so that the loop sends nothing and the
  // close and removal below still run.
  Status result = sqlServerFunctionsOn(db, "Cannot lay out " + name);
  // WAL so that the generator and the program can read one file while another is written.
  std::vector<std::string> statements = {"PRAGMA journal_mode=WAL", "BEGIN"};
  // The journal mode stands before BEGIN because SQLite cannot switch to WAL inside a transaction.
  // The layout then runs as one transaction.
  for (std::string& s : examDatabaseLayout(sqliteDialect(), options)) statements.push_back(std::move(s));
  statements.push_back("COMMIT");
  for (const std::string& sql : statements) {
    if (!result.ok()) break;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
      result = sqliteFailure(db, "Cannot lay out " + name);
      // COMMIT is not sent after a failure; closing the connection rolls the open transaction
      // back.
      break;
    }
  }
  // Closed before the removal, since Windows does not delete a file that SQLite still holds open.
  sqlite3_close(db);
  // Removing the half-made file lets a later call with the same name pass the existence check. An
  // error from the removal is ignored, and the caller gets the layout's failure.
  if (!result.ok()) std::filesystem::remove(file, ec);
  return result;
}

// Databases made before a failure stay in the folder. If APR17 fails, OCT15, APR16 and OCT16
// remain, and another call stops at OCT15 because it exists.
Status createEarlierDatabases(const std::string& folder, const SchemaOptions& options) {
  for (std::string_view name : kEarlierDatabases) {
    Status s = createExamDatabase(folder, std::string(name), options);
    if (!s.ok()) return s;
  }
  return Status::OK();
}

}  // namespace quorvex::sample
