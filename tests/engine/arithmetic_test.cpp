// SQL Server's arithmetic as the embedded engine reproduces it: each case is an expression evaluated
// by the engine on columns of the given types, compared with what SQL Server gives.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "db/connection.h"
#include "db/sqlite/sqlserver_functions.h"
#include "tests/support/temp_dir.h"

#include <sqlite3.h>

namespace quorvex {
namespace {

class ArithmeticTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dir.file("CALC.sqlite").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(registerSqlServerFunctions(db), SQLITE_OK);  // the collation its text column declares
    // whole and decimal columns by the typing convention: INTEGER and REAL.
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE t (w2 INTEGER, w3 INTEGER, w100 INTEGER, w0 INTEGER, "
                           "d6735 REAL, d774 REAL, d342 REAL, d45 REAL, d0 REAL, dnull REAL, s TEXT COLLATE SQL_Latin1_General_CP1_CI_AS);"
                           "INSERT INTO t VALUES (2, 3, 100, 0, 67.35, 77.4, 34.2, 45, 0, NULL, 'x');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    ASSERT_TRUE(openEmbedded(dir.str(), &conn).ok());
    ASSERT_TRUE(conn->setDefaultDatabase("calc").ok());
  }

  // The expression's value as text ("66", "33.68", "null") and its kind ("whole", "decimal").
  std::string eval(const std::string& expression, Status* status = nullptr) {
    Sql q = conn->sql();
    Rows rows;
    Status s = conn->query(q.statement("SELECT " + expression + " AS v FROM " + q.table("t")), &rows);
    if (status != nullptr) *status = s;
    if (!s.ok()) return "error";
    const Value& v = rows.field(0, "v");
    if (isNull(v)) return "null";
    if (std::holds_alternative<std::string>(v)) return toText(v) + " text";
    return toText(v) + (std::holds_alternative<long long>(v) ? " whole" : " decimal");
  }

  testing::TempDir dir;
  std::unique_ptr<Connection> conn;
};

TEST_F(ArithmeticTest, MatchesSqlServer) {
  Sql q = conn->sql();
  static const struct {
    const char* name;
    std::string expression;
    const char* expected;
  } cases[] = {
      {"whole / whole truncates", q.divide("w2 * w100", "w3"), "66 whole"},
      {"negative whole / whole truncates toward zero", q.divide("-7", "w2"), "-3 whole"},
      {"a decimal operand divides in decimals", q.divide("w2 * 100.0", "w3"), "66.6666666666667 decimal"},
      {"decimal column / whole", q.divide("d6735", "w2"), "33.675 decimal"},
      {"round halves away from zero on the decimal value", "ROUND(" + q.divide("d6735", "2") + ", 2)",
       "33.68 decimal"},
      {"round of a negative half", "ROUND(-2.5, 0)", "-3 decimal"},
      {"round of a whole number stays whole", "ROUND(" + q.divide("w2 * w100", "w3") + ", 2)", "66 whole"},
      {"round to a whole number keeps the decimal type", q.divide("ROUND(d774, 0) * 75", "100"),
       "57.75 decimal"},
      {"ceiling without float noise", "CEILING(0.1 * 3 * 100)", "30 decimal"},
      {"ceiling keeps the decimal type", q.divide("CEILING(d342)", "2"), "17.5 decimal"},
      {"ceiling of a whole number stays whole", q.divide("CEILING(w3)", "2"), "1 whole"},
      {"a decimal column keeps 45 as a decimal", q.divide("d45", "w2"), "22.5 decimal"},
      {"isnull", q.isnull("dnull", "1"), "1 whole"},
      {"concatenation with null gives null", q.concat("s", "NULL"), "null"},
      {"concatenation", q.concat("s", "'y'"), "xy text"},
      {"left", q.left("'S1011'", 4), "S101 text"},
      {"round of null", "ROUND(dnull, 2)", "null"},
      {"52.5 rounds to 53", "ROUND(" + q.divide("70.00 * 75", "100") + ", 0)", "53 decimal"},
      {"50.625 rounds to 51", "ROUND(" + q.divide("67.50 * 75", "100") + ", 0)", "51 decimal"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(eval(c.expression), c.expected) << c.name << ": " << c.expression;
  }
}

TEST_F(ArithmeticTest, DivisionByZeroIsAnError) {
  Sql q = conn->sql();
  for (const std::string& expression : {q.divide("w2", "w0"), q.divide("d45", "d0"), q.divide("1.5", "0")}) {
    Status s;
    eval(expression, &s);
    EXPECT_FALSE(s.ok()) << expression;
    EXPECT_EQ(s.number(), 8134) << expression;
    EXPECT_EQ(s.description(), "Divide by zero error encountered.") << expression;
  }
}

// SQLite's doubles would hold infinity and not-a-number, which no SQL Server column takes: a value
// that becomes one fails as the server's overflow, and nothing of it is stored.
TEST_F(ArithmeticTest, InfiniteResultsAreOverflowErrors) {
  Sql q = conn->sql();
  // Infinite in SQLite's arithmetic (an infinite minus an infinite is no number, which SQLite itself
  // turns into null).
  const std::string huge = "(1e308 * 10)";
  for (const std::string& expression :
       {"ROUND(" + huge + ", 0)", "ROUND(-" + huge + ", 2)", q.divide(huge, "2"), q.divide(huge, huge),
        q.divide("1e308", "1e-308"), "CEILING(" + huge + ")"}) {
    Status s;
    eval(expression, &s);
    EXPECT_EQ(s.number(), 8115) << expression << ": " << s.report();
  }
  Status bound = conn->execute(q.statement("INSERT INTO " + q.table("t") + " (d0) VALUES (?)",
                                           {std::numeric_limits<double>::infinity()}));
  EXPECT_EQ(bound.number(), 8115) << bound.report();
  bound = conn->execute(q.statement("INSERT INTO " + q.table("t") + " (d0) VALUES (?)",
                                    {std::numeric_limits<double>::quiet_NaN()}));
  EXPECT_EQ(bound.number(), 8115) << bound.report();
  EXPECT_EQ(eval("COUNT(*)"), "1 whole");
  // Large but finite values still compute.
  EXPECT_EQ(eval(q.divide("1e300", "2")), "5e+299 decimal");
}

// decimalValue finds the digits by scaling and falls back to their text only near a half: every
// value it gives is the one the text gives, bit for bit. The values are those marks arithmetic makes
// (hundredths, thirds, products and quotients of them, halves of the last digit), the powers of ten
// and their neighbours, and random doubles of every size.
TEST(DecimalValue, GivesTheValueOfItsDigitsText) {
  std::vector<double> values = {0.1, 0.2, 0.3, 2.675, 33.675, 67.35 / 2, 1.005, 0.125, 1e15, 1e14, 1e-7,
                                999999999999999.5, 99999999999999.95, 0.30000000000000004, 1.0 / 3,
                                std::numeric_limits<double>::min(), std::numeric_limits<double>::denorm_min(),
                                std::numeric_limits<double>::max(), 5e-324, 1e308, 123456789012345.6};
  for (int e = -30; e <= 30; ++e) {
    const double power = std::pow(10.0, e);
    values.insert(values.end(), {power, std::nextafter(power, 0.0), std::nextafter(power, 1e300),
                                 power * 9.999999999999995, power * 0.5, power * 1.5});
  }
  for (long long n = -20000; n <= 20000; ++n) {
    values.insert(values.end(), {n / 100.0, n / 3.0, n * 0.05, n / 7.0 * 100, (n + 0.5) / 1e13});
  }
  std::mt19937_64 random(20260104);
  for (int i = 0; i < 300000; ++i) {
    values.push_back(std::bit_cast<double>(random()));                          // any bits at all
    values.push_back(std::ldexp(static_cast<double>(random() >> 11), -53) *     // mantissas of marks' sizes
                     std::pow(10.0, static_cast<int>(random() % 24) - 8));
    const double marks = static_cast<double>(random() % 100001) / 100;          // 0.00 to 1000.00
    const double maximum = static_cast<double>(random() % 200 + 1);
    values.insert(values.end(), {marks * 100 / maximum, marks / 2, marks * maximum / 100});
  }
  int differing = 0;
  for (const double x : values) {
    const double fast = decimalValue(x), text = decimalValueThroughText(x);
    const bool same = std::bit_cast<std::uint64_t>(fast) == std::bit_cast<std::uint64_t>(text) ||
                      (std::isnan(fast) && std::isnan(text));
    if (!same && ++differing <= 10) {
      ADD_FAILURE() << std::hexfloat << x << ": " << fast << " against " << text << " through text";
    }
  }
  EXPECT_EQ(differing, 0) << "of " << values.size();
}

}  // namespace
}  // namespace quorvex
