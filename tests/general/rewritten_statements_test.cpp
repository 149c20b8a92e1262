// The statements rewritten for speed give the rows their former forms gave, on varied fixtures of
// the embedded engine (tests/general/rewritten_statements.h).
#include <gtest/gtest.h>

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
  for (const char* code : {"001", "011", "017", "020", "023", "029", "036", "039", "040", "041", "043", "045"}) {
    for (unsigned seed : {1u, 2u, 3u}) rewritten::expectSameResultTable(*curr.db, seed, code, true);
  }
}

}  // namespace
}  // namespace quorvex::testing
