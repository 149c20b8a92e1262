// The statements rewritten for speed give the rows their former forms gave, on varied fixtures of
// the embedded engine (tests/general/rewritten_statements.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "db/statement_runner.h"
#include "procedures/general/steps.h"

#include "sample/schema.h"
#include "tests/general/rewritten_statements.h"
#include "tests/support/temp_dir.h"

namespace quorvex::testing {
namespace {

constexpr unsigned kSeeds[] = {1, 2, 3, 4, 5, 6, 7, 8};

struct EmbeddedCurrent {
  EmbeddedCurrent() {
    Status s = sample::createExamDatabase(dir.str(), "CURR");
    if (s.ok()) s = openEmbedded(dir.str(), &db);
    if (s.ok()) s = db->setDefaultDatabase("CURR");
    EXPECT_TRUE(s.ok()) << s.report();
  }
  TempDir dir;
  std::unique_ptr<Connection> db;
};

TEST(RewrittenStatements, IaTableByMembershipInTheRetainedComponents) {
  EmbeddedCurrent curr;
  ASSERT_TRUE(curr.db);
  for (unsigned seed : kSeeds) rewritten::expectSameIaTable(*curr.db, seed);
}

TEST(RewrittenStatements, ComputedRowsMarkedAgainThroughAJoin) {
  EmbeddedCurrent curr;
  ASSERT_TRUE(curr.db);
  for (unsigned seed : kSeeds) rewritten::expectSameComputedRowsReplaced(*curr.db, seed);
}

// Every grouping list the codes use, and the set of each formula.
TEST(RewrittenStatements, ResultTableOrderedByItsWholeGroupingList) {
  EmbeddedCurrent curr;
  ASSERT_TRUE(curr.db);
  for (const char* code :
       {"001", "011", "017", "020", "023", "029", "036", "039", "040", "041", "043", "045"}) {
    for (unsigned seed : {1u, 2u, 3u}) rewritten::expectSameResultTable(*curr.db, seed, code, true);
  }
}

// Each group that totals previous rows: the marks with each of their row filters, the papers scaled
// to 50, the totals per subject and the credits.
TEST(RewrittenStatements, PreviousMarksRowsFromResultsThroughAListOfPapers) {
  EmbeddedCurrent curr;
  ASSERT_TRUE(curr.db);
  for (const char* code : {"041", "023", "011", "040", "043", "045"}) {
    for (unsigned seed : kSeeds) rewritten::expectSamePreviousMarksRows(*curr.db, seed, code);
  }
}

// As SQL Server receives it, for every code: grouped and ordered by one list, which names no column
// twice (SQL Server refuses an ORDER BY that does, error 169; the test server does not).
TEST(RewrittenStatements, ResultTableOrderNamesEachColumnOnce) {
  for (const char* code :
       {"001", "008", "011", "012", "014", "017", "020", "023", "026", "027", "029", "032", "033",
        "034", "035", "036", "037", "039", "040", "041", "042", "043", "044", "045", "046"}) {
    SCOPED_TRACE(code);
    std::FILE* out = std::tmpfile();
    std::unique_ptr<Connection> recorder = makeRecorder(out, "CURR");
    rewritten::Capturing capturing(*recorder);
    rewritten::ComparedRun compared(capturing, code, "CURR");
    ASSERT_TRUE(general::buildResultTable(compared.run).ok());
    std::fclose(out);
    ASSERT_EQ(1u, capturing.sent.size());
    const std::string& sql = capturing.sent[0].sql;
    const size_t groupBy = sql.rfind(" GROUP BY ");
    const size_t orderBy = sql.rfind(" ORDER BY ");
    ASSERT_NE(std::string::npos, groupBy);
    ASSERT_NE(std::string::npos, orderBy);
    const std::string order = sql.substr(orderBy + 10);
    EXPECT_EQ(order, sql.substr(groupBy + 10, orderBy - groupBy - 10));
    std::vector<std::string> terms;
    for (size_t at = 0; at != std::string::npos;) {
      const size_t comma = order.find(", ", at);
      terms.push_back(order.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
      at = comma == std::string::npos ? comma : comma + 2;
    }
    std::vector<std::string> sorted = terms;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted.end(), std::adjacent_find(sorted.begin(), sorted.end())) << order;
    // Register number and paper first; degree and examination, one value throughout, last.
    EXPECT_EQ((std::vector<std::string>{"M1.FREGNO", "S2.FSUBCODE + S2.FSSUBCODE"}),
              std::vector<std::string>(terms.begin(), terms.begin() + 2));
    EXPECT_EQ((std::vector<std::string>{"M1.FDEGREE", "M1.FEXAMNO"}),
              std::vector<std::string>(terms.end() - 2, terms.end()));
  }
}

}  // namespace
}  // namespace quorvex::testing
