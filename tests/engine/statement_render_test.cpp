// Statements written as one text with {slots} and :parameters: what each dialect is sent, which
// values are bound in which order, which databases the embedded engine attaches, and the faults of
// the program's own texts (a name missing or left over) caught before anything is sent. How such
// statements run on the embedded engine: embedded_engine_test.cpp.
#include <gtest/gtest.h>

#include "db/connection.h"

namespace quorvex {
namespace {

// Renders statement texts for the SQL Server and SQLite dialects and compares the resulting
// Statement: its text, its values in binding order, the databases it names and the table a
// select-into creates. No connection is opened, so everything is judged on the rendered result
// alone. The bound values are flattened by paramList into one comma-separated string, which lets a
// single comparison cover both the values and their order.
std::string paramList(const std::vector<Value>& params) {
  std::string s;
  for (const Value& v : params) {
    s += s.empty() ? "" : ", ";
    // Only text is put in quotes, so '0001' in an expected list means a text value and 2212 a
    // number.
    s += std::holds_alternative<std::string>(v) ? "'" + toText(v) + "'" : toText(v);
  }
  return s;
}

TEST(StatementRenderTest, SlotsAndParametersOnBothDialects) {
  static const struct {
    const char* name;
    const char* text;
    const char* sqlServer;
    const char* sqlite;
    const char* params;
  } cases[] = {
      {"table, quoted name and fragment", "UPDATE {t} SET {col} = {ratio} WHERE fdegree = :degree",
       "UPDATE [tmp] SET [fmarks]]B] = x / 2 WHERE fdegree = ?",
       "UPDATE main.\"tmp\" SET \"fmarks]B\" = x / 2 WHERE fdegree = ?", "'BA'"},
      {"markers inside quotes untouched",
       "SELECT ':degree', '{t}', 'it''s :degree {t}', \"a:degree\", [b{t}] FROM {t} WHERE a = :degree",
       "SELECT ':degree', '{t}', 'it''s :degree {t}', \"a:degree\", [b{t}] FROM [tmp] WHERE a = ?",
       "SELECT ':degree', '{t}', 'it''s :degree {t}', \"a:degree\", [b{t}] FROM main.\"tmp\" WHERE a = ?",
       "'BA'"},
      {"repeated parameter bound each time",
       "SELECT * FROM {t} WHERE a BETWEEN :from AND :to OR b BETWEEN :from AND :to",
       "SELECT * FROM [tmp] WHERE a BETWEEN ? AND ? OR b BETWEEN ? AND ?",
       "SELECT * FROM main.\"tmp\" WHERE a BETWEEN ? AND ? OR b BETWEEN ? AND ?",
       "'0001', '0009', '0001', '0009'"},
      {"whole number stays a number", "INSERT INTO {t} (FENTORD) VALUES (:stamp)",
       "INSERT INTO [tmp] (FENTORD) VALUES (?)", "INSERT INTO main.\"tmp\" (FENTORD) VALUES (?)", "2212"},
      {"other database", "SELECT * FROM {prev} p INNER JOIN {own} o ON p.a = o.a",
       "SELECT * FROM [Prev]..[marksA] p INNER JOIN [curr]..[t] o ON p.a = o.a",
       "SELECT * FROM \"PREV\".\"marksA\" p INNER JOIN main.\"t\" o ON p.a = o.a", ""},
  };
  // The closing bracket in fmarks]B has to be doubled inside the server's brackets but stays
  // single inside SQLite's double quotes. The database curr differs only in case from the default
  // CURR, so SQLite addresses it as main, while Prev becomes the attached name "PREV".
  const Slots slots = {{"t", Slot::table("tmp")},
                       {"col", Slot::name("fmarks]B")},
                       {"prev", Slot::table("Prev", "marksA")},
                       {"own", Slot::table("curr", "t")}};
  // The register-like values are given as text so that their leading zeros survive; only stamp is
  // a whole number.
  const Params params = {{"degree", "BA"}, {"from", "0001"}, {"to", "0009"}, {"stamp", 2212LL}};
  for (const auto& c : cases) {
    for (const Dialect* dialect : {&sqlServerDialect(), &sqliteDialect()}) {
      const Sql q(*dialect, "CURR");
      // Only the slots and values a case names are given, so that none is left over.
      Slots used;
      for (const auto& slot : slots) {
        // This search does not know about quotes. A slot named only inside a quoted literal would
        // be passed too and then refused as left over, which is why the quoted case also uses {t}
        // outside its quotes.
        if (std::string_view(c.text).find("{" + std::string(slot.first) + "}") != std::string_view::npos)
          used.push_back(slot);
      }
      // A fragment goes in as it stands, without the quoting that table and name slots get, so
      // {ratio} becomes x / 2.
      if (std::string_view(c.text).find("{ratio}") != std::string_view::npos)
        used.emplace_back("ratio", Slot::sql("x / 2"));
      Params values;
      for (const auto& p : params) {
        // Matching the start of a name is enough while no parameter name begins another. A
        // parameter called deg, for example, would also be found in :degree and then be refused as
        // unused.
        if (std::string_view(c.text).find(":" + std::string(p.first)) != std::string_view::npos)
          values.push_back(p);
      }
      // Each value is given once by name, yet the BETWEEN case must yield four bound values,
      // because the placeholders are positional and :from and :to each occur twice.
      const Statement s = q.render(c.text, used, values);
      // The dialect is recognised by its address, which relies on sqlServerDialect() returning the
      // same object at each call.
      EXPECT_EQ(s.sql, dialect == &sqlServerDialect() ? c.sqlServer : c.sqlite) << c.name;
      EXPECT_EQ(paramList(s.params), c.params) << c.name;
      EXPECT_TRUE(s.intoTable.empty()) << c.name;
    }
  }
}

TEST(StatementRenderTest, AWholeNumberIsBoundAsOne) {
  const Statement s =
      Sql(sqlServerDialect()).render("SELECT :n, :d, :t", {}, {{"n", 5LL}, {"d", 0.5}, {"t", "5"}});
  // Stops the test here on a wrong count, since the checks below index into the list.
  ASSERT_EQ(s.params.size(), 3u);
  EXPECT_TRUE(std::holds_alternative<long long>(s.params[0]));
  EXPECT_TRUE(std::holds_alternative<double>(s.params[1]));
  // The text "5" looks like a number but must stay text; the type follows the value given, not its
  // content.
  EXPECT_TRUE(std::holds_alternative<std::string>(s.params[2]));
}

// The databases a statement names are those of its other-database slots, each once whatever its
// case, the default database never among them; a fragment brings its own along.
TEST(StatementRenderTest, TheOtherDatabasesAreRecordedFromTheSlots) {
  const Sql q(sqliteDialect(), "Curr");
  // Each fragment is rendered with its own {t} and :letter, so the same names can stand for
  // different tables and values. The finished fragments carry their values with them, and the
  // outer statement supplies only :y.
  const Fragment letters =
      Sql::joined({q.fragment("SELECT a FROM {t} WHERE x = :letter", {{"t", Slot::table("APR16", "resultA")}},
                              {{"letter", "A"}}),
                   q.fragment("SELECT a FROM {t} WHERE x = :letter", {{"t", Slot::table("OCT16", "resultB")}},
                              {{"letter", "B"}})},
                  " UNION ");
  const Statement s = q.render(
      "INSERT INTO {e1} {letters} UNION SELECT a FROM {a} UNION SELECT a FROM {b} "
      "UNION SELECT a FROM {c} WHERE y = :y",
      {{"e1", Slot::table("c19e1")},
       {"letters", Slot::sql(letters)},
       {"a", Slot::table("prev", "a")},
       {"b", Slot::table("PREV", "b")},
       {"c", Slot::table("CURR", "c")}},
      {{"y", 1LL}});
  // prev and PREV count as one database, recorded in the spelling met first, although the SQLite
  // text writes "PREV" for both. CURR is left out because it matches the default Curr.
  EXPECT_EQ(s.databases, (std::vector<std::string>{"APR16", "OCT16", "prev"}));
  // The values follow the placeholders of the finished text: {letters} stands before :y, so its
  // 'A' and 'B' are bound before 1.
  EXPECT_EQ(paramList(s.params), "'A', 'B', 1");
  EXPECT_EQ(s.sql,
            "INSERT INTO main.\"c19e1\" SELECT a FROM \"APR16\".\"resultA\" WHERE x = ? UNION SELECT a FROM "
            "\"OCT16\".\"resultB\" WHERE x = ? UNION SELECT a FROM \"PREV\".\"a\" UNION SELECT a FROM "
            "\"PREV\".\"b\" UNION SELECT a FROM main.\"c\" WHERE y = ?");
  EXPECT_TRUE(q.render("SELECT 1").databases.empty());
}

TEST(StatementRenderTest, SelectIntoOnBothDialects) {
  static const struct {
    const char* name;
    const char* text;
    const char* sqlServer;
    const char* sqlite;
  } cases[] = {
      {"plain", "SELECT a, b AS c INTO {copy} FROM {t} WHERE a > :min",
       "SELECT a, b AS c INTO [copy] FROM [t] WHERE a > ?",
       "CREATE TABLE main.\"copy\" AS SELECT a, b AS c FROM main.\"t\" WHERE a > ?"},
      {"distinct over a subquery", "SELECT DISTINCT a INTO {copy} FROM (SELECT a FROM {t}) x WHERE a > :min",
       "SELECT DISTINCT a INTO [copy] FROM (SELECT a FROM [t]) x WHERE a > ?",
       "CREATE TABLE main.\"copy\" AS SELECT DISTINCT a FROM (SELECT a FROM main.\"t\") x WHERE a > ?"},
  };
  for (const auto& c : cases) {
    for (const Dialect* dialect : {&sqlServerDialect(), &sqliteDialect()}) {
      const Statement s = Sql(*dialect).render(
          c.text, {{"copy", Slot::table("copy")}, {"t", Slot::table("t")}}, {{"min", 0LL}});
      const bool server = dialect == &sqlServerDialect();
      // SQLite has no SELECT INTO, so its text loses the INTO clause and gains a CREATE TABLE AS
      // in front. In the subquery case the DISTINCT must stay with the outer SELECT and the inner
      // one must remain untouched.
      EXPECT_EQ(s.sql, server ? c.sqlServer : c.sqlite) << c.name;
      // The name is recorded in the dialect's own quoting, and for the server too, although its
      // text keeps the INTO.
      EXPECT_EQ(s.intoTable, server ? "[copy]" : "main.\"copy\"") << c.name;
      EXPECT_EQ(paramList(s.params), "0") << c.name;
    }
  }
  // An INSERT INTO .. SELECT creates nothing.
  const Statement insert = Sql(sqliteDialect())
                               .render("INSERT INTO {copy} SELECT a FROM {t}",
                                       {{"copy", Slot::table("copy")}, {"t", Slot::table("t")}});
  EXPECT_EQ(insert.sql, "INSERT INTO main.\"copy\" SELECT a FROM main.\"t\"");
  EXPECT_TRUE(insert.intoTable.empty());
}

// Every fault of a text is the program's own and is refused before anything is sent.
TEST(StatementRenderTest, NamesMissingOrLeftOverAreRefused) {
  const Sql q(sqlServerDialect(), "CURR");
  static const struct {
    const char* name;
    const char* text;
    bool giveTable;
    bool giveValue;
  } cases[] = {
      {"slot not given", "SELECT * FROM {t} WHERE a = :v", false, true},
      {"slot given but not used", "SELECT * FROM x WHERE a = :v", true, true},
      {"parameter not given", "SELECT * FROM {t} WHERE a = :v", true, false},
      {"parameter given but not used", "SELECT * FROM {t}", true, true},
      {"a ? of its own", "SELECT * FROM {t} WHERE a = ? AND b = :v", true, true},
      {"a brace that opens no slot", "SELECT * FROM {t} WHERE a = :v AND {1}", true, true},
      {"an unclosed quote", "SELECT * FROM {t} WHERE a = :v AND b = 'x", true, true},
  };
  for (const auto& c : cases) {
    Slots slots;
    if (c.giveTable) slots.emplace_back("t", Slot::table("tmp"));
    Params params;
    if (c.giveValue) params.emplace_back("v", 1LL);
    // Each case breaks one rule and otherwise gives just what its text needs, so the throw can
    // only come from the fault it names.
    EXPECT_THROW(q.render(c.text, slots, params), StatementTextError) << c.name;
  }
  // A fragment is checked as soon as it is made. A bare ? has no value of its own and would shift
  // every value bound after it by one place; inside quotes it is ordinary text.
  EXPECT_THROW(Slot::sql("a = ?"), StatementTextError);
  EXPECT_NO_THROW(Slot::sql("a = '?'"));
  // A select-into creates its table in the default database only.
  EXPECT_THROW(q.render("SELECT a INTO {t} FROM x", {{"t", Slot::table("PREV", "t")}}), StatementTextError);
}

}  // namespace
}  // namespace quorvex
