// The embedded engine's arithmetic beside the T-SQL server's, case by case: each case is one
// expression over a row of int and decimal(12,2) operands, evaluated by both engines and by SQL
// Server's documented rules (documented_decimal.h). The embedded engine must give SQL Server's
// documented value at the scale SQL Server holds it; the test server must give the embedded engine's
// value, except where its decimal scale (a listed difference of the test server) is shorter than SQL
// Server's, and then it must agree with SQL Server at its own six places.
#include <gtest/gtest.h>

#include <functional>
#include <iostream>

#include "tests/sqlserver/documented_decimal.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"

namespace quorvex::testing {
namespace {

constexpr const char* kCalcDb = "CALC";

// One row of operands: two whole numbers and three decimal(12,2) values (as text).
struct Operands {
  long long aw, bw;
  const char* ad;
  const char* bd;
  const char* cd;
};

const Operands kOperands[] = {
    {2, 3, "67.35", "2.00", "0.10"},     {200, 3, "77.40", "3.00", "0.20"},
    {7, 2, "34.20", "0.30", "0.30"},     {-7, 2, "45.00", "7.00", "0.40"},
    {450, 600, "-2.50", "2.00", "0.70"}, {41, 120, "-67.35", "2.00", "0.10"},
    {1, 8, "0.50", "1.00", "0.50"},      {3, 8, "1.50", "4.00", "-0.10"},
    {5, 8, "2.50", "8.00", "0.90"},      {-5, 8, "12.25", "0.50", "0.10"},
    {99, 7, "0.10", "0.30", "0.20"},     {100, 6, "99.99", "3.00", "0.60"},
    {33, 100, "33.33", "0.03", "0.70"},  {1, 0, "10.05", "0.00", "0.10"},
    {0, 3, "0.00", "3.00", "0.00"},      {-1, 3, "-0.50", "6.00", "-0.50"},
    {13, 40, "70.00", "40.00", "0.10"},  {27, 40, "67.50", "75.00", "0.20"},
    {17, 30, "52.50", "30.00", "0.30"},  {81, 150, "-1.50", "150.00", "-0.20"},
    {250, 80, "0.05", "0.02", "0.05"},   {599, 600, "99.50", "600.00", "0.40"},
    {1, 3, "0.01", "0.07", "0.30"},      {-450, 7, "-12.35", "-0.70", "-0.70"},
};

// An expression rendered in each engine's dialect, with its value by SQL Server's documented rules.
struct Term {
  std::function<std::string(const Sql&)> sql;
  std::function<DocumentedValue(const Operands&)> documented;
};

Term column(const char* name) {
  const std::string n = name;
  return {[n](const Sql&) { return n; },
          [n](const Operands& o) {
            if (n == "aw") return DocumentedValue::Int(o.aw);
            if (n == "bw") return DocumentedValue::Int(o.bw);
            return DocumentedValue::Decimal(n == "ad" ? o.ad : n == "bd" ? o.bd : o.cd, 12, 2);
          }};
}
Term whole(long long n) {
  return {[n](const Sql&) { return std::to_string(n); },
          [n](const Operands&) { return DocumentedValue::Int(n); }};
}
// A decimal literal such as 100.0, typed as SQL Server types it: decimal(digits, decimals).
Term literal(const std::string& text) {
  const int scale = static_cast<int>(text.size() - text.find('.') - 1);
  const int precision = static_cast<int>(text.size()) - 1;
  return {[text](const Sql&) { return text; },
          [=](const Operands&) { return DocumentedValue::Decimal(text, precision, scale); }};
}
Term times(Term a, Term b) {
  return {[=](const Sql& q) { return "(" + a.sql(q) + " * " + b.sql(q) + ")"; },
          [=](const Operands& o) { return multiply(a.documented(o), b.documented(o)); }};
}
Term plus(Term a, Term b) {
  return {[=](const Sql& q) { return "(" + a.sql(q) + " + " + b.sql(q) + ")"; },
          [=](const Operands& o) { return add(a.documented(o), b.documented(o)); }};
}
Term over(Term a, Term b) {
  return {[=](const Sql& q) { return "(" + q.divide(a.sql(q), b.sql(q)) + ")"; },
          [=](const Operands& o) { return divide(a.documented(o), b.documented(o)); }};
}
Term roundTo(Term x, int places) {
  return {[=](const Sql& q) { return "ROUND(" + x.sql(q) + ", " + std::to_string(places) + ")"; },
          [=](const Operands& o) { return round(x.documented(o), places); }};
}
Term ceilingOf(Term x) {
  return {[=](const Sql& q) { return "CEILING(" + x.sql(q) + ")"; },
          [=](const Operands& o) { return ceiling(x.documented(o)); }};
}

struct Form {
  const char* name;
  Term term;
};

std::vector<Form> forms() {
  const Term aw = column("aw"), bw = column("bw"), ad = column("ad"), bd = column("bd"), cd = column("cd");
  return {
      {"whole / whole", over(aw, bw)},
      {"whole * 100 / whole", over(times(aw, whole(100)), bw)},
      {"decimal / whole", over(ad, bw)},
      {"decimal / decimal", over(ad, bd)},
      {"decimal * 100 / whole", over(times(ad, whole(100)), bw)},
      {"ROUND(decimal / whole, 0)", roundTo(over(ad, bw), 0)},
      {"ROUND(decimal / whole, 2)", roundTo(over(ad, bw), 2)},
      {"ROUND(decimal / decimal, 2)", roundTo(over(ad, bd), 2)},
      {"ROUND(decimal, 0)", roundTo(ad, 0)},
      {"ROUND(decimal / 2, 2)", roundTo(over(ad, whole(2)), 2)},
      {"ROUND(decimal / 2, 0)", roundTo(over(ad, whole(2)), 0)},
      {"ROUND(decimal * 75 / 100, 0)", roundTo(over(times(ad, whole(75)), whole(100)), 0)},
      {"ROUND(whole * 100.0 / whole, 0)", roundTo(over(times(aw, literal("100.0")), bw), 0)},
      {"CEILING(decimal / whole)", ceilingOf(over(ad, bw))},
      {"CEILING of a sum of tenths times 100", ceilingOf(times(plus(plus(cd, cd), cd), whole(100)))},
      {"CEILING(decimal + decimal + decimal)", ceilingOf(plus(plus(ad, bd), cd))},
      {"a paper's share of a percentage, halved, at 2 places",
       roundTo(over(over(times(over(times(ad, whole(100)), bw), bw), whole(100)), whole(2)), 2)},
      {"CEILING((decimal + ROUND(decimal / 2, 2)) * whole / 100)",
       ceilingOf(over(times(plus(ad, roundTo(over(bd, whole(2)), 2)), bw), whole(100)))},
  };
}

// What an engine gave: "66 whole", "33.675 decimal", "error 8134".
struct Result {
  Status status;
  Value value;
  std::string text() const {
    if (!status.ok()) return "error " + std::to_string(status.number());
    if (isNull(value)) return "null";
    return toText(value) + (std::holds_alternative<long long>(value) ? " whole" : " decimal");
  }
  // The value at `scale` decimals, as SQL Server would hold it.
  std::string textAtScale(int scale) const {
    if (!status.ok() || !std::holds_alternative<double>(value)) return text();
    return atScale(std::get<double>(value), scale) + " decimal";
  }
};

class EngineFunctionsTest : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    twinDatabase(kCalcDb,
                 {"IF OBJECT_ID('operands') IS NOT NULL DROP TABLE operands",
                  "CREATE TABLE operands (id int, aw int, bw int, ad decimal(12,2), bd decimal(12,2), "
                  "cd decimal(12,2))"},
                 "CREATE TABLE operands (id INTEGER, aw INTEGER, bw INTEGER, ad REAL, bd REAL, cd REAL)");
    if (HasFatalFailure()) return;
    long long id = 0;
    for (const Operands& o : kOperands) {
      for (Connection* engine : {db.get(), embedded.get()}) {
        Sql q = engine->sql();
        Status s = engine->execute(q.statement(
            "INSERT INTO " + q.table("operands") + " (id, aw, bw, ad, bd, cd) VALUES (?, ?, ?, ?, ?, ?)",
            {id, o.aw, o.bw, std::stod(o.ad), std::stod(o.bd), std::stod(o.cd)}));
        ASSERT_TRUE(s.ok()) << s.report();
      }
      ++id;
    }
  }

  static Result evaluate(Connection& engine, const Term& term, long long id) {
    Sql q = engine.sql();
    Rows rows;
    Result r;
    r.status = engine.query(
        q.statement("SELECT " + term.sql(q) + " AS v FROM " + q.table("operands") + " WHERE id = ?", {id}),
        &rows);
    if (r.status.ok() && !rows.empty()) r.value = rows.field(0, "v");
    return r;
  }
};

TEST_F(EngineFunctionsTest, EveryCaseAgreesWithTheServerAndWithSqlServersDocumentedValue) {
  int cases = 0, scaleNotes = 0;
  for (const Form& form : forms()) {
    for (long long id = 0; id < static_cast<long long>(std::size(kOperands)); ++id) {
      const Operands& o = kOperands[id];
      const std::string name = std::string(form.name) + " with aw=" + std::to_string(o.aw) +
                               " bw=" + std::to_string(o.bw) + " ad=" + o.ad + " bd=" + o.bd + " cd=" + o.cd;
      const DocumentedValue documented = form.term.documented(o);
      const Result mine = evaluate(*embedded, form.term, id);
      const Result theirs = evaluate(*db, form.term, id);
      ++cases;
      EXPECT_EQ(mine.textAtScale(documented.scale), documented.text()) << name;
      if (theirs.text() == mine.text()) continue;
      // Only the test server's shorter decimal scale may part the two engines, and only beyond
      // six places; SQL Server's documented value is the one that counts.
      ++scaleNotes;
      std::cout << name << ": embedded " << mine.text() << ", test server " << theirs.text()
                << ", SQL Server (documented) " << documented.text() << "\n";
      EXPECT_TRUE(!documented.whole && documented.scale > 6) << name;
      EXPECT_EQ(theirs.textAtScale(6), mine.textAtScale(6)) << name;
    }
  }
  std::cout << cases << " cases, " << scaleNotes << " parted by the test server's decimal scale\n";
}

}  // namespace
}  // namespace quorvex::testing
