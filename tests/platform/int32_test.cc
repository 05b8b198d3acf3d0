/*
 * Checks two ways of narrowing 64-bit values to 32 bits, and the reading of decimal text into 32
 * bits through both the narrow and the UTF-16 overload.
 */
#include "platform/int32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace wendalore {
namespace {

TEST(Int32Test, WrapKeepsTheLowBitsAndSaturateTheRange) {
  const struct {
    std::int64_t value;
    // 2147483648 is one past the range: wrapping gives the lowest value, saturating the highest.
    // 2^40 | 7 wraps to 7, as only its low 32 bits stay.
    std::int32_t wrapped, saturated;
  } cases[] = {
      {0, 0, 0},
      {-5, -5, -5},
      {2147483647, 2147483647, 2147483647},
      {2147483648, -2147483647 - 1, 2147483647},
      {-2147483649, 2147483647, -2147483647 - 1},
      {std::int64_t{1} << 40 | 7, 7, 2147483647},
      {-(std::int64_t{3} << 32), 0, -2147483647 - 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Wrap32(c.value), c.wrapped) << c.value;
    EXPECT_EQ(Saturate32(c.value), c.saturated) << c.value;
  }
}

TEST(Int32Test, ReadsDecimalTextAsAtolWithinTheRange) {
  // Reading skips leading blanks, takes one sign and stops at the first character that isn't a
  // digit. No digits give 0, and values out of range stop at the nearest limit.
  const struct {
    std::string_view text;
    std::int32_t expected;
  } cases[] = {
      {"", 0},
      {"12px", 12},
      {"abc", 0},
      {" \t\n\v\f\r-42", -42},
      {"+7", 7},
      {"- 7", 0},
      {"--7", 0},
      {"2147483647", 2147483647},
      {"2147483648", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"-99999999999999999999999", -2147483647 - 1},
      {"000000000000000000000012", 12},
      {"1\x00"
       "2",
       1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadDecimal32(c.text), c.expected) << c.text;
    const std::u16string wide(c.text.begin(), c.text.end());
    EXPECT_EQ(ReadDecimal32(std::u16string_view(wide)), c.expected) << c.text;
  }
  EXPECT_EQ(ReadDecimal32(std::u16string_view(u"\u00A012")), 0) << "only the C locale's blanks";
  EXPECT_EQ(ReadDecimal32(std::u16string_view(u"\uFF11")), 0) << "only ASCII digits";
}

}  // namespace
}  // namespace wendalore
