// Code 018's statements rewritten for speed give the rows their former forms gave, on varied fixtures
// of the embedded engine (tests/code018/rewritten_statements.h).
#include <gtest/gtest.h>

#include "sample/schema.h"
#include "tests/code018/rewritten_statements.h"
#include "tests/support/temp_dir.h"

namespace quorvex::testing {
namespace {

TEST(Code018RewrittenStatements, EachGivesTheRowsOfItsFormerForm) {
  TempDir dir;
  std::unique_ptr<Connection> db;
  Status s = sample::createExamDatabase(dir.str(), "EXAM");
  if (s.ok()) s = openEmbedded(dir.str(), &db);
  if (s.ok()) s = db->setDefaultDatabase("EXAM");
  ASSERT_TRUE(s.ok()) << s.report();
  for (const code018rewritten::Comparison& c : code018rewritten::kComparisons) {
    SCOPED_TRACE(c.statement);
    for (unsigned seed = 1; seed <= 8; ++seed) c.expectSame(*db, seed);
  }
}

}  // namespace
}  // namespace quorvex::testing
