// How the promote window adapts to the university code, and the codes no procedure serves.
#include <gtest/gtest.h>

#include "db/connection.h"
#include "procedures/dispatch.h"
#include "tests/support/test_operator.h"

namespace quorvex {
namespace {

// Follows a university code from its lookup in a code list, through the rules universityRules
// gives for it and the layout promoteLayout derives from them, to process(), which turns away a
// code it has no procedure for. The length limits of the window's boxes are checked alongside. The
// tests work on literal values and share no state.
TEST(DispatchTest, CodeLists) {
  EXPECT_TRUE(inCodeList("029", kGeneralCodes));
  EXPECT_TRUE(inCodeList("035", "023*03*3*035*"));
  EXPECT_FALSE(inCodeList("033", "023*03*3*035*"));  // "03*3" holds no whole code 033
  // A code that is not three characters long is in no list.
  for (const char* odd : {"", "0", "01", "0290", "29"}) EXPECT_FALSE(inCodeList(odd, kGeneralCodes)) << odd;
}

TEST(DispatchTest, LayoutPerCode) {
  // The empty code still gets a layout, the same as 008; 018 is the one case here that disables
  // the database boxes and fills in a text of its own.
  static const struct {
    const char* code;
    bool deleteAndProcess, verification, databaseBoxes;
    const char* prevLabel;
    const char* prevText;
  } cases[] = {
      {"005", true, true, true, "Prev. Database", ""},  {"017", true, true, true, "Prev. Database", ""},
      {"008", false, true, true, "Prev. Database", ""}, {"018", false, false, false, "Starting DB", "OCT15"},
      {"", false, true, true, "Prev. Database", ""},
  };
  for (const auto& c : cases) {
    PromoteLayout l = promoteLayout(universityRules(c.code));
    EXPECT_EQ(l.deleteAndProcessShown, c.deleteAndProcess) << c.code;
    EXPECT_EQ(l.verificationShown, c.verification) << c.code;
    EXPECT_EQ(l.databaseBoxesEnabled, c.databaseBoxes) << c.code;
    EXPECT_EQ(l.prevDbLabel, c.prevLabel) << c.code;
    EXPECT_EQ(l.prevDbText, c.prevText) << c.code;
  }
  const PromoteLayout code018 = promoteLayout(universityRules("018"));
  EXPECT_EQ(code018.currDbLabel, "Ending DB");
  EXPECT_EQ(code018.currDbText, "OCT20");
}

TEST(DispatchTest, BoxLengthsAreCountedInCharacters) {
  // This letter takes two bytes in UTF-8. Five of them are ten bytes and still fit the degree box,
  // whose limit is five characters; a count of bytes would refuse even three.
  const std::string a = "\xc3\x84";  // Ä
  static const struct {
    Box box;
    std::string text;
    bool fits;
  } cases[] = {
      {kDegree, a + a + a, true},
      {kDegree, a + a + a + a + a, true},
      {kDegree, a + a + a + a + a + a, false},
      {kDegree, "BSCHON", false},
      {kSemester, a, true},
      {kSemester, "AB", false},
      {kCurrDb, std::string(20, 'X'), true},
      {kCurrDb, std::string(21, 'X'), false},
  };
  for (const auto& c : cases) EXPECT_EQ(fitsInBox(c.box, c.text), c.fits) << c.box << " " << c.text;
}

TEST(DispatchTest, UnservedCodesAreNotConfiguredAndEndTheProgram) {
  // 0050 begins with 005, so a comparison by prefix would mistake it for that code.
  for (const char* code : {"002", "", "05", "0050"}) {
    auto recorder = makeRecorder(stdout, "EXAM");
    testing::TestOperator op;
    const std::string univCode = code;
    PromoteControls controls;
    PromoteState state;
    const UniversityRules rules = universityRules(univCode);
    ProcedureContext context{*recorder, op, univCode, rules, controls, state};
    EXPECT_EQ(process(context), Outcome::NotConfigured) << code;
    // The whole list is compared: the error comes first, the end of the program follows, and
    // nothing else may be shown.
    EXPECT_EQ(op.shown(), (std::vector<std::string>{"[error] NOT CONFIGURED!!", "[end]"})) << code;
  }
}

}  // namespace
}  // namespace quorvex
