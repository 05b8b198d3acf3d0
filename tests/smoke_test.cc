/*
 * Checks the conversions between UTF-8 and UTF-16, the decoders that read one character from the
 * start of a text, and the cut points that shorten a text. The conversions replace malformed input
 * and carry on, whereas the decoders report it through their length or the character they return.
 */
#include <gtest/gtest.h>

#include "platform/text.h"

namespace wendalore {
namespace {

// Each byte of a broken sequence gets its own replacement character here, so the cut-short
// "\xE3\x82" gives two.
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
  // A lone surrogate has no UTF-8 form and becomes the three bytes of U+FFFD.
  EXPECT_EQ(Utf16ToUtf8(u"x\xD800y"), "x\xEF\xBF\xBDy");
  EXPECT_EQ(Utf16ToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
}

// Length 0 means that nothing could be decoded. A NUL is a character of length 1, and its case
// passes an explicit size because a plain literal would end at it.
TEST(TextConversion, DecodesOneWellFormedCharacterAtTheStart) {
  const struct {
    std::string_view utf8;
    std::size_t length;
    char32_t character;  // when length is not 0
  } cases[] = {
      {"", 0, 0},
      {"A\xFF", 1, U'A'},
      {std::string_view("\0x", 2), 1, 0},
      {"\xC3\xA9!", 2, U'\u00E9'},
      {"\xE3\x82\xB4", 3, U'\u30B4'},
      {"\xF0\x9F\x98\x80", 4, U'\U0001F600'},
      {"\xF4\x8F\xBF\xBF", 4, U'\U0010FFFF'},
      {"\x80", 0, 0},              // a continuation byte
      {"\xC0\xAF", 0, 0},          // overlong
      {"\xE0\x80\xAF", 0, 0},      // overlong
      {"\xED\xA0\x80", 0, 0},      // a surrogate
      {"\xF4\x90\x80\x80", 0, 0},  // beyond U+10FFFF
      {"\xE3\x82", 0, 0},          // cut short
      {"\xE3\x41\xB4", 0, 0},      // not continued
  };
  for (const auto& c : cases) {
    // No case decodes to '?', so finding it afterwards proves that a failed call left the output
    // alone.
    char32_t character = U'?';
    EXPECT_EQ(DecodeUtf8(c.utf8, &character), c.length) << ::testing::PrintToString(c.utf8);
    EXPECT_EQ(character, c.length == 0 ? U'?' : c.character) << ::testing::PrintToString(c.utf8);
  }
}

// Unlike the UTF-8 decoder, this one hands back a lone surrogate as a character of length 1, so
// only empty input gives 0.
TEST(TextConversion, DecodesOneCharacterOrLoneSurrogateAtTheStart) {
  const struct {
    std::u16string_view utf16;
    std::size_t length;
    char32_t character;  // when length is not 0
  } cases[] = {
      {u"", 0, 0},
      {u"ab", 1, U'a'},
      {std::u16string_view(u"\0x", 2), 1, 0},
      {u"\uFFFF", 1, U'\uFFFF'},
      {u"\U0001F600x", 2, U'\U0001F600'},
      {u"\U0010FFFF", 2, U'\U0010FFFF'},
      {u"\xD83Dx", 1, 0xD83D},       // a high surrogate alone
      {u"\xD83D", 1, 0xD83D},        // at the end
      {u"\xDE00\xD83D", 1, 0xDE00},  // a low one before a high one
  };
  for (const auto& c : cases) {
    char32_t character = U'?';
    EXPECT_EQ(DecodeUtf16(c.utf16, &character), c.length) << ::testing::PrintToString(c.utf16);
    EXPECT_EQ(character, c.length == 0 ? U'?' : c.character) << ::testing::PrintToString(c.utf16);
  }
  // The range is inclusive at both ends, with one value tested on each side of it.
  EXPECT_TRUE(IsSurrogate(0xD800));
  EXPECT_TRUE(IsSurrogate(0xDFFF));
  EXPECT_FALSE(IsSurrogate(0xD7FF));
  EXPECT_FALSE(IsSurrogate(0xE000));
}

// A limit inside a character moves back to its start: 3 falls within the surrogate pair and gives
// 2, and within the three-byte character gives 1. A limit on a boundary stays as it is.
TEST(TextConversion, CutPointsNeverSplitACharacter) {
  EXPECT_EQ(Utf16CutPoint(u"ab\U0001F600", 3), 2u);
  EXPECT_EQ(Utf16CutPoint(u"ab\U0001F600", 4), 4u);
  EXPECT_EQ(Utf8CutPoint("a\xE3\x82\xB4", 3), 1u);
  EXPECT_EQ(Utf8CutPoint("a\xE3\x82\xB4", 4), 4u);
  EXPECT_EQ(Utf8CutPoint("abc", 2), 2u);
}

}  // namespace
}  // namespace wendalore
