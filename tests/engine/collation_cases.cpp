/*
 * Lays out small tables, runs a list of statements on them and compares the rows, written as text,
 * with the rows expected. A case holds a function rather than finished SQL, because its text
 * depends on the dialect and on the marks table it reads. layOutCollationTables has to run first;
 * collationMismatches then goes through the cases twice, on the product table and on its copy,
 * passing the statements through queried and dumped. The unique key pair stands apart:
 * layOutUniqueKeyTable prepares a table and duplicateKeyInsert builds the insert that its callers
 * expect to fail.
 */
#include "tests/engine/collation_cases.h"

namespace quorvex::testing {

namespace {

// SELECT <what> FROM marks <rest>, on the case's marks table.
std::function<Statement(const Sql&, const CollationTables&)> fromMarks(std::string what, std::string rest,
                                                                       std::vector<Value> params = {}) {
  // The texts and values are captured by copy because the function is kept in the static case
  // list, long after the arguments of fromMarks are gone. The table name is left to the call, so
  // one case can read either marks table.
  return [what, rest, params](const Sql& q, const CollationTables& t) {
    return q.statement("SELECT " + what + " FROM " + t.marks + " " + rest, params);
  };
}

// Stops at the first failure and returns it, since later statements build on earlier ones, as an
// insert does on the table created before it. An empty list gives OK.
Status runAll(Connection& conn, const std::vector<Statement>& statements) {
  for (const Statement& s : statements) {
    Status status = conn.execute(s);
    if (!status.ok()) return status;
  }
  return Status::OK();
}

}  // namespace

const std::vector<CollationCase>& collationCases() {
  // Built at the first call and kept until the program ends, so the returned reference stays
  // valid. Cases that give several rows carry an ORDER BY, because the dumped text is compared as
  // a whole and row order counts.
  static const std::vector<CollationCase> cases = {
      {"= without regard to case", fromMarks("fmarks", "WHERE fresult = 'w' ORDER BY fmarks"), "30;40"},
      {"= without regard to trailing blanks", fromMarks("fmarks", "WHERE fregno = 'c0004'"), "50"},
      {"= on a bound value",
       fromMarks("fmarks", "WHERE fregno = ? ORDER BY fmarks", {std::string("a0001  ")}), "10;20"},
      {"<>", fromMarks("fmarks", "WHERE fresult <> 'p' ORDER BY fmarks"), "30;40;50"},
      {"BETWEEN", fromMarks("fmarks", "WHERE fregno BETWEEN 'a0001' AND 'B0002' ORDER BY fmarks"),
       "10;20;30"},
      {"< and >", fromMarks("fmarks", "WHERE fcollcode > 'a3' AND fcollcode < 'c5' ORDER BY fmarks"),
       "10;20;40"},
      {"IN a list", fromMarks("fmarks", "WHERE fresult IN ('w', 'f') ORDER BY fmarks"), "30;40;50"},
      {"IN a subquery",
       [](const Sql& q, const CollationTables& t) {
         return q.statement("SELECT fmarks FROM " + t.marks + " WHERE fregno IN (SELECT fregno FROM " +
                            t.names + ") ORDER BY fmarks");
       },
       "10;20;30;50"},
      {"join",
       [](const Sql& q, const CollationTables& t) {
         return q.statement("SELECT m.fmarks, n.fname FROM " + t.marks + " m JOIN " + t.names +
                            " n ON m.fregno = n.fregno ORDER BY m.fmarks");
       },
       "10 Anu;20 Anu;30 Bala;50 Chitra"},
      {"join, the product table first",
       [](const Sql& q, const CollationTables& t) {
         // Swaps the operands of the join. SQLite takes the collation of the left operand's column
         // first, so here the names table decides the comparison and in the case before it the
         // marks table does.
         return q.statement("SELECT n.fname, m.fmarks FROM " + t.names + " n JOIN " + t.marks +
                            " m ON n.fregno = m.fregno ORDER BY m.fmarks");
       },
       "Anu 10;Anu 20;Bala 30;Chitra 50"},
      {"GROUP BY", fromMarks("count(*), sum(fmarks)", "GROUP BY fresult ORDER BY sum(fmarks)"),
       "2 30;1 50;2 70"},
      {"DISTINCT",
       [](const Sql& q, const CollationTables& t) {
         return q.statement("SELECT count(*) FROM (SELECT DISTINCT fregno FROM " + t.marks + ") d");
       },
       "4"},
      {"UNION",
       [](const Sql& q, const CollationTables& t) {
         return q.statement("SELECT count(*) FROM (SELECT fregno FROM " + t.marks +
                            " UNION SELECT fregno FROM " + t.names + ") u");
       },
       "4"},
      {"ORDER BY", fromMarks("fmarks", "ORDER BY fregno, fmarks"), "10;20;30;40;50"},
      {"ORDER BY descending", fromMarks("fmarks", "ORDER BY fcollcode DESC"), "50;40;20;10;30"},
      {"MIN and MAX", fromMarks("min(fcollcode), max(fcollcode)", ""), "a3 C5"},
      {"CASE", fromMarks("sum(CASE WHEN fresult = 'p' THEN 1 ELSE 0 END)", ""), "2"},
      {"concatenation",
       [](const Sql& q, const CollationTables& t) {
         // A joined text is no column, so the comparison depends on the collation the dialect
         // gives the expression. The row with 30 yields 'B0002w ', which differs from 'B0002W' in
         // case and a trailing blank.
         return q.statement("SELECT fmarks FROM " + t.marks + " WHERE " + q.concat("fregno", "fresult") +
                            " = 'B0002W' ORDER BY fmarks");
       },
       "30"},
      {"ISNULL",
       [](const Sql& q, const CollationTables& t) {
         return q.statement("SELECT fmarks FROM " + t.marks + " WHERE " + q.isnull("fresult", "''") +
                            " = 'W' ORDER BY fmarks");
       },
       "30;40"},
      {"LEFT",
       [](const Sql& q, const CollationTables& t) {
         // Puts a0001 with A0001 (10 + 20 = 30) and B0002 with b0003 (30 + 40 = 70), and leaves
         // C0004 alone with 50.
         return q.statement("SELECT count(*), sum(fmarks) FROM " + t.marks + " GROUP BY " +
                            q.left("fregno", 1) + " ORDER BY " + q.left("fregno", 1));
       },
       "2 30;2 70;1 50"},
      {"LIKE", fromMarks("fmarks", "WHERE fregno LIKE 'A%' ORDER BY fmarks"), "10;20"},
      // SQL Server leaves out the trailing blanks of the text matched ('w ' LIKE 'W' holds); the test
      // server does so for a variable but not for a column's value.
      {"LIKE leaves out trailing blanks", fromMarks("fmarks", "WHERE fresult LIKE 'W' ORDER BY fmarks"),
       "30;40", "40"},
      {"LIKE with a blank in the pattern", fromMarks("fmarks", "WHERE fresult LIKE 'P ' ORDER BY fmarks"),
       "20"},
  };
  return cases;
}

Status layOutCollationTables(Connection& conn) {
  const Sql q = conn.sql();
  const std::string v10 = q.dialect().columnType(ColumnType::Varchar10);
  const std::string v4 = q.dialect().columnType(ColumnType::Varchar4);
  const std::string marks = q.table("marks");
  const std::string names = q.table("names");
  const std::string insertMark =
      "INSERT INTO " + marks + " (fregno, fresult, fcollcode, fmarks) VALUES (?, ?, ?, ?)";
  const std::string insertName = "INSERT INTO " + names + " (fregno, fname) VALUES (?, ?)";
  auto text = [](const char* s) { return Value(std::string(s)); };
  // The order matters: the old tables go first, the work table included, because the select-into
  // creates it anew, and the copy comes last so that it holds the five rows.
  return runAll(conn, {q.dropIfExists(kCollationWorkTable), q.dropIfExists("marks"), q.dropIfExists("names"),
                       q.statement("CREATE TABLE " + marks + " (fregno " + v10 + ", fresult " + v4 +
                                   ", fcollcode " + v4 + ", fmarks INTEGER)"),
                       q.statement("CREATE TABLE " + names + " (fregno " + v10 + ", fname " + v10 + ")"),
                       q.statement(insertMark, {text("a0001"), text("P"), text("b1"), 10LL}),
                       q.statement(insertMark, {text("A0001 "), text("p "), text("B2"), 20LL}),
                       q.statement(insertMark, {text("B0002"), text("w "), text("a3"), 30LL}),
                       q.statement(insertMark, {text("b0003"), text("W"), text("C4 "), 40LL}),
                       q.statement(insertMark, {text("C0004 "), text("F"), text("C5"), 50LL}),
                       q.statement(insertName, {text("A0001"), text("Anu")}),
                       q.statement(insertName, {text("b0002 "), text("Bala")}),
                       q.statement(insertName, {text("c0004"), text("Chitra")}),
                       q.selectInto(kCollationWorkTable, "*", "FROM " + marks)});
}

Status layOutUniqueKeyTable(Connection& conn) {
  const Sql q = conn.sql();
  const std::string keys = q.table("regkeys");
  // Dropping the table takes its index with it, so a rerun can create regkeys_regno again. The
  // index names regkeys without a prefix, as SQLite allows no database name after ON.
  return runAll(conn, {q.dropIfExists("regkeys"),
                       q.statement("CREATE TABLE " + keys + " (fregno " +
                                   q.dialect().columnType(ColumnType::Varchar10) + ")"),
                       q.statement("CREATE UNIQUE INDEX regkeys_regno ON regkeys (fregno)"),
                       q.statement("INSERT INTO " + keys + " (fregno) VALUES ('abc')")});
}

// Needs layOutUniqueKeyTable to have run. The text differs from the stored 'abc' in case and by a
// trailing blank, so a key that compared bytes would let it in.
Statement duplicateKeyInsert(const Sql& q) {
  return q.statement("INSERT INTO " + q.table("regkeys") + " (fregno) VALUES ('ABC ')");
}

std::string dumped(const Rows& rows) {
  std::string text;
  for (const auto& row : rows.rows()) {
    if (!text.empty()) text += ';';
    for (size_t c = 0; c < row.size(); ++c) {
      if (c > 0) text += ' ';
      text += isNull(row[c]) ? "null" : toText(row[c]);
    }
  }
  return text;
}

// A failure becomes text too, so a caller comparing rows sees the engine's message as a mismatch
// and the remaining cases still run.
std::string queried(Connection& conn, const Statement& statement) {
  Rows rows;
  Status s = conn.query(statement, &rows);
  return s.ok() ? dumped(rows) : "failure " + s.report();
}

std::string collationMismatches(Connection& conn, bool onTestServer) {
  const Sql q = conn.sql();
  std::string mismatches;
  for (const std::string& marks : {q.table("marks"), q.table(kCollationWorkTable)}) {
    const CollationTables tables{marks, q.table("names")};
    for (const CollationCase& c : collationCases()) {
      // For the LIKE case on 'W' the test server is held to 40 and the embedded engine to 30;40. A
      // case without testServerGives uses expected on both.
      const std::string expected =
          onTestServer && c.testServerGives != nullptr ? c.testServerGives : c.expected;
      const std::string rows = queried(conn, c.statement(q, tables));
      if (rows != expected)
        mismatches += std::string(c.name) + " on " + marks + ": " + rows + ", not " + expected + "\n";
    }
  }
  return mismatches;
}

}  // namespace quorvex::testing
