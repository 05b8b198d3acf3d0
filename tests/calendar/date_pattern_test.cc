/*
 * Formats dates through patterns and checks both the text and the memory around it. The fixture
 * fills the name tables with short, recognizable names, and its Format helper runs the formatter
 * on a guarded buffer, picking the measuring text when no date is given. Tables of cases cover the
 * fields and the cuts at the buffer's end, where half a surrogate pair must not be left behind.
 * The last test walks three centuries of days and compares each with text built from std::chrono.
 */
#include "calendar/date_pattern.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "calendar/dates.h"
#include "platform/text.h"

namespace wendalore {
namespace {

namespace chr = std::chrono;

// Size is deduced from the slot, so a name that is too long is cut to fit. Zeroing the slot first
// ends a shorter name and wipes the old one; a name of exactly Size units leaves no terminator.
template <std::size_t Size>
void SetName(char16_t (&slot)[Size], std::u16string_view name) {
  std::fill(slot, slot + Size, u'\0');
  std::copy_n(name.begin(), std::min(name.size(), Size), slot);
}

// An impossible date is reported as a failure and replaced by a default CivilDate, so a typing
// slip in a table does not stop the test with an exception.
CivilDate Date(int year, int month, int day) {
  const std::optional<CivilDate> date = CivilDate::Of(year, month, day);
  EXPECT_TRUE(date.has_value()) << year << "-" << month << "-" << day;
  return date.value_or(CivilDate());
}

class CalendarDatePattern : public ::testing::Test {
 protected:
  CalendarDatePattern() {
    const char16_t* shortDays[7] = {u"Su", u"Mo", u"Tu", u"We", u"Th", u"Fr", u"Sa"};
    const char16_t* longDays[7] = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                   u"Thursday", u"Friday", u"Saturday"};
    for (int i = 0; i < 7; ++i) {
      SetName(names.shortWeekdayNames[i], shortDays[i]);
      SetName(names.longWeekdayNames[i], longDays[i]);
    }
    for (int i = 0; i < 12; ++i) {
      // The number in each name is the month's own, so "m5" in a result shows that index 4 was
      // read for May.
      const std::u16string number = Utf8ToUtf16(std::to_string(i + 1));
      SetName(names.shortMonthNames[i], std::u16string(u"m").append(number));
      SetName(names.longMonthNames[i], std::u16string(u"month").append(number));
    }
    // February gets a name outside ASCII, so the cases also show that names pass through as UTF-16
    // units.
    SetName(names.longMonthNames[1], u"\u4E8C\u6708");
  }

  // Formats into a 64-unit buffer followed by guard units that must stay untouched.
  std::u16string Format(const char16_t* pattern, std::optional<CivilDate> date,
                        std::size_t size = 64) {
    // The formatter is told size, not the array's real length, so the units from size on act as
    // guards: with size 3, units 3 to 71 must still be '#'. size must not exceed 72.
    char16_t buffer[64 + 8];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    if (date) {
      FormatDatePattern(pattern, *date, names, buffer, size);
    } else {
      FormatMeasuringText(pattern, names, buffer, size);
    }
    for (std::size_t i = size; i < std::size(buffer); ++i) {
      EXPECT_EQ(buffer[i], u'#') << "written past the buffer at " << i;
    }
    // A buffer of no units has no room for a terminator, so the search below would report a false
    // failure.
    if (size == 0) return u"(untouched)";
    const std::u16string_view view(buffer, size);
    const std::size_t end = view.find(u'\0');
    EXPECT_NE(end, std::u16string_view::npos) << "not terminated";
    return std::u16string(view.substr(0, end));
  }

  NameTables names;
};

TEST_F(CalendarDatePattern, Fields) {
  // The length of a run of letters picks the form: M is 5, MM 05, MMM the short name, and four or
  // more the long one. y and yy give two digits, longer runs four, and a run of g gives nothing.
  // Field letters count inside words too: for 9 February 2008 "Today" keeps T, o and a, turns d
  // into 9 and y into 08, and so becomes "To9a08".
  struct {
    const char16_t* pattern;
    std::optional<CivilDate> date;  // none: the measuring text
    std::u16string expected;
  } cases[] = {
      {u"", Date(2008, 5, 5), u""},
      {u"d", Date(2008, 5, 5), u"5"},
      {u"dd", Date(2008, 5, 5), u"05"},
      {u"dd", Date(2008, 5, 25), u"25"},
      {u"ddd", Date(2008, 5, 5), u"Mo"},
      {u"dddd", Date(2008, 5, 5), u"Monday"},
      {u"dddddd", Date(2008, 5, 5), u"Monday"},
      {u"M", Date(2008, 5, 5), u"5"},
      {u"MM", Date(2008, 5, 5), u"05"},
      {u"MM", Date(2008, 12, 5), u"12"},
      {u"MMM", Date(2008, 5, 5), u"m5"},
      {u"MMMM", Date(2008, 5, 5), u"month5"},
      {u"MMMMMMMM", Date(2008, 2, 5), u"\u4E8C\u6708"},
      {u"y", Date(2008, 5, 5), u"08"},
      {u"yy", Date(2008, 5, 5), u"08"},
      {u"yyy", Date(2008, 5, 5), u"2008"},
      {u"yyyy", Date(2008, 5, 5), u"2008"},
      {u"yyyyyy", Date(1999, 5, 5), u"1999"},
      {u"yy", Date(2000, 5, 5), u"00"},
      {u"ggg", Date(2008, 5, 5), u""},
      {u"yyyy/MM/dd", Date(2008, 2, 9), u"2008/02/09"},
      {u"gyyyyg.gMg", Date(2008, 2, 9), u"2008.2"},
      {u"ddM", Date(2008, 2, 9), u"092"},
      {u"dddd, d MMMM yyyy", Date(2008, 2, 24), u"Sunday, 24 \u4E8C\u6708 2008"},
      {u"D m Y G", Date(2008, 2, 9), u"D m Y G"},
      {u"Today", Date(2008, 2, 9), u"To9a08"},
      {u"\u5E74 12:34 \U0001F600 %d %s", Date(2008, 2, 9), u"\u5E74 12:34 \U0001F600 %9 %s"},
      // Every year has its own weekdays.
      {u"ddd dddd d/M/yyyy", Date(2033, 12, 31), u"Sa Saturday 31/12/2033"},
      {u"dddd d/M/yyyy", Date(2032, 1, 1), u"Thursday 1/1/2032"},
      {u"dddd d/M/yyyy yy", Date(2100, 3, 1), u"Monday 1/3/2100 00"},
      {u"dddd d/M/yyyy yy", Date(9999, 12, 31), u"Friday 31/12/9999 99"},
      {u"dddd d/M/yyyy", Date(1583, 1, 1), u"Saturday 1/1/1583"},
      // The measuring text: 23 December 2033 with the Sunday names, though it is a Friday.
      {u"ddd dddd d/M/yyyy yy MMM", std::nullopt, u"Su Sunday 23/12/2033 33 m12"},
      {u"dddd", Date(2033, 12, 23), u"Friday"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Format(c.pattern, c.date), c.expected) << Utf16ToUtf8(c.pattern);
  }
}

TEST_F(CalendarDatePattern, NullPatternIsEmpty) {
  EXPECT_EQ(Format(nullptr, Date(2008, 5, 5)), u"");
}

TEST_F(CalendarDatePattern, CutToTheBufferNeverInsideASurrogatePair) {
  const std::u16string sixtyTwo(62, u'x');
  const std::u16string pair = u"\U0001F600";
  // The size includes the terminator, so 64 units hold 63 of text. After 62 units one place is
  // left: "dddd" still gives the M of Monday, but a surrogate pair needs two places and is dropped
  // whole.
  struct {
    std::u16string pattern;
    std::size_t size;
    std::u16string expected;
  } cases[] = {
      {std::u16string(63, u'x'), 64, std::u16string(63, u'x')},
      {std::u16string(200, u'x'), 64, std::u16string(63, u'x')},
      {sixtyTwo + pair, 64, sixtyTwo},
      {sixtyTwo + u"x" + pair, 64, sixtyTwo + u"x"},
      {std::u16string(61, u'x') + pair + u"x", 64, std::u16string(61, u'x') + pair},
      {sixtyTwo + u"dddd", 64, sixtyTwo + u"M"},
      {u"dddd dddd dddd dddd dddd dddd dddd dddd dddd dddd", 64,
       u"Monday Monday Monday Monday Monday Monday Monday Monday Monday "},
      {u"yyyy", 3, u"20"},
      {u"yyyy", 1, u""},
      {pair, 2, u""},
      {pair, 3, pair},
      {u"yyyy", 0, u"(untouched)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Format(c.pattern.c_str(), Date(2008, 5, 5), c.size), c.expected)
        << Utf16ToUtf8(c.pattern) << " into " << c.size;
  }
}

TEST_F(CalendarDatePattern, NameCutInsideAPairAtTheBufferEnd) {
  // 5 May 2008 is a Monday, so this name is used. Sixty units and "ab" make 62; the one place left
  // would take just the first half of the pair, so the text ends at "ab".
  SetName(names.longWeekdayNames[1], u"ab\U0001F600cd");
  const std::u16string sixty(60, u'x');
  EXPECT_EQ(Format((sixty + u"dddd").c_str(), Date(2008, 5, 5)), sixty + u"ab");
}

TEST_F(CalendarDatePattern, FullSlotsWithoutTerminatorStayWithinTheirSlot) {
  // Every slot is filled to its last unit, so a read that looks for a zero would run on into the
  // next name. The expected counts are the slot sizes, 8 and 16.
  for (auto& slot : names.shortWeekdayNames) std::fill(std::begin(slot), std::end(slot), u'S');
  for (auto& slot : names.longMonthNames) std::fill(std::begin(slot), std::end(slot), u'L');
  EXPECT_EQ(Format(u"ddd|MMMM", Date(2008, 5, 5)),
            std::u16string(8, u'S') + u"|" + std::u16string(16, u'L'));
}

TEST_F(CalendarDatePattern, EveryDayFrom1900To2199) {
  const chr::sys_days first{chr::year{1900} / chr::January / 1};
  for (int n = 0; first + chr::days{n} <= chr::sys_days{chr::year{2199} / chr::December / 31};
       ++n) {
    const chr::year_month_day ymd{first + chr::days{n}};
    const int year = static_cast<int>(ymd.year());
    const unsigned month = static_cast<unsigned>(ymd.month());
    const unsigned day = static_cast<unsigned>(ymd.day());
    // Counts from Sunday as 0, the same order as the weekday tables.
    const unsigned weekday = chr::weekday{chr::sys_days{ymd}}.c_encoding();
    char expected[64];
    std::snprintf(expected, sizeof expected, "%d/%u/%u %02d.%02u.%02u ", year, month, day,
                  year % 100, month, day);
    const std::u16string want = Utf8ToUtf16(expected) + names.longWeekdayNames[weekday] + u" " +
                                names.shortMonthNames[month - 1];
    // ASSERT ends the walk at the first wrong day; a broken rule could otherwise report over a
    // hundred thousand failures.
    ASSERT_EQ(Format(u"yyyy/M/d yy.MM.dd dddd MMM",
                     Date(year, static_cast<int>(month), static_cast<int>(day))),
              want)
        << n;
  }
}

}  // namespace
}  // namespace wendalore
