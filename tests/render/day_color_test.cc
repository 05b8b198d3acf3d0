/*
 * Checks which colour a day's text gets, by handing SelectDayColor a context that records the
 * colours set on it. A holiday wins over a Saturday, a Saturday over a normal day, and Sundays
 * count as holidays. Holidays come from the built-in table or, when a MonthHolidays turns that
 * off, from its mask of marked days; the last loop ties both ways of calling together.
 */
#include "render/day_color.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string_view>
#include <vector>

#include "calendar/holidays.h"
#include "platform/drawing/drawing.h"
#include "render/holiday_calendars.h"
#include "support/dates.h"
#include "support/recording_context.h"

namespace wendalore {
namespace {

namespace chr = std::chrono;

using testing::ColorRecordingContext;

using testing::Day;

constexpr COLORREF Normal = RGB(1, 2, 3);
constexpr COLORREF Holiday = RGB(200, 0, 0);
constexpr COLORREF Saturday = RGB(0, 0, 200);

TEST(DayColor, SelectDayColor) {
  const TextColors colors{Normal, Holiday, Saturday};
  struct {
    int year, month, day;
    COLORREF expected;
    const char* why;
  } cases[] = {
      {2008, 2, 25, Normal, "Monday"},
      {2008, 2, 23, Saturday, "Saturday"},
      {2008, 2, 24, Holiday, "Sunday"},
      {2008, 2, 11, Holiday, "holiday on a Monday"},
      {2008, 5, 3, Holiday, "holiday on a Saturday"},
      {2032, 1, 3, Saturday, "a Saturday of 2032"},
      {2032, 1, 4, Holiday, "a Sunday of 2032"},
      {2032, 1, 1, Holiday, "New Year's Day 2032"},
      {2032, 1, 2, Normal, "a Friday of 2032"},
      {2100, 1, 1, Normal, "New Year's Day past the holiday table"},
      {2100, 1, 2, Saturday, "a Saturday of 2100"},
      {2100, 1, 3, Holiday, "a Sunday of 2100"},
  };
  for (const auto& c : cases) {
    ColorRecordingContext dc;
    SelectDayColor(dc, colors, Day(c.year, c.month, c.day));
    // The colour has to be set exactly once per call; setting a wrong one and then correcting it
    // would fail.
    ASSERT_EQ(dc.calls.size(), 1u) << c.why;
    EXPECT_EQ(dc.calls[0], c.expected)
        << c.year << "-" << c.month << "-" << c.day << " (" << c.why << ")";
  }
}

TEST(DayColor, SelectDayColorOverAYear) {
  const TextColors colors{Normal, Holiday, Saturday};
  for (chr::sys_days d{chr::year{2008} / chr::January / 1};
       d <= chr::sys_days{chr::year{2008} / chr::December / 31}; d += chr::days{1}) {
    const chr::year_month_day ymd{d};
    // chrono's month and day convert explicitly to unsigned only, hence the two casts.
    const int month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    const int day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    COLORREF expected = Normal;
    // Asked before Saturday because a holiday wins, as on Saturday 3 May 2008. There is no branch
    // for Sundays, so this relies on IsHoliday being true for them too.
    if (IsHoliday(Day(2008, month, day))) {
      expected = Holiday;
    } else if (chr::weekday{d} == chr::Saturday) {
      expected = Saturday;
    }
    ColorRecordingContext dc;
    SelectDayColor(dc, colors, Day(2008, month, day));
    EXPECT_EQ(dc.current, expected) << month << "-" << day;
  }
}

TEST(DayColor, HolidaysOtherThanTheBuiltInTable) {
  const TextColors colors{Normal, Holiday, Saturday};
  // March 2008: 20 March is a built-in holiday (a Thursday).
  MonthHolidays none;
  // With the table off and no bit set, Sundays are the only holidays left.
  none.builtin = false;
  MonthHolidays marked = none;
  // Bit n stands for day n, and bit 0 is not used. The mask carries no month or year, so the same
  // one serves March 2008 and March 2032. The literals are unsigned because day 31 takes the top
  // bit.
  marked.days = (1u << 3) | (1u << 8) | (1u << 31);
  struct {
    const MonthHolidays* holidays;
    int year, month, day;
    COLORREF expected;
    const char* why;
  } cases[] = {
      {&none, 2008, 3, 20, Normal, "the built-in holiday is not one"},
      {&none, 2008, 3, 23, Holiday, "Sundays stay holidays"},
      {&none, 2008, 3, 22, Saturday, "Saturday"},
      {&none, 2032, 3, 20, Saturday, "2032: the built-in equinox is not one"},
      {&marked, 2008, 3, 3, Holiday, "marked Monday"},
      {&marked, 2008, 3, 8, Holiday, "marked Saturday"},
      {&marked, 2008, 3, 31, Holiday, "marked last day"},
      {&marked, 2008, 3, 20, Normal, "not marked"},
      {&marked, 2008, 3, 15, Saturday, "Saturday not marked"},
      {&marked, 2032, 3, 3, Holiday, "marked day of 2032"},
      {&marked, 2032, 3, 4, Normal, "unmarked Thursday of 2032"},
  };
  for (const auto& c : cases) {
    ColorRecordingContext dc;
    SelectDayColor(dc, colors, *c.holidays, Day(c.year, c.month, c.day));
    ASSERT_EQ(dc.calls.size(), 1u) << c.why;
    EXPECT_EQ(dc.calls[0], c.expected) << c.why;
  }
  // The built-in choice is the table, day for day.
  for (int day = 1; day <= 31; ++day) {
    ColorRecordingContext table, chosen;
    SelectDayColor(table, colors, Day(2008, 3, day));
    SelectDayColor(chosen, colors, MonthHolidays{}, Day(2008, 3, day));
    EXPECT_EQ(chosen.calls, table.calls) << day;
  }
}

}  // namespace
}  // namespace wendalore
