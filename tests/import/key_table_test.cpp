// The import's look-up table: what it holds after many keys, keys that differ only a little, and
// the empty key and value, which must not read as absent.
#include "import/key_table.h"
#include "import/import_reference.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvex {
namespace {

TEST(KeyTable, HoldsEveryKeyThroughItsGrowth) {
  KeyTable table;
  constexpr int kKeys = 20000;  // many times the first size
  for (int i = 0; i < kKeys; ++i) {
    const std::string key = "20BS" + std::to_string(i);
    ASSERT_TRUE(table.emplace(key, "college" + std::to_string(i % 7)));
  }
  EXPECT_EQ(table.size(), static_cast<size_t>(kKeys));
  for (int i = 0; i < kKeys; ++i) {
    std::string_view value;
    ASSERT_TRUE(table.find("20BS" + std::to_string(i), &value)) << i;
    EXPECT_EQ(value, "college" + std::to_string(i % 7));
  }
  EXPECT_FALSE(table.contains("20BS" + std::to_string(kKeys)));
  EXPECT_FALSE(table.contains("20bs1"));  // the keys come collated: bytes decide
}

TEST(KeyTable, TheFirstValueOfAKeyStays) {
  KeyTable table;
  EXPECT_TRUE(table.emplace("A", "first"));
  EXPECT_FALSE(table.emplace("A", "second"));
  std::string_view value;
  ASSERT_TRUE(table.find("A", &value));
  EXPECT_EQ(value, "first");
  EXPECT_EQ(table.size(), 1U);
}

TEST(KeyTable, EmptyKeysAndValuesAreHeld) {
  KeyTable table;
  EXPECT_FALSE(table.contains(""));
  EXPECT_TRUE(table.emplace("", ""));
  EXPECT_TRUE(table.contains(""));
  std::string_view value = "not read";
  ASSERT_TRUE(table.find("", &value));
  EXPECT_EQ(value, "");
  EXPECT_TRUE(table.emplace(std::string("\0", 1)));  // a key of one NUL byte is another key
  EXPECT_EQ(table.size(), 2U);
}

// The import's keys are collated as the server compares: a QP code or a name typed with other case,
// accented letters of either case, ANSI or UTF-8, trailing blanks, all find the one key.
TEST(KeyTable, CollatedKeysFindTextsTheServerTakesForEqual) {
  KeyTable table;
  ASSERT_TRUE(table.emplace(collatedKey({"Caf\xc3\xa9", "b"}), "found"));
  for (const std::string& spelling : {std::string("CAF\xc3\x89"), std::string("caf\xe9  "), std::string("CAF\xc9 ")}) {
    std::string_view value;
    EXPECT_TRUE(table.find(collatedKey({spelling, "B "}), &value)) << spelling;
    EXPECT_EQ("found", value);
  }
  EXPECT_FALSE(table.contains(collatedKey({"Cafe", "b"})));  // accents count
  EXPECT_FALSE(table.contains(collatedKey({"Caf\xc3\xa9" "b", ""})));  // the parts stay apart
}

}  // namespace
}  // namespace quorvex
