#include <gtest/gtest.h>

#include "platform/text.h"

namespace wendalore {
namespace {

TEST(TextConversion, RoundTripsAndReplacesInvalidSequences) {
  struct {
    std::string utf8;
    std::u16string utf16;
  } cases[] = {
      {"abc", u"abc"},
      {"\xE3\x82\xB4", u"\u30B4"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
      {"a\xFF"
       "b",
       u"a\uFFFDb"},
      {"\xE3\x82", u"\uFFFD\uFFFD"},
      {"\xC0\x80", u"\uFFFD\uFFFD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
  }
  EXPECT_EQ(Utf16ToUtf8(u"x\xD800y"), "x\xEF\xBF\xBDy");
  EXPECT_EQ(Utf16ToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
}

TEST(TextConversion, CutPointsNeverSplitACharacter) {
  EXPECT_EQ(Utf16CutPoint(u"ab\U0001F600", 3), 2u);
  EXPECT_EQ(Utf16CutPoint(u"ab\U0001F600", 4), 4u);
  EXPECT_EQ(Utf8CutPoint("a\xE3\x82\xB4", 3), 1u);
  EXPECT_EQ(Utf8CutPoint("a\xE3\x82\xB4", 4), 4u);
  EXPECT_EQ(Utf8CutPoint("abc", 2), 2u);
}

}  // namespace
}  // namespace wendalore
