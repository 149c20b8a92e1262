// The comparison of a work table's columns across the engines (work_table_columns.h): a select-into
// as the procedures write it agrees; tables whose types or values part in a way that could change a
// result are told apart, the difference named.
#include <gtest/gtest.h>

#include "tests/sqlserver/work_table_columns.h"
#include "tests/support/test_server.h"

namespace quorvex::testing {
namespace {

// Each test builds one table under the same name on the server and on the embedded engine, has
// both described by serverColumns and embeddedColumns, and checks the lines that columnDifferences
// returns. The fixture seeds a papers table on both sides; the first test aggregates it with a
// select-into, the second makes small tables from literals. differences() leaves what it read in
// onServer and onEmbedded, so kinds and listings taken afterwards belong to the table compared
// last.
class WorkTableColumnsTest : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    // A skip or a fatal failure inside the base SetUp only returns from that function, so it has
    // to be asked for here before the databases are touched.
    if (IsSkipped() || HasFatalFailure()) return;
    // On the embedded side fmarks is REAL, so the literals 30 and 0 are stored as fractional
    // numbers, matching the server's decimal(12,2).
    twinDatabase("COLTYPES",
                 {"IF OBJECT_ID('papers') IS NOT NULL DROP TABLE papers",
                  "CREATE TABLE papers (fregno varchar(10), fmax int, fmarks decimal(12,2), fpass varchar(1))",
                  "INSERT INTO papers VALUES ('0001', 100, 45.5, 'T'), ('0001', 50, 30, NULL),"
                  " ('0002', 100, 0, 'F')"},
                 "CREATE TABLE papers (fregno TEXT COLLATE SQL_Latin1_General_CP1_CI_AS, fmax INTEGER, fmarks REAL, fpass TEXT COLLATE SQL_Latin1_General_CP1_CI_AS);"
                 "INSERT INTO papers VALUES ('0001', 100, 45.5, 'T'), ('0001', 50, 30, NULL),"
                 " ('0002', 100, 0, 'F');");
  }

  // The differences between the two engines' `table`.
  std::vector<std::string> differences(const std::string& table) {
    // EXPECT is used because ASSERT needs a function returning void, and this one returns the
    // differences.
    EXPECT_TRUE(serverColumns(*db, table, &onServer).ok());
    EXPECT_TRUE(embeddedColumns(*embedded, table, &onEmbedded).ok());
    // A missing table is told by an empty list, and two empty lists have no column to differ in,
    // so without this check a table absent from both engines could pass for agreement.
    EXPECT_FALSE(onServer.empty() || onEmbedded.empty()) << table << " is missing";
    return columnDifferences(onServer, onEmbedded);
  }

  void dropOnBoth(const std::string& table) {
    exec("IF OBJECT_ID('" + table + "') IS NOT NULL DROP TABLE " + table);
    ASSERT_TRUE(embedded->execute(embedded->sql().dropIfExists(table)).ok());
  }

  std::vector<ServerColumn> onServer;
  std::vector<EmbeddedColumn> onEmbedded;
};

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

TEST_F(WorkTableColumnsTest, ASelectIntoAsTheProceduresWriteItAgrees) {
  // The statement is composed anew for each engine, since the division, the null replacement and
  // the select-into are written by that engine's own Sql object.
  for (Connection* engine : {db.get(), embedded.get()}) {
    Sql q = engine->sql();
    ASSERT_TRUE(engine->execute(q.dropIfExists("totals")).ok());
    // For student 0001 the sums are 150 and 75.5, so fpercent is 7550 / 150 rounded to 50.33, and
    // fover is 45.5 because the 30 takes the ELSE branch. The ? is filled from the list at the
    // end, "BSC".
    Status s = engine->execute(q.selectInto(
        "totals",
        "fregno, SUM(fmax) AS fmaxmarks, SUM(fmarks) AS fmarks, ROUND(" +
            q.divide("SUM(fmarks) * 100.0", "SUM(fmax)") + ", 2) AS fpercent, " +
            q.isnull("MAX(fpass)", "''") + " AS fpass, ? AS fdegree, 'F' AS fdeleted, SUM(CASE WHEN fmarks > 40 " +
            "THEN fmarks ELSE 0 END) AS fover",
        "FROM " + q.table("papers") + " GROUP BY fregno", {std::string("BSC")}));
    ASSERT_TRUE(s.ok()) << engine->dialect().name() << ": " << s.report();
  }
  const std::vector<std::string> found = differences("totals");
  EXPECT_TRUE(found.empty()) << joined(found);
  // Each kind of column is there to agree: SUM(int) stays whole, the decimals and the rounded
  // percentage fractional (the CASE's 0 for the second student too), the rest text.
  std::vector<std::string> kinds;
  for (const EmbeddedColumn& column : onEmbedded) kinds.push_back(kindOf(column));
  EXPECT_EQ(kinds, (std::vector<std::string>{"text", "whole", "fractional", "fractional", "text", "text", "text",
                                             "fractional"}))
      << describe(onEmbedded);
  // Both sizes bound the index; a differing number of columns has already failed one of the
  // expectations above.
  for (size_t c = 0; c < onServer.size() && c < kinds.size(); ++c)
    EXPECT_EQ(kindOf(onServer[c]), kinds[c]) << describe(onServer);
}

TEST_F(WorkTableColumnsTest, ColumnsThatCouldChangeAResultAreNamed) {
  struct Case {
    const char* what;
    // Each text is placed after SELECT inside a derived table, so it can carry a UNION ALL and
    // give the column a second row.
    std::string server, embedded;  // the select lists of the two tables
    std::string difference;        // a part of the one difference expected; empty: none
  } cases[] = {
      {"a whole number where the server keeps a decimal", "CAST(5 AS decimal(12,2)) AS fmark", "5 AS fmark",
       "fmark: decimal (fractional) on the server, declared '' holding whole"},
      {"a number kept as text", "7 AS fcount", "'7' AS fcount", "fcount: int (whole) on the server"},
      {"a text longer than the server's column", "CAST('abcd' AS varchar(4)) AS fcode",
       "'abcdef' AS fcode", "varchar(4) on the server, a text of 6 characters"},
      {"more decimal places than the server's scale", "CAST(2.35 AS decimal(12,2)) AS fper",
       "2.345 AS fper", "decimal(12,2) on the server, a value with 3 decimal places"},
      {"a column missing", "1 AS fa, 2 AS fb", "1 AS fa", "2 columns on the server, 1 on the embedded engine"},
      {"a column named otherwise", "1 AS fa", "1 AS fz", "column 1 fa: named fz"},
      {"whole and fractional numbers in one column",
       "CAST(1 AS decimal(12,2)) AS fm UNION ALL SELECT CAST(2.5 AS decimal(12,2))",
       "1 AS fm UNION ALL SELECT 2.5", "holding whole and fractional"},
      {"a whole zero among decimals", "CAST(0 AS decimal(12,2)) AS fm UNION ALL SELECT CAST(2.5 AS decimal(12,2))",
       "0 AS fm UNION ALL SELECT 2.5", ""},
      {"whole zeros only where the server keeps a decimal", "CAST(0 AS decimal(12,2)) AS fm", "0 AS fm", ""},
      {"whole zeros only where the server keeps text", "'0' AS fm", "0 AS fm", "fm: varchar (text) on the server"},
      {"names in another case", "1 AS FREGNO", "1 AS fregno", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases reuse the name parted, and both statements below create the table, so the previous
    // case's table must be gone first.
    dropOnBoth("parted");
    exec("SELECT * INTO parted FROM (SELECT " + c.server + ") x");
    ASSERT_TRUE(embedded->execute(embedded->sql().statement("CREATE TABLE parted AS SELECT * FROM (SELECT " +
                                                            c.embedded + ") x"))
                    .ok());
    const std::vector<std::string> found = differences("parted");
    if (c.difference.empty()) {
      EXPECT_TRUE(found.empty()) << joined(found);
    } else {
      // Exactly one line is demanded, so a case also fails when its flaw is reported twice or
      // drags in a second difference.
      ASSERT_EQ(found.size(), 1u) << joined(found);
      EXPECT_NE(found[0].find(c.difference), std::string::npos) << found[0];
    }
  }
}

}  // namespace
}  // namespace quorvex::testing
