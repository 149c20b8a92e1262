// Quorvex.INI as the product writes it, read by the profile-reader rules, and the connection text.
#include <gtest/gtest.h>

#include <sys/stat.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "app/config.h"
#include "tests/support/ini_encodings.h"
#include "tests/support/scrambled.h"
#include "tests/support/temp_dir.h"

namespace quorvex {
namespace {

using testing::scrambled;

// Checks how Quorvex.INI is read and how the connection text is made from it. Tests put the bytes
// of a file into a temporary folder, then read one value with readProfileString or the whole login
// with readServerLogin, which also descrambles the password. connectionText turns a login into the
// driver's text or refuses it. The file is written in binary mode, so line endings and encoded
// letters reach the reader exactly as a case spells them.
void writeIni(const testing::TempDir& home, const std::string& text) {
  std::ofstream(home.file("Quorvex.INI"), std::ios::binary) << text;
}

TEST(ConfigTest, ReadsValuesByTheProfileReaderRules) {
  testing::TempDir home;
  writeIni(home,
           "[OTHER]\r\nSERVERNAME=wrong\r\n"
           "[ apath ]\r\n; a comment\r\nservername =  EXAMSRV\\SQL2008   \r\nPASSWORD=" +
               std::string(300, 'x') + "\r\n");
  const std::string path = home.file("Quorvex.INI");
  // The section is found although the file writes it in lower case with blanks inside the
  // brackets, the key likewise in lower case, and the blanks around the value are dropped. The
  // SERVERNAME under [OTHER] comes first in the file and must not be taken.
  EXPECT_EQ(readProfileString(path, "APATH", "SERVERNAME"), "EXAMSRV\\SQL2008");
  // The file holds 300 characters; the value is cut to its first 254 without an error.
  EXPECT_EQ(readProfileString(path, "APATH", "PASSWORD").size(), 254u);
  // A missing key, section or file gives the same empty string, so a caller cannot tell these
  // apart from a key with an empty value.
  EXPECT_EQ(readProfileString(path, "APATH", "MISSING"), "");
  EXPECT_EQ(readProfileString(path, "NOSECTION", "SERVERNAME"), "");
  EXPECT_EQ(readProfileString(home.file("absent.ini"), "APATH", "SERVERNAME"), "");
}

TEST(ConfigTest, PasswordShiftDependsOnTheStoredLength) {
  // The shift is the number of stored characters: four times 0x45 (69) less 4 gives 65, 'A', and
  // nine times 0x4a (74) less 9 gives 65 too. For "  pw  " the shift is 6, blanks included, which
  // is why the blanks may be removed only after decoding.
  static const struct {
    const char* name;
    std::string stored;
    std::string plain;
  } cases[] = {
      {"empty", "", ""},
      {"four characters move down by 4", std::string("\x45\x45\x45\x45"), "AAAA"},
      {"nine characters move down by 9", std::string(9, '\x4a'), std::string(9, 'A')},
      {"a round trip", scrambled("s3cret!"), "s3cret!"},
      {"surrounding spaces are removed after decoding", scrambled("  pw  "), "pw"},
  };
  for (const auto& c : cases) {
    std::string plain;
    ASSERT_TRUE(descramblePassword(c.stored, &plain).ok()) << c.name;
    EXPECT_EQ(plain, c.plain) << c.name;
  }
  std::string plain;
  // Three characters mean a shift of 3, which would take the code 1 to -2; no character has that
  // code, so the call fails with number 5.
  Status s = descramblePassword("\x01\x02\x03", &plain);
  EXPECT_FALSE(s.ok());
  EXPECT_EQ(s.number(), 5);
}

// The connection text of a login, or the refusal's description.
std::string textOf(const ServerLogin& login) {
  std::string text;
  Status s = connectionText(login, &text);
  // The prefix puts both outcomes into one string, so a table of cases can expect either a
  // connection text or a refusal.
  return s.ok() ? text : "refused: " + s.report();
}

TEST(ConfigTest, ConnectionText) {
  testing::TempDir home;
  // Without a configuration file both values are empty.
  ServerLogin none;
  // A missing file is not an error at this stage: the status is ok and the connection text is
  // still built, with nothing after Server= and Pwd=.
  ASSERT_TRUE(readServerLogin(home.str(), &none).ok());
  EXPECT_EQ(textOf(none), "Driver={SQL Server};Server=;Uid=SA;Pwd=;");

  writeIni(home, "[APATH]\nSERVERNAME=EXAMSRV   \nPASSWORD=" + scrambled("pass") + "\n");
  ServerLogin login;
  ASSERT_TRUE(readServerLogin(home.str(), &login).ok());
  EXPECT_EQ(textOf(login), "Driver={SQL Server};Server=EXAMSRV;Uid=SA;Pwd=pass;");
}

TEST(ConfigTest, ValuesAreEnclosedInBracesOnlyWhenTheyNeedThem) {
  // A ; would end the value, a { at the start would open an enclosed one, and blanks at the ends
  // would be lost, so these values go in braces. A } closes the braces, so a value that needs them
  // and also holds a } is refused, while a } in a value that needs none passes unchanged.
  static const struct {
    const char* name;
    std::string server, password;
    std::string text;  // or "refused" and the word the message names
  } cases[] = {
      {"a } alone passes as it is", "EXAMSRV", "pw}", "Driver={SQL Server};Server=EXAMSRV;Uid=SA;Pwd=pw};"},
      {"a { inside passes as it is", "EXAMSRV", "p{w}",
       "Driver={SQL Server};Server=EXAMSRV;Uid=SA;Pwd=p{w};"},
      {"a ; is enclosed", "EXAMSRV", "p;w", "Driver={SQL Server};Server=EXAMSRV;Uid=SA;Pwd={p;w};"},
      {"a { at the start is enclosed", "EXAMSRV", "{pw",
       "Driver={SQL Server};Server=EXAMSRV;Uid=SA;Pwd={{pw};"},
      {"blanks at the ends are enclosed", " srv\t", "pw",
       "Driver={SQL Server};Server={ srv\t};Uid=SA;Pwd=pw;"},
      {"a server name that would add attributes", "srv;Database=master", "pw",
       "Driver={SQL Server};Server={srv;Database=master};Uid=SA;Pwd=pw;"},
      {"; with } cannot be enclosed", "EXAMSRV", "p;w}d", "refused PASSWORD"},
      {"{ at the start with } cannot be enclosed", "EXAMSRV", "{pw}", "refused PASSWORD"},
      {"a server name the same way", "srv;x}", "pw", "refused SERVERNAME"},
  };
  for (const auto& c : cases) {
    const std::string text = textOf(ServerLogin{c.server, c.password});
    if (c.text.starts_with("refused ")) {
      // substr(8) drops the eight characters of "refused " and leaves the key's name, PASSWORD or
      // SERVERNAME, which the message must contain.
      EXPECT_TRUE(text.starts_with("refused: The " + c.text.substr(8) + " of Quorvex.INI cannot be sent"))
          << c.name << ": " << text;
      // The report closes with the error number, 5 as for a password that cannot be descrambled.
      EXPECT_TRUE(text.ends_with(" 5")) << c.name << ": " << text;
      EXPECT_EQ(text.find(c.password), std::string::npos) << c.name << ": the password is never shown";
    } else {
      EXPECT_EQ(text, c.text) << c.name;
    }
  }
}

TEST(ConfigTest, QuotesAroundAValueAndOnlyTheFirstSection) {
  // Blanks are trimmed first, then one pair of equal quotes at the two ends is taken off. So
  // ""EXAMSRV"" keeps its inner pair, and a single " stays because one character cannot be both
  // ends of a pair.
  static const struct {
    const char* name;
    const char* line;
    const char* value;
  } cases[] = {
      {"double quotes", "SERVERNAME=\"EXAM SRV\"", "EXAM SRV"},
      {"single quotes", "SERVERNAME='EXAMSRV'", "EXAMSRV"},
      {"quotes after blanks", "SERVERNAME =   \"EXAMSRV\"  ", "EXAMSRV"},
      {"one pair only", "SERVERNAME=\"\"EXAMSRV\"\"", "\"EXAMSRV\""},
      {"quotes that do not match stay", "SERVERNAME=\"EXAMSRV'", "\"EXAMSRV'"},
      {"a quote at one end stays", "SERVERNAME=\"EXAMSRV", "\"EXAMSRV"},
      {"a lone quote stays", "SERVERNAME=\"", "\""},
      {"an empty quoted value", "SERVERNAME=\"\"", ""},
      {"quotes inside stay", "SERVERNAME=EX\"AM\"SRV", "EX\"AM\"SRV"},
  };
  for (const auto& c : cases) {
    testing::TempDir home;
    writeIni(home, std::string("[APATH]\r\n") + c.line + "\r\n");
    EXPECT_EQ(readProfileString(home.file("Quorvex.INI"), "APATH", "SERVERNAME"), c.value) << c.name;
  }

  testing::TempDir home;
  // [apath] names the same section as [APATH], yet the search ends with the first one, even for
  // PASSWORD, which only the later section holds.
  writeIni(home,
           "[APATH]\nSERVERNAME=FIRST\n[OTHER]\nPASSWORD=x\n[apath]\nSERVERNAME=SECOND\nPASSWORD=later\n");
  const std::string path = home.file("Quorvex.INI");
  EXPECT_EQ(readProfileString(path, "APATH", "SERVERNAME"), "FIRST");
  EXPECT_EQ(readProfileString(path, "APATH", "PASSWORD"), "") << "a second [APATH] section is not read";
}

TEST(ConfigTest, EveryEncodingIsDescrambledOnTheAnsiCodes) {
  // Scrambled by its 8 characters, this password's x, y, z and ~ become 0x80 (the euro sign), 0x81
  // (a code Windows-1252 leaves undefined), 0x82 and 0x86: bytes that UTF-8 and UTF-16 write as
  // other characters of other lengths.
  const std::string password = "Pxyz~1Ab";
  const std::string text = "[APATH]\r\nSERVERNAME=EXAMSRV\r\nPASSWORD=" + scrambled(password) + "\r\n";
  for (testing::IniEncoding encoding : testing::kIniEncodings) {
    testing::TempDir home;
    // The same text is written in each encoding and must give the same login. In UTF-8 the euro
    // sign alone takes three bytes, so a shift counted on the file's bytes would be larger than 8
    // and spoil every character.
    writeIni(home, testing::encodedIni(text, encoding));
    ServerLogin login;
    ASSERT_TRUE(readServerLogin(home.str(), &login).ok()) << testing::encodingName(encoding);
    EXPECT_EQ(login.serverName, "EXAMSRV") << testing::encodingName(encoding);
    EXPECT_EQ(login.password, password) << testing::encodingName(encoding);
  }
}

// A file's bytes and the value of its key S, as the profile reader gives it.
struct ProfileCase {
  const char* name;
  // The UTF-16 cases contain zero bytes, so they are built with an explicit length: a mark of 2
  // bytes and 12 characters of 2 bytes make 26. Without it the string would end at the first zero.
  std::string bytes;
  std::string value;
};

void expectValues(const std::vector<ProfileCase>& cases) {
  for (const ProfileCase& c : cases) {
    testing::TempDir home;
    writeIni(home, c.bytes);
    EXPECT_EQ(readProfileString(home.file("Quorvex.INI"), "APATH", "S"), c.value) << c.name;
  }
}

TEST(ConfigTest, LettersBeyondAsciiReadAsTheirAnsiCodes) {
  // The result is one byte per letter in the ANSI code page, with ? for a letter the page lacks.
  // UTF-8 is recognised without a leading mark; in the last case 0xc4 is followed by a line feed,
  // which is not valid UTF-8, so the byte is taken as it stands.
  expectValues({
      {"UTF-16 A with diaeresis", std::string("\xff\xfe[\0A\0P\0A\0T\0H\0]\0\n\0S\0=\0\xc4\0\n\0", 26),
       "\xc4"},
      {"UTF-8 A with diaeresis", "[APATH]\nS=\xc3\x84\n", "\xc4"},
      {"UTF-8 omega, outside the code page", "\xef\xbb\xbf[APATH]\nS=\xce\xa9\n", "?"},
      {"ANSI A with diaeresis, not UTF-8", "[APATH]\nS=\xc4\n", "\xc4"},
  });
}

#ifdef _WIN32
// A desk whose ANSI code page is not Windows-1252 reads a UTF-8 or UTF-16 file in its own codes, as
// its profile reader does. Run by the test CyrillicDeskConfig with the Cyrillic code page (1251).
TEST(ConfigTest, AnotherCodePageGivesItsOwnCodes) {
  if (GetACP() != 1251) {
    // With the variable set, the run is meant to have code page 1251, so a wrong page fails there
    // instead of passing unnoticed as a skip.
    if (std::getenv("PROMOTE_EXPECT_CP1251") != nullptr) FAIL() << "the code page is " << GetACP() << ", not 1251";
    GTEST_SKIP() << "needs the Cyrillic code page (LANG=ru_RU.UTF-8 under wine)";
  }
  // The euro sign shows the difference between the pages: 0x88 here, 0x80 in Windows-1252. The e
  // acute, which Windows-1252 has, becomes ? because 1251 has no place for it.
  expectValues({
      {"UTF-8 Zhe", "[APATH]\nS=\xd0\x96\n", "\xc6"},
      {"UTF-16 Zhe", std::string("\xff\xfe[\0A\0P\0A\0T\0H\0]\0\n\0S\0=\0\x16\x04\n\0", 26), "\xc6"},
      {"UTF-8 euro sign", "[APATH]\nS=\xe2\x82\xac\n", "\x88"},
      {"UTF-8 e acute, outside the code page", "[APATH]\nS=\xc3\xa9\n", "?"},
  });
}
#endif

TEST(ConfigTest, OnlyARegularFileIsRead) {
#ifndef _WIN32
  testing::TempDir home;
  // A FIFO would block a reader until something writes to it; it reads as a missing file. (A
  // Windows folder holds no FIFO.)
  ASSERT_EQ(mkfifo(home.file("Quorvex.INI").c_str(), 0600), 0);
  // Both fields start with a value, so the empty strings expected below prove that the read
  // overwrote them.
  ServerLogin login{"unset", "unset"};
  ASSERT_TRUE(readServerLogin(home.str(), &login).ok());
  EXPECT_EQ(login.serverName, "");
  EXPECT_EQ(login.password, "");
#endif

  // A folder under the INI's name exists but is no regular file, so it too reads as a missing one,
  // on every platform.
  testing::TempDir folderHome;
  std::filesystem::create_directory(folderHome.file("Quorvex.INI"));
  EXPECT_EQ(readProfileString(folderHome.file("Quorvex.INI"), "APATH", "SERVERNAME"), "");
}

}  // namespace
}  // namespace quorvex
