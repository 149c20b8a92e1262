// Quorvex.INI as the product writes it, read by the profile-reader rules, and the connection text.
#include <gtest/gtest.h>

#include <fstream>

#include "app/config.h"
#include "tests/support/temp_dir.h"

namespace quorvex {
namespace {

// The stored form of a password: every character moved up by the value's length.
std::string scrambled(const std::string& plain) {
  std::string s;
  for (char c : plain) s += static_cast<char>(c + static_cast<int>(plain.size()));
  return s;
}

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
  EXPECT_EQ(readProfileString(path, "APATH", "SERVERNAME"), "EXAMSRV\\SQL2008");
  EXPECT_EQ(readProfileString(path, "APATH", "PASSWORD").size(), 254u);
  EXPECT_EQ(readProfileString(path, "APATH", "MISSING"), "");
  EXPECT_EQ(readProfileString(path, "NOSECTION", "SERVERNAME"), "");
  EXPECT_EQ(readProfileString(home.file("absent.ini"), "APATH", "SERVERNAME"), "");
}

TEST(ConfigTest, PasswordShiftDependsOnTheStoredLength) {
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
  Status s = descramblePassword("\x01\x02\x03", &plain);
  EXPECT_FALSE(s.ok());
  EXPECT_EQ(s.number(), 5);
}

TEST(ConfigTest, ConnectionText) {
  testing::TempDir home;
  // Without a configuration file both values are empty.
  ServerLogin none;
  ASSERT_TRUE(readServerLogin(home.str(), &none).ok());
  EXPECT_EQ(connectionText(none), "Driver={SQL Server};Server=;Uid=SA;Pwd=;");

  writeIni(home, "[APATH]\nSERVERNAME=EXAMSRV   \nPASSWORD=" + scrambled("pass") + "\n");
  ServerLogin login;
  ASSERT_TRUE(readServerLogin(home.str(), &login).ok());
  EXPECT_EQ(connectionText(login), "Driver={SQL Server};Server=EXAMSRV;Uid=SA;Pwd=pass;");

  // A value that would add attributes is enclosed in braces, each } doubled.
  ServerLogin hostile{"srv;Database=master", "p;w{d}x"};
  EXPECT_EQ(connectionText(hostile), "Driver={SQL Server};Server={srv;Database=master};Uid=SA;Pwd={p;w{d}}x};");
}

}  // namespace
}  // namespace quorvex
