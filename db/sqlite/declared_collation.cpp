/*
 * Finds text columns that lack kServerCollation in a folder's SQLite files, and makes their tables
 * again with it. Checking and converting share one reading path: databaseFiles lists the files,
 * tablesOf loads each schema into Table and Column values, and isCollated judges each column. The
 * check opens files read-only and stops at the first column that fails. Conversion holds one write
 * transaction per file, in which collateTable refuses a table it could not reproduce, or else
 * creates, fills and swaps in a replacement. Status values carry a failure up through each step,
 * and the steps after it are skipped.
 */
#include "db/sqlite/declared_collation.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <vector>

#include "db/dialect.h"
#include "db/sqlite/sqlite_failure.h"
#include "db/sqlite/sqlserver_functions.h"
#include "db/text.h"

namespace quorvex {

namespace {

// One column as the schema declares it. These fields are all that collatedDefinition has to write
// the column again, so a property not held here is lost unless notCarriedOver refuses the table.
struct Column {
  std::string name;
  std::string type;
  std::string collation;
  bool notNull = false;
  std::string defaultValue;  // as written, empty for none
  int keyPlace = 0;          // 1, 2, ... in the primary key; 0 outside it
};

// A table with its columns in declared order. The CREATE statement is kept beside them because
// CHECK, AUTOINCREMENT and WITHOUT ROWID are looked up in its text.
struct Table {
  std::string name;
  std::string sql;
  std::vector<Column> columns;
};

// A column without a type counts as text because SQLite stores a string there unchanged, so
// comparisons on it depend on the collation too.
bool isTextColumn(const Column& c) {
  const std::string type = upperCase(c.type);
  return type.empty() || type.find("CHAR") != std::string::npos || type.find("CLOB") != std::string::npos ||
         type.find("TEXT") != std::string::npos;
}

// A column that is not text passes whatever its collation, so numeric columns never cause a table
// to be made again.
bool isCollated(const Column& c) { return !isTextColumn(c) || sameIgnoringCase(c.collation, kServerCollation); }

// A name from the database's own schema, quoted as the engine quotes every name.
std::string quotedName(std::string_view name) { return sqliteDialect().quote(name); }

// Copies the text, since SQLite's pointer is good only until the next step or finalize. NULL
// becomes an empty string, which is how a missing default reaches Column::defaultValue; a declared
// default of '' arrives as its two quote characters and stays distinct.
std::string textAt(sqlite3_stmt* stmt, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  return text != nullptr ? text : "";
}

// Each row of `sql` (bound to `parameter` when given) as its columns' texts.
Status rowsOf(sqlite3* db, const std::string& sql, const std::string& parameter,
              std::vector<std::vector<std::string>>* rows) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) return sqliteFailure(db, sql);
  // An empty parameter means there is none to bind.
  if (!parameter.empty()) sqlite3_bind_text(stmt, 1, parameter.c_str(), -1, SQLITE_TRANSIENT);
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    auto& row = rows->emplace_back();
    for (int i = 0; i < sqlite3_column_count(stmt); ++i) row.push_back(textAt(stmt, i));
  }
  // Finalized whether the loop ended in success or failure, because sqlite3_close refuses to close
  // a connection that still has open statements.
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE ? Status::OK() : sqliteFailure(db, sql);
}

// Every table with its columns, read in one statement (the check reads every database of the folder
// at each start-up).
Status tablesOf(sqlite3* db, std::vector<Table>* tables) {
  std::vector<std::vector<std::string>> rows;
  // In LIKE a bare underscore matches any character, so it is escaped to leave out only SQLite's
  // own sqlite_ tables. The order by table and then cid is what the grouping below relies on.
  Status s = rowsOf(db,
                    "SELECT m.name, m.sql, c.name, c.type, c.\"notnull\", c.dflt_value, c.pk FROM sqlite_master m, "
                    "pragma_table_info(m.name) c WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                    "ORDER BY m.name, c.cid",
                    "", &rows);
  for (size_t i = 0; s.ok() && i < rows.size(); ++i) {
    const std::vector<std::string>& row = rows[i];
    // There is one row per column, so a table with columns a and b comes as two adjacent rows: the
    // first starts the Table and the second finds its name already last in the list.
    if (tables->empty() || tables->back().name != row[0]) tables->push_back(Table{row[0], row[1], {}});
    Table& t = tables->back();
    Column column{row[2], row[3], "", row[4] == "1", row[5], std::stoi(row[6])};
    const char* collation = nullptr;
    if (sqlite3_table_column_metadata(db, "main", t.name.c_str(), column.name.c_str(), nullptr, &collation, nullptr,
                                      nullptr, nullptr) != SQLITE_OK)
      return sqliteFailure(db, "Cannot read the columns of " + t.name);
    column.collation = collation != nullptr ? collation : "";
    t.columns.push_back(column);
  }
  return s;
}

bool needsCollation(const Table& t) {
  return std::any_of(t.columns.begin(), t.columns.end(), [](const Column& c) { return !isCollated(c); });
}

std::vector<std::string> databaseFiles(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code ec;
  // With the error code given, a folder that cannot be opened yields an empty list instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    // ".sqlite" is 7 characters long, so a file with nothing before the extension is passed over.
    // The extension may be in any case.
    if (entry.is_regular_file(ec) && name.size() > 7 && upperCase(name.substr(name.size() - 7)) == ".SQLITE")
      files.push_back(entry.path().string());
  }
  // Directory order is unspecified; sorting makes the first database reported or converted the
  // same on every run.
  std::sort(files.begin(), files.end());
  return files;
}

std::string databaseName(const std::string& file) { return std::filesystem::path(file).stem().string(); }

// The table's definition with every text column under the collation, its keys and defaults kept.
std::string collatedDefinition(const Table& t, const std::string& name) {
  std::string sql = "CREATE TABLE " + quotedName(name) + " (";
  std::vector<const Column*> key;
  for (size_t i = 0; i < t.columns.size(); ++i) {
    const Column& c = t.columns[i];
    sql += (i > 0 ? ", " : "") + quotedName(c.name);
    if (!c.type.empty()) sql += " " + c.type;
    if (isTextColumn(c)) sql += std::string(" COLLATE ") + kServerCollation;
    else if (!c.collation.empty() && !sameIgnoringCase(c.collation, "BINARY")) sql += " COLLATE " + c.collation;
    if (c.notNull) sql += " NOT NULL";
    if (!c.defaultValue.empty()) sql += " DEFAULT " + c.defaultValue;
    if (c.keyPlace > 0) key.push_back(&c);
  }
  // Key order can differ from column order. For columns a, b with PRIMARY KEY (b, a), a has place
  // 2 and b place 1, so b must be written first.
  std::sort(key.begin(), key.end(), [](const Column* a, const Column* b) { return a->keyPlace < b->keyPlace; });
  if (!key.empty()) {
    sql += ", PRIMARY KEY (";
    for (size_t i = 0; i < key.size(); ++i) sql += (i > 0 ? ", " : "") + quotedName(key[i]->name);
    sql += ")";
  }
  sql += ")";
  if (upperCase(t.sql).find("WITHOUT ROWID") != std::string::npos) sql += " WITHOUT ROWID";
  return sql;
}

// The statements that make the table's indexes and triggers again: those written in the schema as
// they stand, those of UNIQUE constraints as unique indexes of their own.
Status dependentsOf(sqlite3* db, const Table& t, std::vector<std::string>* statements) {
  std::vector<std::vector<std::string>> written;
  // Indexes that SQLite makes by itself for constraints have no SQL text and are left out here.
  // The primary key's returns with the table definition, and those of UNIQUE constraints are
  // handled below.
  Status s = rowsOf(db,
                    "SELECT sql FROM sqlite_master WHERE type IN ('index', 'trigger') AND tbl_name = ? "
                    "AND sql IS NOT NULL ORDER BY type, name",
                    t.name, &written);
  for (const auto& row : written) statements->push_back(row[0]);
  std::vector<std::vector<std::string>> constraints;
  if (s.ok())
    s = rowsOf(db, "SELECT name FROM pragma_index_list(?) WHERE origin = 'u'", t.name, &constraints);
  for (size_t i = 0; s.ok() && i < constraints.size(); ++i) {
    std::vector<std::vector<std::string>> columns;
    s = rowsOf(db, "SELECT name FROM pragma_index_info(?) ORDER BY seqno", constraints[i][0], &columns);
    std::string sql = "CREATE UNIQUE INDEX " + quotedName(t.name + "_unique" + std::to_string(i + 1)) + " ON " +
                      quotedName(t.name) + " (";
    for (size_t c = 0; c < columns.size(); ++c) sql += (c > 0 ? ", " : "") + quotedName(columns[c][0]);
    statements->push_back(sql + ")");
  }
  return s;
}

// The words of a table's definition outside its quoted names, texts and comments, in capitals.
std::vector<std::string> keywordsOf(const std::string& sql) {
  std::vector<std::string> words;
  for (size_t i = 0; i < sql.size();) {
    const char c = sql[i];
    // A doubled quote needs no special case: 'it''s' is skipped as two quoted pieces, 'it' and
    // 's'. Quotes are tested before comment marks, so a -- inside a text does not start a comment.
    const char* close = c == '\'' ? "'" : c == '"' ? "\"" : c == '[' ? "]" : c == '`' ? "`" : nullptr;
    if (close != nullptr) {
      const size_t end = sql.find(close, i + 1);
      i = end == std::string::npos ? sql.size() : end + 1;
    } else if (sql.compare(i, 2, "--") == 0) {
      const size_t end = sql.find('\n', i);
      i = end == std::string::npos ? sql.size() : end + 1;
    } else if (sql.compare(i, 2, "/*") == 0) {
      const size_t end = sql.find("*/", i + 2);
      i = end == std::string::npos ? sql.size() : end + 2;
    } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      size_t end = i;
      while (end < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[end])) || sql[end] == '_')) ++end;
      words.push_back(upperCase(sql.substr(i, end - i)));
      i = end;
    } else {
      ++i;
    }
  }
  return words;
}

// What the table's definition holds that making it again from its columns would lose: empty when
// nothing. Such a table is left for the administrator to declare the collation on by hand.
Status notCarriedOver(sqlite3* db, const Table& t, std::string* lost) {
  std::vector<std::string> found;
  const std::vector<std::string> words = keywordsOf(t.sql);
  // Whole words are compared, so a column named checked_by does not count as CHECK.
  for (const char* word : {"CHECK", "AUTOINCREMENT"})
    if (std::find(words.begin(), words.end(), word) != words.end()) found.push_back(word);
  std::vector<std::vector<std::string>> rows;
  Status s = rowsOf(db, "SELECT count(*) FROM pragma_foreign_key_list(?)", t.name, &rows);
  if (s.ok() && rows.at(0).at(0) != "0") found.push_back("FOREIGN KEY");
  rows.clear();
  if (s.ok()) s = rowsOf(db, "SELECT count(*) FROM pragma_table_xinfo(?) WHERE hidden <> 0", t.name, &rows);
  if (s.ok() && rows.at(0).at(0) != "0") found.push_back("generated columns");
  // Three finds read "CHECK, AUTOINCREMENT and FOREIGN KEY", and two are joined by "and" alone.
  for (size_t i = 0; i < found.size(); ++i) *lost += (i == 0 ? "" : i + 1 == found.size() ? " and " : ", ") + found[i];
  return s;
}

Status run(sqlite3* db, const std::string& sql) {
  return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK ? Status::OK()
                                                                                : sqliteFailure(db, sql);
}

Status collateTable(sqlite3* db, const std::string& database, const Table& t) {
  std::string lost;
  Status s = notCarriedOver(db, t, &lost);
  if (s.ok() && !lost.empty())
    return Status::Failure(errnum::kUncollatedText,
                           "Table '" + t.name + "' in database '" + database + "' holds " + lost +
                               ", which collate cannot make again; nothing was changed. Declare the collation " +
                               kServerCollation + " on its text columns by hand.");
  std::vector<std::string> dependents;
  // Read before anything changes, because DROP TABLE removes the table's indexes and triggers from
  // the schema.
  if (s.ok()) s = dependentsOf(db, t, &dependents);
  if (!s.ok()) return s;
  const std::string made = t.name + "_collated";
  std::string names;
  for (const Column& c : t.columns) names += (names.empty() ? "" : ", ") + quotedName(c.name);
  // A WITHOUT ROWID table has no rowid column to select, so only the named columns are copied
  // there.
  const bool rowids = upperCase(t.sql).find("WITHOUT ROWID") == std::string::npos;
  const std::string copied = rowids ? "rowid, " + names : names;
  s = run(db, collatedDefinition(t, made));
  if (s.ok())
    s = run(db, "INSERT INTO " + quotedName(made) + " (" + copied + ") SELECT " + copied + " FROM " + quotedName(t.name));
  if (s.ok()) s = run(db, "DROP TABLE " + quotedName(t.name));
  if (s.ok()) s = run(db, "ALTER TABLE " + quotedName(made) + " RENAME TO " + quotedName(t.name));
  // Run after the rename, since these statements name the original table and their index names are
  // free only once the old table is dropped. A unique index fails here if two rows now have equal
  // keys, and the caller then rolls back.
  for (size_t i = 0; s.ok() && i < dependents.size(); ++i) s = run(db, dependents[i]);
  return s;
}

Status collateDatabase(const std::string& file, const std::function<void(const std::string&)>& converted) {
  sqlite3* db = nullptr;
  Status s;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
    s = sqliteFailure(db, "Cannot open " + file);
  else
    s = sqlServerFunctionsOn(db, "Cannot open " + file);
  std::vector<Table> tables;
  // Views and triggers that name a table being made again are read again only once it is back.
  if (s.ok()) s = run(db, "PRAGMA legacy_alter_table = ON; BEGIN IMMEDIATE");
  if (s.ok()) s = tablesOf(db, &tables);
  std::vector<std::string> done;
  for (size_t i = 0; s.ok() && i < tables.size(); ++i) {
    if (!needsCollation(tables[i])) continue;
    s = collateTable(db, databaseName(file), tables[i]);
    done.push_back(databaseName(file) + "." + tables[i].name);
  }
  if (s.ok()) s = run(db, "COMMIT");
  // Also reached when no transaction was begun; ROLLBACK then fails and its result is ignored, so
  // the first failure is the one returned.
  if (!s.ok()) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  // Reported only after COMMIT has succeeded, so no table is announced whose change was rolled
  // back.
  if (s.ok())
    for (const std::string& table : done) converted(table);
  return s;
}

}  // namespace

std::string collateCommand(const std::string& folder) { return "promote-run --data " + folder + " collate"; }

Status everyTextColumnCollated(const std::string& folder) {
  for (const std::string& file : databaseFiles(folder)) {
    sqlite3* db = nullptr;
    std::vector<Table> tables;
    Status s;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
      s = sqliteFailure(db, "Cannot open " + file);
    if (s.ok()) s = tablesOf(db, &tables);
    // Closed before the status is looked at, so that every path releases the handle, including a
    // failed open. The tables hold copies and outlive it.
    sqlite3_close(db);
    if (!s.ok()) return s;
    for (const Table& t : tables)
      for (const Column& c : t.columns)
        if (!isCollated(c))
          return Status::Failure(
              errnum::kUncollatedText,
              "Column '" + c.name + "' of table '" + t.name + "' in database '" + databaseName(file) +
                  "' does not declare the collation " + kServerCollation +
                  ", so its text would be compared byte for byte. Declare it on every text column with: " +
                  collateCommand(folder));
  }
  return Status::OK();
}

// Stops at the first database that fails. Those before it are already committed and stay
// converted, and a later run passes over their tables because they no longer need the collation.
Status declareCollation(const std::string& folder, const std::function<void(const std::string&)>& converted) {
  for (const std::string& file : databaseFiles(folder)) {
    Status s = collateDatabase(file, converted);
    if (!s.ok()) return s;
  }
  return Status::OK();
}

}  // namespace quorvex
