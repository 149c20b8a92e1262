// The collation cases on a T-SQL server through the program's ODBC engine: the server gives the rows
// the embedded engine gives. The server is named by PROMOTE_TEST_SERVER and PROMOTE_TEST_PASSWORD
// (FreeTDS takes the port from TDSPORT); without them every test is skipped, and with
// PROMOTE_REQUIRE_SQLSERVER=1 a server that cannot be reached fails them.
#include <gtest/gtest.h>

#include <iconv.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/text.h"
#include "tests/engine/collation_cases.h"
#include "tests/support/test_server.h"

namespace quorvex::testing {
namespace {

constexpr const char* kDatabase = "collation_cases";

class CollationServerTest : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Status s = ensureDatabase(*db, kDatabase);
    if (s.ok()) s = db->setDefaultDatabase(kDatabase);
    ASSERT_TRUE(s.ok()) << s.report();
  }
};

TEST_F(CollationServerTest, EachOperationGivesTheRowsOfTheEmbeddedEngine) {
  Status s = layOutCollationTables(*db);
  ASSERT_TRUE(s.ok()) << s.report();
  EXPECT_EQ("", collationMismatches(*db, true));
}

TEST_F(CollationServerTest, AUniqueKeyTakesTextsDifferingOnlyInCaseOrTrailingBlanksForOne) {
  Status s = layOutUniqueKeyTable(*db);
  ASSERT_TRUE(s.ok()) << s.report();
  EXPECT_FALSE(db->execute(duplicateKeyInsert(db->sql())).ok());
  EXPECT_EQ("1", queried(*db, db->sql().statement("SELECT count(*) FROM regkeys")));
}

// The server's own order of register-number-like texts is the order compareCollated gives.
TEST_F(CollationServerTest, TheServerSortsAsCompareCollated) {
  const std::vector<std::string> texts = {"b0002", "A0001 ", "a0003", "B0001", "10000", "0999 ", "c",
                                          "C1",    "ab",     "a b",   "a",     "Z9",    "z10",   " a"};
  Sql q = db->sql();
  Status s = db->execute(q.dropIfExists("sorted"));
  if (s.ok()) {
    s = db->execute(q.statement("CREATE TABLE " + q.table("sorted") + " (ftext " +
                                q.dialect().columnType(ColumnType::Varchar10) + ", fplace INTEGER)"));
  }
  for (size_t i = 0; s.ok() && i < texts.size(); ++i) {
    s = db->execute(q.statement("INSERT INTO " + q.table("sorted") + " (ftext, fplace) VALUES (?, ?)",
                                {texts[i], static_cast<long long>(i)}));
  }
  ASSERT_TRUE(s.ok()) << s.report();
  Rows rows;
  s = db->query(q.statement("SELECT ftext FROM " + q.table("sorted") + " ORDER BY ftext, fplace"), &rows);
  ASSERT_TRUE(s.ok()) << s.report();
  std::vector<std::string> expected = texts;
  std::stable_sort(expected.begin(), expected.end(),
                   [](const std::string& a, const std::string& b) { return compareCollated(a, b) < 0; });
  std::vector<std::string> served;
  for (const auto& row : rows.rows()) served.push_back(toText(row[0]));
  EXPECT_EQ(expected, served);
}

// The character of a Windows-1252 code, as the C library's converter reads it (0 where the code
// page leaves the code undefined).
char32_t windows1252Character(int code) {
  iconv_t converter = iconv_open("UTF-32LE", "WINDOWS-1252");
  char byte = static_cast<char>(code);
  unsigned char out[4] = {};
  char* in = &byte;
  char* to = reinterpret_cast<char*>(out);
  size_t inLeft = 1, outLeft = sizeof out;
  const bool converted = iconv(converter, &in, &inLeft, &to, &outLeft) != static_cast<size_t>(-1);
  iconv_close(converter);
  return converted ? out[0] | (out[1] << 8) | (out[2] << 16) : 0;
}

// Windows-1252's printable characters, each made by the server from its code point (NCHAR, so that
// no driver converts it) and kept in a varchar column: the pairs the server takes for equal are the
// pairs compareCollated takes for equal, as ANSI bytes (and so in UTF-8, tests/engine/text_test.cpp).
// DEL, the soft hyphen and the codes the page leaves undefined are left out: the test server
// ignores them in a comparison, as no code page letter is.
TEST_F(CollationServerTest, TheServerTakesTheCodePagesCharactersForEqualAsCompareCollated) {
  std::vector<int> codes;
  for (int code = 0x21; code <= 0xff; ++code)
    if (code != 0x7f && code != 0xad && windows1252Character(code) != 0) codes.push_back(code);
  Sql q = db->sql();
  Status s = db->execute(q.dropIfExists("codepage"));
  if (s.ok()) {
    s = db->execute(q.statement("CREATE TABLE " + q.table("codepage") + " (fcode INTEGER, fchar " +
                                q.dialect().columnType(ColumnType::Varchar10) + ")"));
  }
  for (size_t i = 0; s.ok() && i < codes.size(); ++i)
    s = db->execute(q.statement("INSERT INTO " + q.table("codepage") + " (fcode, fchar) VALUES (?, NCHAR(?))",
                                {static_cast<long long>(codes[i]),
                                 static_cast<long long>(windows1252Character(codes[i]))}));
  ASSERT_TRUE(s.ok()) << s.report();
  Rows rows;
  s = db->query(q.statement("SELECT a.fcode, b.fcode FROM " + q.table("codepage") + " a JOIN " +
                            q.table("codepage") + " b ON a.fchar = b.fchar AND a.fcode < b.fcode"),
                &rows);
  ASSERT_TRUE(s.ok()) << s.report();
  std::set<std::pair<int, int>> onServer, embedded;
  for (const auto& row : rows.rows())
    onServer.emplace(static_cast<int>(std::get<long long>(row[0])), static_cast<int>(std::get<long long>(row[1])));
  for (int a : codes)
    for (int b : codes) {
      if (b <= a) continue;
      const std::string ansiA(1, static_cast<char>(a)), ansiB(1, static_cast<char>(b));
      if (compareCollated(ansiA, ansiB) == 0) embedded.emplace(a, b);
      EXPECT_EQ(compareCollated(ansiA, ansiB) == 0, collationKey(ansiA) == collationKey(ansiB)) << a << " " << b;
    }
  const auto listed = [](const std::set<std::pair<int, int>>& pairs, const std::set<std::pair<int, int>>& others) {
    std::string text;
    for (const auto& [a, b] : pairs)
      if (others.count({a, b}) == 0) text += " " + std::to_string(a) + "=" + std::to_string(b);
    return text;
  };
  EXPECT_EQ("", listed(onServer, embedded)) << "equal on the server only";
  EXPECT_EQ("", listed(embedded, onServer)) << "equal on the embedded engine only";
  EXPECT_GE(onServer.size(), 26u + 30u + 4u);  // a-z, à-þ but ÷, š œ ž ÿ at least
}

}  // namespace
}  // namespace quorvex::testing
