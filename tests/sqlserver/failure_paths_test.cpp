// The procedures' failure paths on the server: a work table left over from an earlier run is dropped
// and the statement repeated; a missing table is reported with the server's description and number.
// (The test server names tables in lower case in its messages, so the upper-case work table
// TMPTABABS is proven on the embedded engine, by the general procedure's own tests.)
#include <gtest/gtest.h>

#include "db/tables.h"
#include "procedures/dispatch.h"
#include "procedures/frame.h"
#include "tests/support/test_operator.h"
#include "tests/support/test_server.h"

namespace quorvex::testing {
namespace {

class FailurePathsTest : public ServerTest {};

TEST_F(FailurePathsTest, ALeftoverWorkTableIsDroppedAndTheStatementRepeated) {
  twinDatabase("LEFTOVER", {}, "");
  for (const char* table : {"tmppromot2", "tmppromot"}) {
    SCOPED_TRACE(table);
    for (const char* t : {"tmppromot2", "tmppromot"}) {
      ASSERT_TRUE(
          executeOnServer(*db, std::string("IF OBJECT_ID('") + t + "') IS NOT NULL DROP TABLE " + t).ok());
      ASSERT_TRUE(executeOnServer(*db, std::string("CREATE TABLE ") + t + " (old int)").ok());
    }
    TestOperator op;
    PromoteControls controls;
    PromoteState state;
    const UniversityRules rules = universityRules("011");
    ProcedureContext context{*db, op, "011", rules, controls, state};
    state.percentTable = std::string(tables::kPercentTable);
    state.resultTable = std::string(tables::kResultTable);
    StatementRunner runner = frame::workTableRunner(context);
    Sql q = runner.sql();
    long long made = 0;
    Status s = runner.execute(q.selectInto(table, "7 AS fresh", ""), &made);
    ASSERT_TRUE(s.ok()) << s.report();
    EXPECT_EQ(made, 1);
    Rows rows;
    ASSERT_TRUE(db->query(q.statement(std::string("SELECT fresh FROM ") + table), &rows).ok());
    EXPECT_EQ(rows.text(0, "fresh"), "7");
    // The other work table is left as it was.
    const std::string other = std::string(table) == "tmppromot" ? "tmppromot2" : "tmppromot";
    EXPECT_TRUE(db->query(q.statement("SELECT old FROM " + other), &rows).ok()) << other;
  }
}

TEST_F(FailurePathsTest, AMissingTableIsReportedWithTheServersDescriptionAndNumber) {
  twinDatabase("NOTABLES", {"IF OBJECT_ID('degree') IS NOT NULL DROP TABLE degree"}, "");
  static const struct {
    const char* engine;
    int number;  // the test server's number for a missing table differs from SQL Server's 208
  } engines[] = {{"SQL Server", 33557097}, {"SQLite", errnum::kInvalidObject}};
  for (const auto& e : engines) {
    SCOPED_TRACE(e.engine);
    Connection& engine = std::string(e.engine) == "SQLite" ? *embedded : *db;
    TestOperator op;
    PromoteControls controls;
    controls.text = {"BSC", "B", "00000001", "00000099", "NOTABLES", "NOTABLES"};
    PromoteState state;
    const UniversityRules rules = universityRules("011");
    ProcedureContext context{engine, op, "011", rules, controls, state};
    EXPECT_EQ(process(context), Outcome::Failed);
    ASSERT_FALSE(op.messages().empty());
    const std::string report = op.messages().back();
    EXPECT_EQ(report.rfind("[exclamation] ", 0), 0u) << report;
    EXPECT_NE(report.find("degree"), std::string::npos) << report;
    const std::string number = " " + std::to_string(e.number);
    EXPECT_EQ(report.substr(report.size() - number.size()), number) << report;
  }
}

}  // namespace
}  // namespace quorvex::testing
