// The text helpers every part shares: the run time's Trim, the ASCII-only case rules by which
// names of databases, columns and worksheets are compared, and the server's usual collation.
#include "db/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/home.h"
#include "db/run_lock.h"
#include "tests/support/temp_dir.h"

namespace quorvex {
namespace {

// Runs the text helpers over tables of inputs and expected results, from trimming and ASCII case
// rules to collated order, visible control characters and character counts. The collated
// comparison and the collation key are also held against each other: texts that compare equal must
// share a key and others must not, or a lookup by key would disagree with a comparison. The tests
// share no state and can run in any order.
TEST(Text, TrimmedTakesOnlyTheGivenBlanksFromBothEnds) {
  static const struct {
    const char* text;
    const char* blanks;
    const char* expected;
  } cases[] = {
      {"  BA  ", " ", "BA"},
      {"\tBA \r\n", " ", "\tBA \r\n"},
      {"\tBA \r\n", " \t\r\n", "BA"},
      {"   ", " ", ""},
      {"", " ", ""},
      {" B A ", " ", "B A"},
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

// Reduces a comparison result to its direction, so the expected value for swapped arguments is
// simply the negated one.
int sign(int n) { return n < 0 ? -1 : n > 0 ? 1 : 0; }

TEST(Text, CollatedComparisonIgnoresCaseAndTrailingBlanks) {
  static const struct {
    const char* a;
    const char* b;
    int expected;  // the sign of compareCollated(a, b)
  } cases[] = {
      {"t", "T", 0},
      {"w ", "W", 0},
      {"BSC ", "bsc", 0},
      {"", "   ", 0},
      {"a1234", "A1234", 0},
      {" a", "a", -1},
      {"a b", "ab", -1},
      {"a", "B", -1},
      {"B", "a", 1},
      {"b", "A", 1},
      {"Z", "a1", 1},
      {"9", "A", -1},
      {"00000010", "0000009", -1},
      {"ab", "abc", -1},
      {"abc", "AB", 1},
      {"ab", "ab\t", -1},
      {"-", "0", -1},
      {"_", "0", -1},
      {"_", "A", -1},
      {"~", "1", -1},
      {"a-b", "ab", -1},
      {"\xc3\xa9", "e", 1},
      {"e", "f", -1},
      {"\xc3\xa9", "\xc3\xa9 ", 0},
      // Windows-1252's letters in both cases, in UTF-8 and as ANSI bytes alike.
      {"\xc3\xa9", "\xc3\x89", 0},           // é É
      {"caf\xc3\xa9", "CAF\xc3\x89  ", 0},   // café CAFÉ
      {"\xe9", "\xc3\xa9", 0},                // ANSI é, UTF-8 é
      {"\xe9", "\xc3\x89", 0},                // ANSI é, UTF-8 É
      {"\xc9", "\xe9", 0},                     // ANSI É é
      {"\xc5\xa1", "\xc5\xa0", 0},           // š Š
      {"\x9a", "\x8a", 0},                     // ANSI š Š
      {"\x9a", "\xc5\xa0", 0},                // ANSI š, UTF-8 Š
      {"\xc5\x93", "\xc5\x92", 0},           // œ Œ
      {"\xc5\xbe", "\xc5\xbd", 0},           // ž Ž
      {"\xc3\xbf", "\xc5\xb8", 0},           // ÿ Ÿ
      {"\xff", "\x9f", 0},                     // ANSI ÿ Ÿ
      {"\xc3\xbe", "\xc3\x9e", 0},           // þ Þ
      {"\xc3\xa0", "\xc3\x80", 0},           // à À
      {"\xc3\xb7", "\xc3\x97", 1},           // ÷ × are no letters
      {"\xc3\x9f", "SS", 1},                   // ß
      {"\xc3\xa9", "e", 1},                    // accents count
      {"\xc3\xa9", "\xc3\xa8", 1},           // é è
      {"\xc3\xa9", "f", 1},                    // after every ASCII letter
      {"e\xcc\x81", "\xc3\xa9", -1},         // e and a combining accent: another text
      {"\xc3", "\xc3\x80", 1},                // ANSI Ã against UTF-8 À, a text ending inside another's character
      {"x\xc3\xa9y", "X\xc3\x89Z", -1},
      {"\xce\xb1", "\xce\x91", 1},           // α Α: beyond the code page, case counts
      {"x\xc2\xb2", "X2", 0},                  // superscript two
      {"\xaa", "a", 0},                         // ANSI ordinal sign ª
      {"n\xc2\xba", "NO ", 0},                 // º
      {"\xc2\xb5", "M", 1},                    // µ
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, sign(compareCollated(c.a, c.b))) << "'" << c.a << "' against '" << c.b << "'";
    EXPECT_EQ(-c.expected, sign(compareCollated(c.b, c.a))) << "'" << c.b << "' against '" << c.a << "'";
    EXPECT_EQ(c.expected == 0, collationKey(c.a) == collationKey(c.b)) << "'" << c.a << "', '" << c.b << "'";
  }
}

TEST(Text, CollationKeyDropsTrailingBlanksAndCapitalisesLetters) {
  EXPECT_EQ("BSC", collationKey("bSc  "));
  EXPECT_EQ("  W", collationKey("  w "));
  EXPECT_EQ("A\tB\t", collationKey("a\tb\t"));
  EXPECT_EQ("", collationKey("    "));
  EXPECT_EQ("\xc3\x89", collationKey("\xc3\xa9 "));
  EXPECT_EQ("CAF\xc3\x89", collationKey("caf\xe9"));  // ANSI bytes give the key in UTF-8
  EXPECT_EQ("\xc5\xb8", collationKey("\xff"));
}

// Mixed spellings sort into one order whichever way they are compared: the order is total, equal
// texts are together and the keys agree with it.
TEST(Text, MixedEncodingsSortConsistently) {
  const std::vector<std::string> pieces = {"a", "B", " ", "\xc3\xa9", "\xc3\x89", "\xe9", "\xc3", "\x80", "\xc3\x80",
                                           "e", "\xc5\xa0", "\x9a", "z", "0", "\xff", "\xc5\xb8"};
  std::vector<std::string> texts;
  for (const std::string& x : pieces)
    for (const std::string& y : pieces) texts.push_back(x + y);
  for (const std::string& x : texts)
    for (const std::string& y : texts) {
      const int xy = sign(compareCollated(x, y));
      ASSERT_EQ(-xy, sign(compareCollated(y, x))) << x << " " << y;
      ASSERT_EQ(xy == 0, collationKey(x) == collationKey(y)) << x << " " << y;
      if (xy == 0) continue;
      for (const std::string& z : texts) {
        if (sign(compareCollated(y, z)) == xy) {
          ASSERT_EQ(xy, sign(compareCollated(x, z))) << x << " " << y << " " << z;
        }
      }
    }
}

TEST(Text, RegisterNumbersSortAsTheServerSortsThem) {
  std::vector<std::string> numbers = {"B0002", "a0003", "A0001", "b0001 ", "10000", "_0001", "a0002"};
  std::stable_sort(numbers.begin(), numbers.end(),
                   [](const std::string& x, const std::string& y) { return compareCollated(x, y) < 0; });
  // A sort by bytes would put _0001 after B0002 and the lower-case numbers last. The entry "b0001
  // " keeps its blank, as the comparison only ignores it.
  const std::vector<std::string> expected = {"_0001", "10000", "A0001", "a0002", "a0003", "b0001 ", "B0002"};
  EXPECT_EQ(expected, numbers);
}

TEST(Text, ControlCharactersAreShownVisibly) {
  static const struct {
    const char* name;
    // A std::string, because the NUL case is built with an explicit length of 4 and would end
    // after its first byte as a C string.
    std::string text;
    std::string shown;
  } cases[] = {
      {"plain text stays", "OCT15 \xc3\x84", "OCT15 \xc3\x84"},
      {"an escape sequence", "\x1b[31mRED\x1b[0m", "\\x1b[31mRED\\x1b[0m"},
      {"line ends and tabs", "a\r\nb\tc", "a\\x0d\\x0ab\\x09c"},
      {"NUL and DEL", std::string("a\0b\x7f", 4), "a\\x00b\\x7f"},
      {"a C1 control in UTF-8",
       "a\xc2\x9b"
       "2J",
       "a\\u009b2J"},
      {"a letter after C2 stays", "\xc2\xa9", "\xc2\xa9"},
      {"a backslash stays", "EXAMSRV\\SQL", "EXAMSRV\\SQL"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.shown, visibleText(c.text)) << c.name;
}

TEST(Text, EchoedValuesAreCutToALineWithTheirLength) {
  const std::string a80(80, 'A');
  const std::string ellipsis = "\xe2\x80\xa6";
  std::string umlauts;
  for (int i = 0; i < 100; ++i) umlauts += "\xc3\x84";
  static const struct {
    const char* name;
    std::string value;
    std::string shown;
  } cases[] = {
      {"a short value stays whole", "OCT15", "OCT15"},
      {"a short value's delete and C1 controls are shown", "A\x7f" "B\xc2\x85", "A\\x7fB\\u0085"},
      {"a short value's blank and tilde are plain", " ~", " ~"},
      {"80 characters stay whole", a80, a80},
      {"81 are cut after 80", a80 + "B", a80 + ellipsis + " (81 characters)"},
      {"characters are counted, not bytes", umlauts, umlauts.substr(0, 160) + ellipsis + " (100 characters)"},
      {"control characters are shown and count as shown", std::string(30, '\x1b'),
       [] {
         std::string shown;
         for (int i = 0; i < 20; ++i) shown += "\\x1b";
         return shown;
       }() +
           ellipsis + " (30 characters)"},
      {"a shown control character is never cut in two", std::string(79, 'A') + "\x07" + "BB",
       std::string(79, 'A') + ellipsis + " (82 characters)"},
      {"a value of megabytes", std::string(9u << 20, 'A'), a80 + ellipsis + " (9,437,184 characters)"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.shown, echoed(c.value)) << c.name;
}

TEST(Text, EchoedPathsKeepTheirEndWhichNamesTheFile) {
  const std::string ellipsis = "\xe2\x80\xa6";
  std::string umlauts;
  for (int i = 0; i < 100; ++i) umlauts += "\xc3\x84";
  static const struct {
    const char* name;
    std::string path;
    std::string shown;
  } cases[] = {
      {"a short path stays whole", "/srv/marks/college12.xlsx", "/srv/marks/college12.xlsx"},
      {"a long one keeps its last 80 characters", "/home/" + std::string(80, 'd') + "/college12.xlsx",
       ellipsis + std::string(65, 'd') + "/college12.xlsx (101 characters)"},
      {"characters are never cut in two", umlauts, ellipsis + umlauts.substr(40) + " (100 characters)"},
      {"control characters are shown", "/tmp/\x1b[2J.xlsx", "/tmp/\\x1b[2J.xlsx"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.shown, echoedPath(c.path)) << c.name;
}

// However a value of megabytes is made, its echo is a line.
TEST(Text, EchoOfAnyValueStaysShort) {
  static const struct {
    const char* name;
    std::string value;
  } cases[] = {
      {"letters", std::string(4u << 20, 'x')},
      {"control characters", std::string(4u << 20, '\x1b')},
      {"C1 controls in UTF-8",
       [] {
         std::string v;
         for (int i = 0; i < (1 << 20); ++i) v += "\xc2\x9b";
         return v;
       }()},
      {"bytes that only continue characters", std::string(4u << 20, '\x80')},
  };
  for (const auto& c : cases) {
    EXPECT_LE(echoed(c.value).size(), 400u) << c.name;
    EXPECT_LE(echoedPath(c.value).size(), 400u) << c.name;
  }
}

// The messages that quote a path from outside (a folder given with --home, a database's folder)
// quote it cut as echoedPath cuts it, however long it is.
TEST(Text, MessagesQuoteALongPathCut) {
  testing::TempDir dir;
  // Several thousand characters: folders that are not there, and (within what the system opens)
  // the folder itself spelled long.
  std::string missing = dir.str();
  for (int i = 0; i < 16; ++i) missing += "/" + std::string(200, 'd');
  std::string spelledLong = dir.str();
  for (int i = 0; i < 1500; ++i) spelledLong += "/.";
  const std::string missingLock = missing + "/EXAM.sqlite.lock";
  const std::string heldLock = spelledLong + "/EXAM.sqlite.lock";
  std::unique_ptr<RunLock> held;
  bool busy = false;
#ifndef _WIN32  // Windows opens no path this long but in its \\?\ form
  ASSERT_TRUE(lockFile(heldLock, &held, &busy).ok());
#endif
  const struct {
    const char* name;
    std::string path;
    std::function<std::string()> message;  // the message that quotes `path`
  } cases[] = {
      {"the home folder that cannot be written", missing,
       [&] { return unwritableHomeNotice(missing, true); }},
      {"a lock file that cannot be made", missingLock,
       [&] {
         std::unique_ptr<RunLock> lock;
         return lockFile(missingLock, &lock, &busy).description();
       }},
#ifndef _WIN32
      {"a lock file another holder has locked", heldLock,
       [&] {
         std::unique_ptr<RunLock> lock;
         const Status s = lockFile(heldLock, &lock, &busy);
         EXPECT_TRUE(busy) << s.description();
         return s.description();
       }},
#endif
  };
  for (const auto& c : cases) {
    ASSERT_GT(c.path.size(), 3000u) << c.name;
    const std::string message = c.message();
    EXPECT_NE(message.find(echoedPath(c.path)), std::string::npos)
        << c.name << ": " << message.substr(0, 300);
    EXPECT_LE(message.size(), 400u) << c.name << ": " << message.substr(0, 300);
  }
}

TEST(Text, CharactersAreCountedNotBytes) {
  static const struct {
    const char* text;
    size_t characters;
  } cases[] = {
      {"", 0},
      {"BSC", 3},
      {"\xc3\x84\xc3\x84\xc3\x84", 3},
      {"\xe2\x82\xac"
       "1",
       2},
      {"\xf0\x9f\x98\x80", 1},
  };
  // The euro sign takes three bytes, so with the "1" after it four bytes count as 2 characters.
  for (const auto& c : cases) EXPECT_EQ(c.characters, characterCount(c.text)) << c.text;
}

}  // namespace
}  // namespace quorvex
