// Whatever plan SQLite picks, a statement on collated text keys gives the rows that comparing every
// pair under the collation gives: keys that differ in case and in the number of their trailing
// blanks, on tables with and without indexes and statistics, with each of SQLite's optimisations
// switched off in turn (which moves the planner to other plans) and with automatic indexes off.
// Connections are set up as every connection of the program, its tests and the loadable extension
// is: by registerSqlServerFunctions, or by loading the extension into a bare connection.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "db/sqlite/sqlserver_functions.h"
#include "db/text.h"
#include "tests/support/temp_dir.h"

namespace quorvex::testing {
namespace {

struct KeyRow {
  std::string k;
  std::string j;
};

// Keys as hand-typed and migrated data spell them: case changed, trailing blanks of several lengths,
// and enough other keys that the planner takes the tables for worth an index. One table's keys are
// padded far beyond the other's, as a char(n) column's are: a plan that tells texts apart by their
// length (SQLite 3.40's Bloom filter) then has no other row of the same length to hide behind.
std::vector<KeyRow> keyRows(int count, int shift, bool padded) {
  static const char* kSpellings[] = {"BSC", "bsc", "Bsc", "BA", "ba", "20BS0001", "20bs0001"};
  static const char* kLetters[] = {"B", "b", "A", "a"};
  std::vector<KeyRow> rows;
  for (int i = 0; i < count; ++i) {
    const int at = i + shift;
    KeyRow row{at % 3 == 0 ? std::string("K") + std::to_string(at % 50) : kSpellings[at % 7], kLetters[at % 4]};
    if (padded && at % 2 == 0) row.k += std::string(10 + at % 5, ' ');
    if (padded && at % 3 == 0) row.j += std::string(12 + at % 4, ' ');
    rows.push_back(row);
  }
  return rows;
}

bool same(const std::string& a, const std::string& b) { return compareCollated(a, b) == 0; }

struct PlanCase {
  const char* name;
  const char* sql;  // one row, one count
  std::function<long long(const std::vector<KeyRow>& a, const std::vector<KeyRow>& b)> expected;
};

long long pairs(const std::vector<KeyRow>& a, const std::vector<KeyRow>& b,
                const std::function<bool(const KeyRow&, const KeyRow&)>& match) {
  long long n = 0;
  for (const KeyRow& x : a)
    for (const KeyRow& y : b) n += match(x, y) ? 1 : 0;
  return n;
}

long long withAMatch(const std::vector<KeyRow>& a, const std::vector<KeyRow>& b,
                     const std::function<bool(const KeyRow&, const KeyRow&)>& match) {
  long long n = 0;
  for (const KeyRow& x : a) {
    bool found = false;
    for (const KeyRow& y : b) found = found || match(x, y);
    n += found ? 1 : 0;
  }
  return n;
}

long long distinctKeys(const std::vector<KeyRow>& a) {
  std::set<std::string> keys;
  for (const KeyRow& x : a) keys.insert(collationKey(x.k));
  return static_cast<long long>(keys.size());
}

const std::vector<PlanCase>& planCases() {
  static const auto bothKeys = [](const KeyRow& x, const KeyRow& y) { return same(x.k, y.k) && same(x.j, y.j); };
  static const auto firstKey = [](const KeyRow& x, const KeyRow& y) { return same(x.k, y.k); };
  static const std::vector<PlanCase> cases = {
      {"a join on two keys", "SELECT count(*) FROM a JOIN b ON a.k = b.k AND a.j = b.j",
       [](auto& a, auto& b) { return pairs(a, b, bothKeys); }},
      {"a join on one key", "SELECT count(*) FROM a JOIN b ON a.k = b.k",
       [](auto& a, auto& b) { return pairs(a, b, firstKey); }},
      {"a join on an indexed table's two keys", "SELECT count(*) FROM a JOIN c ON a.k = c.k AND a.j = c.j",
       [](auto& a, auto& b) { return pairs(a, b, bothKeys); }},
      {"an indexed table joined first", "SELECT count(*) FROM c JOIN a ON c.j = a.j AND c.k = a.k",
       [](auto& a, auto& b) { return pairs(a, b, bothKeys); }},
      {"a left join", "SELECT count(*) FROM a LEFT JOIN b ON a.k = b.k AND a.j = b.j",
       [](auto& a, auto& b) {
         return pairs(a, b, bothKeys) + static_cast<long long>(a.size()) - withAMatch(a, b, bothKeys);
       }},
      {"IN a subquery", "SELECT count(*) FROM a WHERE k IN (SELECT k FROM b)",
       [](auto& a, auto& b) { return withAMatch(a, b, firstKey); }},
      {"IN a subquery on an indexed table", "SELECT count(*) FROM c WHERE k IN (SELECT k FROM a)",
       [](auto& a, auto& b) { return withAMatch(b, a, firstKey); }},
      {"NOT IN a subquery", "SELECT count(*) FROM a WHERE k NOT IN (SELECT k FROM b)",
       [](auto& a, auto& b) { return static_cast<long long>(a.size()) - withAMatch(a, b, firstKey); }},
      {"EXISTS on two keys", "SELECT count(*) FROM a WHERE EXISTS (SELECT 1 FROM b WHERE b.k = a.k AND b.j = a.j)",
       [](auto& a, auto& b) { return withAMatch(a, b, bothKeys); }},
      {"IN a list, on an indexed table", "SELECT count(*) FROM c WHERE k IN ('bsc', 'BA ') AND j IN ('b', 'A')",
       [](auto&, auto& b) {
         long long n = 0;
         for (const KeyRow& y : b)
           n += (same(y.k, "bsc") || same(y.k, "BA ")) && (same(y.j, "b") || same(y.j, "A")) ? 1 : 0;
         return n;
       }},
      {"the second key of an index alone (skip-scan)", "SELECT count(*) FROM c WHERE k = '20BS0001'",
       [](auto&, auto& b) {
         long long n = 0;
         for (const KeyRow& y : b) n += same(y.k, "20BS0001") ? 1 : 0;
         return n;
       }},
      {"DISTINCT", "SELECT count(*) FROM (SELECT DISTINCT k FROM a)", [](auto& a, auto&) { return distinctKeys(a); }},
      {"GROUP BY", "SELECT count(*) FROM (SELECT k, count(*) FROM c GROUP BY k)",
       [](auto&, auto& b) { return distinctKeys(b); }},
      {"a grouped subquery joined", "SELECT count(*) FROM (SELECT k FROM a GROUP BY k) g JOIN c ON g.k = c.k",
       [](auto& a, auto& b) {
         std::vector<KeyRow> groups;
         for (const KeyRow& x : a) {
           bool known = false;
           for (const KeyRow& g : groups) known = known || same(g.k, x.k);
           if (!known) groups.push_back(x);
         }
         return pairs(groups, b, firstKey);
       }},
      {"a key passed on to a second join",
       "SELECT count(*) FROM a JOIN b ON a.k = b.k AND a.j = b.j JOIN c ON c.k = b.k AND c.j = a.j "
       "WHERE a.k = 'bsc'",
       [](auto& a, auto& b) {
         long long n = 0;
         for (const KeyRow& x : a)
           for (const KeyRow& y : b)
             for (const KeyRow& z : b)
               n += same(x.k, "bsc") && bothKeys(x, y) && same(z.k, y.k) && same(z.j, x.j) ? 1 : 0;
         return n;
       }},
  };
  return cases;
}

std::string columns() {
  const std::string text = std::string(" TEXT COLLATE ") + kServerCollation;
  return "(k" + text + ", j" + text + ")";
}

void insert(sqlite3* db, const char* table, const std::vector<KeyRow>& rows) {
  sqlite3_stmt* stmt = nullptr;
  ASSERT_EQ(SQLITE_OK,
            sqlite3_prepare_v2(db, ("INSERT INTO " + std::string(table) + " VALUES (?, ?)").c_str(), -1, &stmt, nullptr));
  for (const KeyRow& row : rows) {
    sqlite3_bind_text(stmt, 1, row.k.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 2, row.j.c_str(), -1, SQLITE_TRANSIENT);
    ASSERT_EQ(SQLITE_DONE, sqlite3_step(stmt));
    sqlite3_reset(stmt);
  }
  sqlite3_finalize(stmt);
}

// Tables a and b (a's rows again in c) unindexed, c indexed on k and on (j, k).
void layOut(sqlite3* db, const std::vector<KeyRow>& a, const std::vector<KeyRow>& c) {
  const std::string tables = "CREATE TABLE a " + columns() + "; CREATE TABLE b " + columns() +
                             "; CREATE TABLE c " + columns() +
                             "; CREATE INDEX c_k ON c (k); CREATE INDEX c_jk ON c (j, k);";
  ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, tables.c_str(), nullptr, nullptr, nullptr)) << sqlite3_errmsg(db);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  insert(db, "a", a);
  insert(db, "b", c);
  insert(db, "c", c);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

long long count(sqlite3* db, const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  long long n = -1;
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
    n = sqlite3_column_int64(stmt, 0);
  sqlite3_finalize(stmt);
  return n;
}

// One way of steering the planner: a setting made after registration, on top of what it set.
struct Steering {
  std::string name;
  std::function<void(sqlite3*)> apply;
};

std::vector<Steering> steerings() {
  std::vector<Steering> all = {
      {"as registered", [](sqlite3*) {}},
      {"with statistics", [](sqlite3* db) { sqlite3_exec(db, "ANALYZE", nullptr, nullptr, nullptr); }},
      {"without automatic indexes",
       [](sqlite3* db) { sqlite3_exec(db, "PRAGMA automatic_index = OFF", nullptr, nullptr, nullptr); }},
  };
  // SQLite's optimisations one by one (bits 0 to 23 of its mask), each with statistics and without;
  // the Bloom filter's bit stays as registration set it.
  constexpr unsigned kBloomFilter = 0x00080000;
  for (unsigned bit = 0; bit < 24; ++bit) {
    const unsigned mask = (1u << bit) | kBloomFilter;
    for (const bool analysed : {false, true})
      all.push_back({"optimisation " + std::to_string(1u << bit) + " off" + (analysed ? ", with statistics" : ""),
                     [mask, analysed](sqlite3* db) {
                       sqlite3_test_control(SQLITE_TESTCTRL_OPTIMIZATIONS, db, mask);
                       if (analysed) sqlite3_exec(db, "ANALYZE", nullptr, nullptr, nullptr);
                     }});
  }
  return all;
}

using Open = std::function<sqlite3*(const std::string& file)>;

void expectRowsOfTheCollationOnEveryPlan(const Open& open) {
  const std::vector<KeyRow> a = keyRows(200, 0, true), c = keyRows(300, 5, false);
  std::vector<long long> expected;
  for (const PlanCase& p : planCases()) expected.push_back(p.expected(a, c));
  TempDir dir;
  int n = 0;
  for (const Steering& steering : steerings()) {
    SCOPED_TRACE(steering.name);
    sqlite3* db = open(dir.file("PLANS" + std::to_string(n++) + ".sqlite"));
    ASSERT_NE(nullptr, db);
    layOut(db, a, c);
    steering.apply(db);
    for (size_t i = 0; i < planCases().size(); ++i)
      EXPECT_EQ(expected[i], count(db, planCases()[i].sql)) << planCases()[i].name << ": " << planCases()[i].sql;
    sqlite3_close(db);
  }
}

TEST(Plans, EveryPlanGivesTheRowsOfTheCollationOnTheProgramsConnections) {
  expectRowsOfTheCollationOnEveryPlan([](const std::string& file) -> sqlite3* {
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK || registerSqlServerFunctions(db) != SQLITE_OK) {
      sqlite3_close(db);
      return nullptr;
    }
    return db;
  });
}

TEST(Plans, EveryPlanGivesTheRowsOfTheCollationInTheShellWithTheExtension) {
  expectRowsOfTheCollationOnEveryPlan([](const std::string& file) -> sqlite3* {
    sqlite3* db = nullptr;
    char* error = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK || sqlite3_enable_load_extension(db, 1) != SQLITE_OK ||
        sqlite3_load_extension(db, SQLSERVER_FUNCTIONS, nullptr, &error) != SQLITE_OK) {
      sqlite3_free(error);
      sqlite3_close(db);
      return nullptr;
    }
    return db;
  });
}

}  // namespace
}  // namespace quorvex::testing
