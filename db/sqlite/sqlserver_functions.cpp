#include "db/sqlite/sqlserver_functions.h"

#ifdef PROMOTE_LOADABLE_EXTENSION
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT3
#else
#include <sqlite3.h>
#endif

#include <bit>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "db/text.h"

namespace quorvex {

double decimalValueThroughText(double x) {
  if (!std::isfinite(x) || x == 0) return x;
  char buf[40];
  const auto written = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::general, 15);
  double value = x;
  std::from_chars(buf, written.ptr, value);
  return value;
}

namespace {

// 10^0 to 10^22, each of them a double exactly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The 15 significant digits of `a` (positive, finite) as the whole number r of a * 10^k, 10^14 <=
// a * 10^k < 10^15, and their value r / 10^k: both r and 10^k are doubles exactly, so the division
// gives the double nearest the decimal, as reading its digits does. The product a * 10^k is rounded,
// but its error is exactly fma(a, 10^k, -product), so the exact product's distance from r is known;
// false where 10^k is no exact double or the exact product lies within a hair of a half, which the
// digits' text then decides.
bool scaledDecimal(double a, double* value) {
  // log10(2) times the binary exponent (from the double's bits; a subnormal's reads as the least)
  // is within one of the decimal exponent; the product's size corrects it.
  const int binaryExponent = static_cast<int>((std::bit_cast<std::uint64_t>(a) >> 52) & 0x7ff) - 1023;
  int k = 14 - static_cast<int>(std::floor(binaryExponent * 0.301029995663981));
  for (int tries = 0; tries < 3; ++tries) {
    if (k < 0 || k > 22) return false;
    const double scale = kExactPowersOfTen[k];
    const double product = a * scale;
    // The product rounds monotonically and both bounds are doubles: a product above 10^14 and below
    // 10^15 is one whose exact value is too.
    if (product <= 1e14) {
      ++k;
      continue;
    }
    if (product >= 1e15) {
      --k;
      continue;
    }
    const double error = std::fma(a, scale, -product);
    // The nearest whole number: below 2^52, adding 2^52 leaves no fraction to round.
    const double whole = (product + 0x1p52) - 0x1p52;
    const double fromWhole = (product - whole) + error;
    if (std::fabs(fromWhole) >= 0.5 - 1.0 / 1024) return false;
    *value = whole / scale;
    return true;
  }
  return false;
}

}  // namespace

double decimalValue(double x) {
  if (!std::isfinite(x) || x == 0) return x;
  // A statement calls this a few times for every row it computes, so the digits are found by
  // scaling, and printed and read back only where scaling cannot tell.
  double magnitude = 0;
  if (!scaledDecimal(std::fabs(x), &magnitude)) return decimalValueThroughText(x);
  return x < 0 ? -magnitude : magnitude;
}

namespace {

// Rounds at `places` decimals, halves away from zero, on the value as a decimal of 15 significant
// digits: the scaled value is snapped to 15 digits again so that no binary fraction decides a half.
double roundDecimal(double x, int places) {
  if (!std::isfinite(x)) return x;
  if (places > 15) places = 15;
  if (places < -15) return 0.0;
  const double scale = std::pow(10.0, places);
  const double scaled = decimalValue(std::fabs(decimalValue(x)) * scale);
  const double magnitude = decimalValue(std::floor(scaled + 0.5) / scale);
  if (magnitude == 0) return 0.0;
  return x < 0 ? -magnitude : magnitude;
}

long long roundWhole(long long x, int places) {
  if (places >= 0) return x;
  long long unit = 1;
  for (int i = 0; i < -places && unit < 1000000000000000000LL; ++i) unit *= 10;
  long long magnitude = x < 0 ? -x : x;
  long long rounded = (magnitude + unit / 2) / unit * unit;
  return x < 0 ? -rounded : rounded;
}

// The numeric value of an argument as SQL Server would convert it: a text that reads as a number
// becomes that number.
int numericType(sqlite3_value* v) { return sqlite3_value_numeric_type(v); }

// A decimal result, or SQL Server's overflow error where it is infinite or not a number: every
// computed mark passes through a division or a rounding, so none of them can store such a value.
void resultFinite(sqlite3_context* ctx, double value) {
  if (!std::isfinite(value)) {
    sqlite3_result_error(ctx, kFloatOverflowText, -1);
    return;
  }
  sqlite3_result_double(ctx, value);
}

void sqlsrvDiv(sqlite3_context* ctx, int, sqlite3_value** argv) {
  int ta = numericType(argv[0]);
  int tb = numericType(argv[1]);
  if (ta == SQLITE_NULL || tb == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  if (ta == SQLITE_INTEGER && tb == SQLITE_INTEGER) {
    long long a = sqlite3_value_int64(argv[0]);
    long long b = sqlite3_value_int64(argv[1]);
    if (b == 0) {
      sqlite3_result_error(ctx, kDivideByZeroText, -1);
      return;
    }
    if (a == INT64_MIN && b == -1) {
      sqlite3_result_error(ctx, "Arithmetic overflow error converting expression to data type int.", -1);
      return;
    }
    sqlite3_result_int64(ctx, a / b);  // C++ truncates toward zero, as SQL Server does
    return;
  }
  double a = sqlite3_value_double(argv[0]);
  double b = sqlite3_value_double(argv[1]);
  if (b == 0) {
    sqlite3_result_error(ctx, kDivideByZeroText, -1);
    return;
  }
  resultFinite(ctx, a / b);
}

void sqlsrvRound(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  int t = numericType(argv[0]);
  if (t == SQLITE_NULL || (argc > 1 && sqlite3_value_type(argv[1]) == SQLITE_NULL)) {
    sqlite3_result_null(ctx);
    return;
  }
  int places = argc > 1 ? sqlite3_value_int(argv[1]) : 0;
  if (t == SQLITE_INTEGER) {
    sqlite3_result_int64(ctx, roundWhole(sqlite3_value_int64(argv[0]), places));
  } else {
    resultFinite(ctx, roundDecimal(sqlite3_value_double(argv[0]), places));
  }
}

void sqlsrvCeiling(sqlite3_context* ctx, int, sqlite3_value** argv) {
  int t = numericType(argv[0]);
  if (t == SQLITE_NULL) {
    sqlite3_result_null(ctx);
  } else if (t == SQLITE_INTEGER) {
    sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
  } else {
    double c = std::ceil(decimalValue(sqlite3_value_double(argv[0])));
    resultFinite(ctx, c == 0 ? 0.0 : c);  // no negative zero
  }
}

// like(pattern, text [, escape]), as SQLite calls it for text LIKE pattern [ESCAPE escape]: a match of
// the text itself or of the text with any of its trailing blanks left out.
void sqlsrvLike(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  const auto* pattern = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
  unsigned int escape = 0;
  if (argc == 3) {
    const auto* e = sqlite3_value_text(argv[2]);
    if (e == nullptr) {
      sqlite3_result_null(ctx);
      return;
    }
    if (sqlite3_value_bytes(argv[2]) != 1) {
      sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
      return;
    }
    escape = e[0];
  }
  if (pattern == nullptr || text == nullptr) {
    sqlite3_result_null(ctx);
    return;
  }
  std::string candidate(text, static_cast<size_t>(sqlite3_value_bytes(argv[1])));
  for (;;) {
    if (sqlite3_strlike(pattern, candidate.c_str(), escape) == 0) {
      sqlite3_result_int(ctx, 1);
      return;
    }
    if (candidate.empty() || candidate.back() != ' ') break;
    candidate.pop_back();
  }
  sqlite3_result_int(ctx, 0);
}

int serverCollation(void*, int sizeA, const void* a, int sizeB, const void* b) {
  return compareCollated(std::string_view(static_cast<const char*>(a), static_cast<size_t>(sizeA)),
                         std::string_view(static_cast<const char*>(b), static_cast<size_t>(sizeB)));
}

// sqlsrv_single: what a scalar subquery gives on the server, its one value (null over no rows), and
// on a second row the server's error rather than SQLite's silent choice of one row.
struct SingleValue {
  long long rows;
  sqlite3_value* value;
};

void sqlsrvSingleStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
  auto* single = static_cast<SingleValue*>(sqlite3_aggregate_context(ctx, sizeof(SingleValue)));
  if (single == nullptr) {
    sqlite3_result_error_nomem(ctx);
    return;
  }
  if (++single->rows > 1) {
    sqlite3_result_error(ctx, kSubqueryRowsText, -1);
    return;
  }
  single->value = sqlite3_value_dup(argv[0]);
}

void sqlsrvSingleFinal(sqlite3_context* ctx) {
  auto* single = static_cast<SingleValue*>(sqlite3_aggregate_context(ctx, 0));
  if (single == nullptr || single->value == nullptr) {
    sqlite3_result_null(ctx);
    return;
  }
  sqlite3_result_value(ctx, single->value);
  sqlite3_value_free(single->value);
}

// SQLite 3.40's Bloom filter (SQLITE_BloomFilter, bit 0x80000 of its optimisation mask) hashes a text
// by its length in bytes. It is put before every automatic index and before the indexed tables that
// have statistics, and a row whose key hashes elsewhere is never looked up: 'BSC' and 'BSC  ', equal
// under the collation, lose their match. Every other optimisation compares through the collation
// (tests/engine/plan_test.cpp tries each one), so only this one is switched off; automatic indexes
// stay. Later SQLite versions hash every text alike and lose nothing with it off.
constexpr unsigned kLengthHashingOptimisations = 0x00080000;

int createFunctionsAndCollation(sqlite3* db) {
  const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
  int rc = sqlite3_create_function(db, "sqlsrv_div", 2, flags, nullptr, sqlsrvDiv, nullptr, nullptr);
  if (rc == SQLITE_OK)
    rc = sqlite3_create_function(db, "round", 1, flags, nullptr, sqlsrvRound, nullptr, nullptr);
  if (rc == SQLITE_OK)
    rc = sqlite3_create_function(db, "round", 2, flags, nullptr, sqlsrvRound, nullptr, nullptr);
  if (rc == SQLITE_OK)
    rc = sqlite3_create_function(db, "ceiling", 1, flags, nullptr, sqlsrvCeiling, nullptr, nullptr);
  if (rc == SQLITE_OK)
    rc = sqlite3_create_function(db, "like", 2, flags, nullptr, sqlsrvLike, nullptr, nullptr);
  if (rc == SQLITE_OK)
    rc = sqlite3_create_function(db, "like", 3, flags, nullptr, sqlsrvLike, nullptr, nullptr);
  if (rc == SQLITE_OK)
    rc = sqlite3_create_collation(db, kServerCollation, SQLITE_UTF8, nullptr, serverCollation);
  if (rc == SQLITE_OK)
    rc = sqlite3_create_function(db, "sqlsrv_single", 1, SQLITE_UTF8, nullptr, nullptr, sqlsrvSingleStep,
                                 sqlsrvSingleFinal);
  if (rc == SQLITE_OK) sqlite3_test_control(SQLITE_TESTCTRL_OPTIMIZATIONS, db, kLengthHashingOptimisations);
  return rc;
}

// The switch is a testing interface that a library built without it ignores, so whether it took is
// seen on a connection of its own: a one-row join of two texts that differ in trailing blanks, which
// SQLite plans with an automatic index (it takes a table without statistics for a large one).
bool probePlansKeepTextsOfEveryLength() {
  sqlite3* db = nullptr;
  bool kept = false;
  if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
      createFunctionsAndCollation(db) == SQLITE_OK) {
    const std::string text = std::string(" TEXT COLLATE ") + kServerCollation;
    const std::string probe = "CREATE TABLE a (k" + text + ", j" + text + "); CREATE TABLE b (k" + text + ", j" +
                              text + "); INSERT INTO a VALUES ('x', '1'); INSERT INTO b VALUES ('X  ', '1 ');";
    sqlite3_stmt* join = nullptr;
    if (sqlite3_exec(db, probe.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT count(*) FROM a JOIN b ON a.k = b.k AND a.j = b.j", -1, &join,
                           nullptr) == SQLITE_OK &&
        sqlite3_step(join) == SQLITE_ROW)
      kept = sqlite3_column_int(join, 0) == 1;
    sqlite3_finalize(join);
  }
  sqlite3_close(db);
  return kept;
}

}  // namespace

bool plansKeepTextsOfEveryLength() {
  static const bool kept = probePlansKeepTextsOfEveryLength();
  return kept;
}

int registerSqlServerFunctions(sqlite3* db) {
  const int rc = createFunctionsAndCollation(db);
  if (rc != SQLITE_OK) return rc;
  return plansKeepTextsOfEveryLength() ? SQLITE_OK : SQLITE_ERROR;
}

}  // namespace quorvex

#ifdef PROMOTE_LOADABLE_EXTENSION
extern "C" int promoteRegisterSqlServerFunctions(sqlite3* db, char** errorMessage) {
  const int rc = quorvex::registerSqlServerFunctions(db);
  if (rc != SQLITE_OK && !quorvex::plansKeepTextsOfEveryLength())
    *errorMessage = sqlite3_mprintf("%s", quorvex::kLengthBlindPlansText);
  return rc;
}
#endif
