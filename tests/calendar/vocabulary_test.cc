/*
 * Checks the two colour steps that need no settings file: scanning a text such as "RGB(1, 2, 3)"
 * into a colour, and merging an element's colour attributes into the current text colours. The
 * scanning cases fix what happens to each kind of malformed text. The merging cases fix which
 * colour stands in for an absent one, also across two elements in a row.
 */
#include "calendar/vocabulary.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "calendar/dates.h"
#include "calendar/holidays.h"
#include "platform/text.h"

namespace wendalore {
namespace {

TEST(CalendarColorText, ScansLikeTheRgbFormat) {
  // The scan runs left to right and stops at the first thing that does not fit; components not
  // reached stay 0, and text after the third number is ignored. A number counts by its low 8 bits:
  // 300 gives 300 - 256 = 44 and -1 gives 255. The very long number also gives 44, since its
  // leading part is a multiple of 256. The last row passes its length, 13, because the string
  // would otherwise end at the inner zero.
  struct {
    std::u16string text;
    COLORREF expected;
  } cases[] = {
      {u"RGB(255,0,0)", RGB(255, 0, 0)},
      {u"RGB(255, 0, 0)", RGB(255, 0, 0)},
      {u"RGB(255, 255, 255)", RGB(255, 255, 255)},
      {u"rgb(255, 0, 0)", 0},
      {u"Rgb(255, 0, 0)", 0},
      {u"RGB (1, 2, 3)", 0},
      {u" RGB(1, 2, 3)", 0},
      {u"RGB(10, 20)", RGB(10, 20, 0)},
      {u"RGB(10)", RGB(10, 0, 0)},
      {u"RGB(", 0},
      {u"", 0},
      {u"RGB(256, 0, 0)", 0},
      {u"RGB(300, 0, 0)", RGB(44, 0, 0)},
      {u"RGB(-1, 0, 0)", RGB(255, 0, 0)},
      {u"RGB(+7, -0, 8)", RGB(7, 0, 8)},
      {u"RGB(1, 2, 3", RGB(1, 2, 3)},
      {u"RGB(1, 2, 3) and more", RGB(1, 2, 3)},
      {u"RGB(1, 2, 3]", RGB(1, 2, 3)},
      {u"RGB(  \t1,\r\n2,\v\f 3)", RGB(1, 2, 3)},
      {u"RGB(1 , 2, 3)", RGB(1, 0, 0)},  // the comma must follow the number at once
      {u"RGB(1,, 3)", RGB(1, 0, 0)},
      {u"RGB(1; 2; 3)", RGB(1, 0, 0)},
      {u"RGB(-, 2, 3)", 0},
      {u"RGB(1, -x, 3)", RGB(1, 0, 0)},
      {u"RGB(12ab, 2, 3)", RGB(12, 0, 0)},
      {u"RGB(0x10, 2, 3)", 0},
      {u"RGB(\uFF11, 2, 3)", 0},  // only ASCII digits are digits
      {u"RGB(\u3000"
       u"1, 2, 3)",
       0},
      {u"RGB(1, 2, 3)\U0001F600", RGB(1, 2, 3)},
      {u"RGB(4294967596, 0, 0)", RGB(44, 0, 0)},  // 2^32 + 300: the low 8 bits still count
      {u"RGB(100000000000000000000000000000000000000000000000300, 0, 0)", RGB(44, 0, 0)},
      {u"RGB(00000000000000000000000000000000000000000000000255, 1, 1)", RGB(255, 1, 1)},
      {std::u16string(u"RGB(1\0, 2, 3)", 13), RGB(1, 0, 0)},  // the text ends at a zero
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ScanColorText(c.text), c.expected) << Utf16ToUtf8(c.text);
  }
}

// Steps of 7 share no factor with 256, so the low bytes vary widely, on both sides of zero. For
// example, -600 must give 168, which is -600 + 3 * 256.
TEST(CalendarColorText, LowBitsOfEveryComponent) {
  for (int value = -600; value <= 600; value += 7) {
    const std::u16string text =
        Utf8ToUtf16("RGB(" + std::to_string(value) + ", " + std::to_string(value + 1) + ", " +
                    std::to_string(value + 2) + ")");
    EXPECT_EQ(ScanColorText(text), RGB(value, value + 1, value + 2)) << value;
  }
}

TEST(CalendarTextColors, MergeElementColors) {
  const COLORREF Settings = RGB(1, 1, 1);
  // Absence needs a value of its own because black is 0, a colour an element may ask for.
  const OptionalColor absent;
  const COLORREF x = RGB(10, 0, 0);
  const COLORREF sat = RGB(0, 20, 0);
  const COLORREF sun = RGB(0, 0, 30);
  const COLORREF black = RGB(0, 0, 0);
  struct {
    const char* name;
    OptionalColor color, saturday, sunday;
    COLORREF normal, saturdayColor, holidayColor;
  } cases[] = {
      {"none", absent, absent, absent, Settings, Settings, Settings},
      {"color only", x, absent, absent, x, x, x},
      {"all three", x, sat, sun, x, sat, sun},
      {"saturday only", absent, sat, absent, Settings, sat, Settings},
      {"sunday only", absent, absent, sun, Settings, Settings, sun},
      {"black is a colour", black, absent, black, 0, 0, 0},
  };
  for (const auto& c : cases) {
    // The old Saturday and holiday colours differ from any expected result, which shows that they
    // never survive a merge: each becomes the element's own or else the normal colour after the
    // merge.
    TextColors colors{Settings, RGB(9, 9, 9), RGB(8, 8, 8)};
    MergeElementColors(colors, c.color, c.saturday, c.sunday);
    EXPECT_EQ(colors.normalColor, c.normal) << c.name;
    EXPECT_EQ(colors.saturdayColor, c.saturdayColor) << c.name;
    EXPECT_EQ(colors.holidayColor, c.holidayColor) << c.name;
  }
}

TEST(CalendarTextColors, ElementColourCarriesToLaterElements) {
  const OptionalColor absent;
  TextColors colors{RGB(255, 255, 255), 0, 0};
  // A Calendar element with color X, Saturday and Sunday colours ...
  MergeElementColors(colors, RGB(10, 20, 30), RGB(0, 0, 255), RGB(255, 0, 0));
  // ... then a Date element without colour attributes draws every day in X.
  MergeElementColors(colors, absent, absent, absent);
  EXPECT_EQ(colors.normalColor, RGB(10, 20, 30));
  EXPECT_EQ(colors.saturdayColor, RGB(10, 20, 30));
  EXPECT_EQ(colors.holidayColor, RGB(10, 20, 30));
}

}  // namespace
}  // namespace wendalore
