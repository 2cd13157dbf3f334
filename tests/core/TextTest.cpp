/*
 * Checks text helpers: byte counts as readable sizes, the built-in tip table, and colour codes
 * around text. The colour tests install their own lookup, which is global, so the fixture removes
 * it after each test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "core/CSString.h"
#include "core/UtilityColor.h"
#include "core/UtilityFrame.h"

namespace {
using core::UtilityFrame;

struct BytesCase {
  std::int64_t bytes;
  const char* expected;
};

TEST(FormatBytes, LargestFittingUnitWithTwoDecimals) {
  // The unit is chosen before rounding: 1048575 is below 1 MB, and 1048575 / 1024 = 1023.999
  // prints as "1024.00 KB". GB is the largest unit, so 1024 GB stays in GB. Zero and negative
  // counts give "0 B" without decimals.
  const BytesCase cases[] = {
      {0, "0 B"},
      {1, "1.00 B"},
      {1023, "1023.00 B"},
      {1024, "1.00 KB"},
      {1536, "1.50 KB"},
      {1048575, "1024.00 KB"},
      {1048576, "1.00 MB"},
      {10485760, "10.00 MB"},
      {3LL * 1073741824LL, "3.00 GB"},
      {1024LL * 1073741824LL, "1024.00 GB"},
      {-5, "0 B"},
      {INT64_MIN, "0 B"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(UtilityFrame::FormatBytes(c.bytes), c.expected) << "bytes " << c.bytes;
}

TEST(CSString, BuiltInTextsByIdAndMissingIdFails) {
  EXPECT_EQ(core::CSString::tip.at(1), "正在准备资源{0}%，不消耗流量，请稍等...");
  EXPECT_EQ(core::CSString::tip.at(4), "初始化资源失败，请重启游戏");
  EXPECT_EQ(core::CSString::tip.at(5), "正在更新游戏运行必需的数据 {0}/{1}MB");
  EXPECT_EQ(core::CSString::tip.at(7), "正在获取更新列表");
  EXPECT_EQ(core::CSString::tip.size(), 7u);
  // The ids start at 1, and at() throws for an unknown id instead of giving an empty text.
  EXPECT_THROW((void)core::CSString::tip.at(0), std::out_of_range);
  EXPECT_THROW((void)core::CSString::tip.at(8), std::out_of_range);
}

class BBCode : public ::testing::Test {
 protected:
  void TearDown() override { core::UtilityColor::SetColorCodeLookup(nullptr); }
};

TEST_F(BBCode, WrapsTextInTheColourTypesCode) {
  // Stands in for the colour table; a type without a row gives an empty code, yet the closing [-]
  // is still added, as case 99 expects.
  core::UtilityColor::SetColorCodeLookup([](std::int32_t type) -> std::string {
    if (type == 12) return "[00ff00]";
    if (type == 16) return "[ff0000]";
    return "";
  });
  struct Case {
    std::int32_t type;
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {12, "绿色", "[00ff00]绿色[-]"},
      {16, "", "[ff0000][-]"},
      {99, "no row", "no row[-]"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(core::UtilityColor::BBCode(c.text, c.type), c.expected) << "type " << c.type;
  // The lookup returns this code for 16 alone, so the check also ties RedQuality to that value.
  EXPECT_EQ(core::UtilityColor::BBCode("x", core::ColorType::RedQuality), "[ff0000]x[-]");
}

TEST_F(BBCode, WithoutAColourTableTheCodeIsEmpty) {
  EXPECT_EQ(core::UtilityColor::BBCode("text", 1), "text[-]");
}

}  // namespace
