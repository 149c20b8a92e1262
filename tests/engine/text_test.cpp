// The text helpers every part shares: the run time's Trim, and the ASCII-only case rules by which
// names of databases, columns and worksheets are compared.
#include "db/text.h"

#include <gtest/gtest.h>

namespace quorvex {
namespace {

TEST(Text, TrimmedTakesOnlyTheGivenBlanksFromBothEnds) {
  static const struct {
    const char* text;
    const char* blanks;
    const char* expected;
  } cases[] = {
      {"  BA  ", " ", "BA"},        {"\tBA \r\n", " ", "\tBA \r\n"}, {"\tBA \r\n", " \t\r\n", "BA"},
      {"   ", " ", ""},             {"", " ", ""},                   {" B A ", " ", "B A"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, trimmed(c.text, c.blanks)) << "'" << c.text << "'";
  EXPECT_EQ("00000001", trimmedSpaces(" 00000001  "));
}

TEST(Text, CaseRulesChangeAsciiLettersOnly) {
  EXPECT_EQ("OCT15_B9", upperCase("oct15_b9"));
  EXPECT_EQ("\xc3\xa9", upperCase("\xc3\xa9"));  // é stays as it is
  EXPECT_EQ("\xe9", upperCase("\xe9"));          // a Latin-1 byte too
  EXPECT_TRUE(sameIgnoringCase("Sheet1", "SHEET1"));
  EXPECT_TRUE(sameIgnoringCase("fRegNo", "FREGNO"));
  EXPECT_FALSE(sameIgnoringCase("Sheet1", "Sheet 1"));
  EXPECT_FALSE(sameIgnoringCase("Sheet1", "Sheet"));
  EXPECT_FALSE(sameIgnoringCase("\xe9", "\xc9"));  // Latin-1 é and É are not letters here
}

}  // namespace
}  // namespace quorvex
