// Code 018's rewritten statements against their former forms on a T-SQL server (tests/code018/
// rewritten_statements.h), in a database of their own. The server is named by PROMOTE_TEST_SERVER
// (tests/support/test_server.h).
#include <gtest/gtest.h>

#include "tests/code018/rewritten_statements.h"
#include "tests/support/test_server.h"

namespace quorvex::testing {
namespace {

class Code018RewrittenStatementsOnServer : public ServerTest {};

TEST_F(Code018RewrittenStatementsOnServer, EachGivesTheRowsOfItsFormerForm) {
  Status s = ensureDatabase(*db, "CODE018_REWRITES");
  if (s.ok()) s = db->setDefaultDatabase("CODE018_REWRITES");
  ASSERT_TRUE(s.ok()) << s.report();
  for (const code018rewritten::Comparison& c : code018rewritten::kComparisons) {
    SCOPED_TRACE(c.statement);
    for (unsigned seed : {1u, 2u, 3u}) c.expectSame(*db, seed);
  }
}

}  // namespace
}  // namespace quorvex::testing
