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

TEST(Text, ControlCharactersAreShownVisibly) {
  static const struct {
    const char* name;
    std::string text;
    std::string shown;
  } cases[] = {
      {"plain text stays", "OCT15 \xc3\x84", "OCT15 \xc3\x84"},
      {"an escape sequence", "\x1b[31mRED\x1b[0m", "\\x1b[31mRED\\x1b[0m"},
      {"line ends and tabs", "a\r\nb\tc", "a\\x0d\\x0ab\\x09c"},
      {"NUL and DEL", std::string("a\0b\x7f", 4), "a\\x00b\\x7f"},
      {"a C1 control in UTF-8", "a\xc2\x9b" "2J", "a\\u009b2J"},
      {"a letter after C2 stays", "\xc2\xa9", "\xc2\xa9"},
      {"a backslash stays", "EXAMSRV\\SQL", "EXAMSRV\\SQL"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.shown, visibleText(c.text)) << c.name;
}

TEST(Text, CharactersAreCountedNotBytes) {
  static const struct {
    const char* text;
    size_t characters;
  } cases[] = {
      {"", 0}, {"BSC", 3}, {"\xc3\x84\xc3\x84\xc3\x84", 3}, {"\xe2\x82\xac" "1", 2}, {"\xf0\x9f\x98\x80", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(c.characters, characterCount(c.text)) << c.text;
}

}  // namespace
}  // namespace quorvex
