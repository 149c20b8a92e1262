// The import's look-up table: what it holds after many keys, keys that differ only a little, and
// the empty key and value, which must not read as absent.
#include "import/key_table.h"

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

}  // namespace
}  // namespace quorvex
