// Values read from char(n) columns come back from the server padded with blanks to the column's
// length; the program compares them without the padding: the university code in `control` and the
// number of valuations in `degree`. The embedded engine is given the same padded values.
#include <gtest/gtest.h>

#include "app/startup.h"
#include "procedures/frame.h"
#include "tests/support/test_server.h"

namespace quorvex::testing {
namespace {

class CharColumnsTest : public ServerTest {};

TEST_F(CharColumnsTest, TheUniversityCodeIsReadWithoutThePadding) {
  twinDatabase("EXAM",
               {"IF OBJECT_ID('control') IS NOT NULL DROP TABLE control",
                "CREATE TABLE control (funivcode char(5), funivname char(40), fcurrexam char(1))",
                "INSERT INTO control VALUES ('041', 'University', 'B')"},
               "CREATE TABLE control (funivcode TEXT COLLATE SQL_Latin1_General_CP1_CI_AS, funivname TEXT COLLATE SQL_Latin1_General_CP1_CI_AS, fcurrexam TEXT COLLATE SQL_Latin1_General_CP1_CI_AS);"
               "INSERT INTO control VALUES ('041  ', 'University', 'B');");
  TempDir home;
  writeQuorvexIni(home.str(), server);
  for (const std::string& data : {std::string(), folder.str()}) {
    Session session;
    Status s = startUp(StartOptions{home.str(), data}, &session);
    ASSERT_TRUE(s.ok()) << s.report();
    EXPECT_EQ(session.univCode, "041") << (data.empty() ? "on the server" : "on the embedded engine");
  }
}

TEST_F(CharColumnsTest, TheNumberOfValuationsIsReadWithoutThePadding) {
  twinDatabase("CHARS",
               {"IF OBJECT_ID('degree') IS NOT NULL DROP TABLE degree",
                "CREATE TABLE degree (fdegree char(10), fexamno char(2), fnoval char(3))",
                "INSERT INTO degree VALUES ('BSC', 'B', '2')"},
               "CREATE TABLE degree (fdegree TEXT COLLATE SQL_Latin1_General_CP1_CI_AS, fexamno TEXT COLLATE SQL_Latin1_General_CP1_CI_AS, fnoval TEXT COLLATE SQL_Latin1_General_CP1_CI_AS);"
               "INSERT INTO degree VALUES ('BSC', 'B', '2  ');");
  for (Connection* engine : {db.get(), embedded.get()}) {
    StatementRunner runner(*engine, [] { return std::vector<std::string>(); });
    frame::RunInputs inputs;
    inputs.degree = "BSC";
    inputs.examNo = "B";
    const StepResult<std::string> noVal = frame::lookUpNumberOfValuations(runner, inputs);
    ASSERT_TRUE(noVal.ok()) << noVal.status.report();
    EXPECT_EQ(noVal.value, "2") << engine->dialect().name();
  }
}

}  // namespace
}  // namespace quorvex::testing
