/*
 * Checks how a time pattern becomes text: runs of H, h, m and t turn into hour, minute and AM or
 * PM fields, and other characters pass through. On the twelve-hour clock hour 0 reads 12 AM and
 * hour 13 reads 1 PM.
 */
#include "calendar/time_pattern.h"

#include <gtest/gtest.h>

#include "platform/text.h"

namespace wendalore {
namespace {

TEST(TimePatternTest, FieldsAndCopiedCharacters) {
  const struct {
    const char16_t* pattern;
    int hour, minute;
    const char* expected;
  } cases[] = {
      {u"HH:mm", 7, 5, "07:05"},
      {u"H:mm", 7, 5, "7:05"},
      {u"H:mm", 23, 59, "23:59"},
      {u"HH:mm", 0, 0, "00:00"},
      {u"h:mm tt", 0, 30, "12:30 AM"},
      {u"h:mm tt", 12, 0, "12:00 PM"},
      {u"hh:mm tt", 13, 7, "01:07 PM"},
      {u"h.mmt", 9, 15, "9.15A"},
      {u"H:mm o'clock", 9, 5, "9:05 o'clock"},  // other characters are copied as they stand
      {u"H Uhr", 9, 5, "9 U9r"},                // an h is a field wherever it stands
      {u"HHH", 9, 0, "09"},                     // a longer run is the two-letter field
      {u"", 9, 0, ""},
      {u"\u5348\u524Dh\u6642", 10, 0, "\u5348\u524D10\u6642"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf16ToUtf8(FormatTimePattern(c.pattern, c.hour, c.minute, u"AM", u"PM")), c.expected)
        << Utf16ToUtf8(c.pattern) << " at " << c.hour << ":" << c.minute;
  }
  // The hour picks one of the two texts the caller passes: 6 takes the first, 18 the second. A tt
  // copies that text whole, even if empty; a single t takes one code point, which may be two
  // UTF-16 units.
  EXPECT_EQ(FormatTimePattern(u"h tt", 18, 0, u"vorm.", u"nachm."), u"6 nachm.");
  EXPECT_EQ(FormatTimePattern(u"htt", 6, 0, u"", u""), u"6") << "an empty AM text";
  EXPECT_EQ(FormatTimePattern(u"h t", 6, 0, u"\U0001F305 morning", u"PM"), u"6 \U0001F305")
      << "the first character of an AM text outside the BMP, whole";
  EXPECT_EQ(FormatTimePattern(u"h t", 18, 0, u"AM", u"\U0001F319"), u"6 \U0001F319");
}

}  // namespace
}  // namespace wendalore
