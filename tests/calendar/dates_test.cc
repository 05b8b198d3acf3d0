/*
 * Tests the CivilDate type, its ISO week numbers, the holiday lookup and the crossing to and from
 * SYSTEMTIME. Valid dates run from 1 January 1583 to 31 December 9999: Of refuses anything else,
 * Clamped pulls it into range, and the arithmetic stops at the ends. Tables pin single edges,
 * while long walks compare results with a source that does not use CivilDate, either the leap rule
 * written out here or std::chrono. Both the expected and the starting dates are mostly built
 * through Of, so a fault there shows up in many tests at once.
 */
#include "calendar/dates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "calendar/holidays.h"
#include "support/dates.h"

namespace wendalore {
namespace {

namespace chr = std::chrono;

// Goes through Of, so it can build valid dates only; a wrong one in a table fails here and is
// named by its numbers.
CivilDate Date(int year, int month, int day) {
  const std::optional<CivilDate> date = CivilDate::Of(year, month, day);
  EXPECT_TRUE(date.has_value()) << year << "-" << month << "-" << day;
  return date.value_or(CivilDate());
}

std::string Text(CivilDate d) {
  return std::to_string(d.Year()) + "-" + std::to_string(d.Month()) + "-" +
         std::to_string(d.Day());
}

// The leap-year rule written out, independent of std::chrono.
bool Leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// month must be 1 to 12, as it indexes the table directly. February's entry of 28 is overridden in
// leap years before the table is read.
int Length(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && Leap(year) ? 29 : kDays[month - 1];
}

// The dates across the edges a 7-bit year and a leap rule of every fourth year had.
TEST(CalendarDates, AcrossTheOldEdges) {
  struct {
    int year, month, day;
    // Weekdays count from Sunday as 0. The week is the ISO one and may belong to a neighboring
    // year: 31 December 2031 is a Wednesday whose Thursday falls in 2032, so it is in week 1,
    // while Friday, 1 January 2100 is still in week 53 of 2099.
    int length, weekday, week;
    int nextYear, nextMonth, nextDay;  // one month on
    bool holiday;
  } cases[] = {
      {2031, 12, 31, 31, 3, 1, 2032, 1, 31, false},
      {2032, 1, 1, 31, 4, 1, 2032, 2, 1, true},     // New Year's Day
      {2032, 1, 31, 31, 6, 5, 2032, 2, 29, false},  // 2032 is a leap year
      {2032, 2, 29, 29, 0, 9, 2032, 3, 29, true},   // a Sunday
      {2032, 3, 1, 31, 1, 10, 2032, 4, 1, false},
      {2032, 3, 20, 31, 6, 12, 2032, 4, 20, true},  // the vernal equinox
      {2099, 12, 31, 31, 4, 53, 2100, 1, 31, false},
      {2100, 1, 1, 31, 5, 53, 2100, 2, 1, false},   // past the holiday table
      {2100, 1, 3, 31, 0, 53, 2100, 2, 3, true},    // Sundays still are holidays
      {2100, 1, 31, 31, 0, 4, 2100, 2, 28, true},
      {2100, 2, 28, 28, 0, 8, 2100, 3, 28, true},   // 2100 is no leap year
      {2100, 3, 1, 31, 1, 9, 2100, 4, 1, false},
      {2100, 3, 22, 31, 1, 12, 2100, 4, 22, false},  // no equinox day past 2099
      {2400, 2, 29, 29, 2, 9, 2400, 3, 29, false},  // 2400 is a leap year
      {2000, 2, 29, 29, 2, 9, 2000, 3, 29, false},
      {1904, 1, 1, 31, 5, 53, 1904, 2, 1, true},
      {1903, 12, 31, 31, 4, 53, 1904, 1, 31, false},  // before the holiday table
      {1903, 12, 27, 31, 0, 52, 1904, 1, 27, true},
      {1900, 2, 28, 28, 3, 9, 1900, 3, 28, false},  // 1900 is no leap year
      {1583, 1, 1, 31, 6, 52, 1583, 2, 1, false},
      {9999, 12, 31, 31, 5, 52, 9999, 12, 31, false},  // the last month holds
      {2008, 2, 24, 29, 0, 8, 2008, 3, 24, true},
      {2008, 1, 14, 31, 1, 3, 2008, 2, 14, true},  // second Monday
  };
  for (const auto& c : cases) {
    const CivilDate date = Date(c.year, c.month, c.day);
    const std::string name = Text(date);
    EXPECT_EQ(date.Year(), c.year) << name;
    EXPECT_EQ(date.Month(), c.month) << name;
    EXPECT_EQ(date.Day(), c.day) << name;
    EXPECT_EQ(date.DaysInMonth(), c.length) << name;
    EXPECT_EQ(date.Weekday(), c.weekday) << name;
    EXPECT_EQ(date.IsoWeekNumber(), c.week) << name;
    // One month on keeps the day number where the target month has it and otherwise takes that
    // month's last day: 31 January 2032 gives 29 February, and 31 January 2100 gives 28 February.
    EXPECT_EQ(date.ShiftMonths(1), Date(c.nextYear, c.nextMonth, c.nextDay)) << name;
    EXPECT_EQ(IsHoliday(date), c.holiday) << name;
  }
}

TEST(CalendarDates, OfRejectsWhatNamesNoDayOfTheRange) {
  struct {
    // The numbers are 64 bits wide so that the extreme ones reach Of unchanged; a year or month
    // narrowed before the range check could wrap around to one that looks valid.
    std::int64_t year, month, day;
    bool valid;
  } cases[] = {
      {2008, 2, 29, true},   {2008, 2, 30, false},  {2100, 2, 29, false}, {2400, 2, 29, true},
      {2032, 2, 29, true},   {2031, 2, 29, false},  {2008, 0, 1, false},  {2008, 13, 1, false},
      {2008, 1, 0, false},   {2008, 1, 32, false},  {2008, 4, 31, false}, {1582, 12, 31, false},
      {1583, 1, 1, true},    {9999, 12, 31, true},  {10000, 1, 1, false}, {-2008, 1, 1, false},
      {std::numeric_limits<std::int64_t>::max(), 1, 1, false},
      {2008, std::numeric_limits<std::int64_t>::min(), 1, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CivilDate::Of(c.year, c.month, c.day).has_value(), c.valid)
        << c.year << "-" << c.month << "-" << c.day;
  }
}

// The day is held to the length of the month that results once year and month are in range: 31
// February 2008 becomes the 29th, and month 99 with day 99 becomes 31 December.
TEST(CalendarDates, ClampedHoldsEachNumberToItsRange) {
  struct {
    std::int64_t year, month, day;
    int toYear, toMonth, toDay;
  } cases[] = {
      {2008, 2, 31, 2008, 2, 29},  {2100, 2, 29, 2100, 2, 28},  {2008, 0, 0, 2008, 1, 1},
      {2008, 99, 99, 2008, 12, 31}, {1, 6, 15, 1583, 6, 15},     {65535, 6, 15, 9999, 6, 15},
      {2032, 1, 6, 2032, 1, 6},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CivilDate::Clamped(c.year, c.month, c.day), Date(c.toYear, c.toMonth, c.toDay))
        << c.year << "-" << c.month << "-" << c.day;
  }
}

// Walks every day of the range with a counter of its own and compares every answer.
TEST(CalendarDates, EveryDayOfTheRangeAgreesWithTheLeapRuleWrittenOut) {
  int year = CivilDate::kFirstYear, month = 1, day = 1;
  int weekday = 6;  // 1 January 1583 was a Saturday
  CivilDate date = CivilDate::First();
  for (;;) {
    const std::string name = std::to_string(year) + "-" + std::to_string(month) + "-" +
                             std::to_string(day);
    ASSERT_EQ(date.Year(), year) << name;
    ASSERT_EQ(date.Month(), month) << name;
    ASSERT_EQ(date.Day(), day) << name;
    ASSERT_EQ(date.Weekday(), weekday) << name;
    ASSERT_EQ(date.DaysInMonth(), Length(year, month)) << name;
    // Weekday plus seven for each full week of the month already past. Monday, 14 January 2008 has
    // (14 - 1) / 7 = 1, so its code is 1 + 7 = 8, the second Monday.
    ASSERT_EQ(date.WeekdayOrdinalCode(), weekday + 7 * ((day - 1) / 7)) << name;
    ASSERT_EQ(CivilDate::Of(year, month, day), date) << name;
    // Must come before the step: AddDays holds at the last day, so next would equal date and the
    // ASSERT_LT below would fail.
    if (date == CivilDate::Last()) break;
    const CivilDate next = date.AddDays(1);
    ASSERT_LT(date, next) << name;
    // Stepping back must undo the step forward, which checks both directions across every month
    // and year end.
    ASSERT_EQ(next.AddDays(-1), date) << name;
    date = next;
    weekday = (weekday + 1) % 7;
    // The counter carries by hand from day to month to year with Length, so it owes nothing to the
    // code under test.
    if (++day > Length(year, month)) {
      day = 1;
      if (++month > 12) {
        month = 1;
        ++year;
      }
    }
  }
  // The loop ends when date reaches its last day; this confirms that the hand-kept year got there
  // with it.
  EXPECT_EQ(year, CivilDate::kLastYear);
  EXPECT_EQ(CivilDate::Last(), Date(9999, 12, 31));
}

// The extreme deltas would overflow if they were simply added to a day count, so they have to be
// held to the range instead. The case of 146097 days is one full Gregorian cycle, 400 * 365 + 97
// leap days, and therefore lands on the same day and month 400 years later.
TEST(CalendarDates, AddDaysHoldsAtBothEnds) {
  constexpr std::int64_t Min = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t Max = std::numeric_limits<std::int64_t>::max();
  struct {
    CivilDate from;
    std::int64_t delta;
    CivilDate expected;
  } cases[] = {
      {Date(2008, 2, 28), 1, Date(2008, 2, 29)},    {Date(2008, 2, 28), 2, Date(2008, 3, 1)},
      {Date(2031, 12, 31), 1, Date(2032, 1, 1)},    {Date(1904, 1, 1), -1, Date(1903, 12, 31)},
      {Date(2100, 2, 28), 1, Date(2100, 3, 1)},     {Date(2400, 2, 28), 1, Date(2400, 2, 29)},
      {Date(2008, 5, 5), 0, Date(2008, 5, 5)},      {Date(9999, 12, 31), 1, Date(9999, 12, 31)},
      {Date(1583, 1, 1), -1, Date(1583, 1, 1)},     {Date(2008, 5, 5), Max, Date(9999, 12, 31)},
      {Date(2008, 5, 5), Min, Date(1583, 1, 1)},    {Date(9999, 12, 31), Min, Date(1583, 1, 1)},
      {Date(1583, 1, 1), Max, Date(9999, 12, 31)},  {Date(2008, 5, 5), 146097, Date(2408, 5, 5)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.from.AddDays(c.delta), c.expected) << Text(c.from) << " by " << c.delta;
  }
}

TEST(CalendarDates, ShiftMonthsHoldsTheDayAtTheMonthsEnd) {
  // These are the 32-bit limits, kept in 64-bit variables to match the months column.
  constexpr std::int64_t Min = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t Max = std::numeric_limits<std::int32_t>::max();
  // Past either end the month stops at January 1583 or December 9999 but the day number stays: 30
  // November 9999 plus five months is 30 December, not the 31st. Within the range the months carry
  // into years, so 10 December 2007 plus 13 is 10 January 2009.
  struct {
    CivilDate from;
    std::int64_t months;
    CivilDate expected;
  } cases[] = {
      {Date(2008, 1, 31), 1, Date(2008, 2, 29)},     {Date(2008, 1, 15), -1, Date(2007, 12, 15)},
      {Date(2007, 12, 10), 13, Date(2009, 1, 10)},   {Date(2031, 12, 15), 1, Date(2032, 1, 15)},
      {Date(2031, 12, 31), 2, Date(2032, 2, 29)},    {Date(2032, 1, 31), -1, Date(2031, 12, 31)},
      {Date(1904, 1, 15), -1, Date(1903, 12, 15)},   {Date(2008, 3, 31), -1, Date(2008, 2, 29)},
      {Date(2008, 5, 31), 0, Date(2008, 5, 31)},     {Date(2008, 12, 31), -12, Date(2007, 12, 31)},
      {Date(2008, 1, 31), 13, Date(2009, 2, 28)},    {Date(2100, 1, 31), 1, Date(2100, 2, 28)},
      {Date(2099, 12, 31), 2, Date(2100, 2, 28)},    {Date(2399, 12, 31), 2, Date(2400, 2, 29)},
      {Date(2026, 12, 24), 1200, Date(2126, 12, 24)}, {Date(2026, 12, 24), Max, Date(9999, 12, 24)},
      {Date(2026, 12, 24), Min, Date(1583, 1, 24)},  {Date(9999, 12, 31), 1, Date(9999, 12, 31)},
      {Date(1583, 1, 31), -1, Date(1583, 1, 31)},    {Date(9999, 11, 30), 5, Date(9999, 12, 30)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.from.ShiftMonths(c.months), c.expected) << Text(c.from) << " by " << c.months;
  }
}

TEST(CalendarDates, ShiftMonthsMatchesTheGregorianCalendar) {
  // Shifts of up to 40 months from these years stay well inside the range of CivilDate, so its
  // ends never come into play and std::chrono can serve as the reference. Stepping by seven years
  // keeps the loop short and still meets leap and common years.
  for (int year = 1600; year <= 2500; year += 7) {
    for (int month = 1; month <= 12; ++month) {
      for (std::int32_t months = -40; months <= 40; ++months) {
        // A year and month without a day carry cleanly over year ends; the day is worked out
        // separately below.
        const chr::year_month target =
            chr::year{year} / chr::month{static_cast<unsigned>(month)} + chr::months{months};
        const int toYear = static_cast<int>(target.year());
        const int toMonth = static_cast<int>(static_cast<unsigned>(target.month()));
        // From the last day of the month: the same day number, or the target month's end.
        const int fromDay = Length(year, month);
        const CivilDate shifted = Date(year, month, fromDay).ShiftMonths(months);
        // Starting from a month's last day makes the cut happen whenever the target is shorter:
        // from the 31st into a 30-day month, min(31, 30) gives the 30th.
        ASSERT_EQ(shifted, Date(toYear, toMonth, std::min(fromDay, Length(toYear, toMonth))))
            << year << "-" << month << " by " << months;
      }
    }
  }
}

// An ISO week belongs to the year that holds its Thursday. Monday, 29 December 2025 has its
// Thursday on 1 January 2026 and so starts week 1, while Friday, 1 January 2027 has its Thursday
// on 31 December 2026 and stays in week 53.
TEST(CalendarDates, IsoWeekNumber) {
  struct {
    int year, month, day, week;
  } cases[] = {
      {2025, 12, 29, 1},   // Monday of week 1 of 2026
      {2027, 1, 1, 53},    // Friday of week 53 of 2026
      {2026, 12, 28, 53},  // its Monday
      {2027, 1, 4, 1},     {2027, 1, 3, 53},  // a Sunday ends its week
      {2008, 3, 5, 10},    {2004, 12, 31, 53}, {2005, 1, 2, 53}, {2005, 1, 3, 1},
      {2010, 1, 3, 53},    {2008, 12, 29, 1},
      {1903, 12, 28, 53},  // a Monday: week 53 of 1903
      {2031, 12, 31, 1},   // a Wednesday in week 1 of 2032
      {2032, 12, 27, 53},  {2033, 1, 2, 53},   {2100, 1, 4, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Date(c.year, c.month, c.day).IsoWeekNumber(), c.week)
        << c.year << "-" << c.month << "-" << c.day;
  }
}

TEST(CalendarDates, IsoWeekNumberOverTheRange) {
  // Each Monday starts the next week, back to 1 after the last week of a year.
  CivilDate monday = Date(1583, 1, 3);
  // The walk moves seven days at a time, so it has to start on a Monday to stay on Mondays. 3
  // January 1583 is the first one in the range, and its week holds 4 January, hence week 1.
  ASSERT_EQ(monday.Weekday(), 1);
  int week = monday.IsoWeekNumber();
  EXPECT_EQ(week, 1);
  int weeks = 0;
  for (;; ++weeks) {
    const CivilDate next = monday.AddDays(7);
    // Past the last Monday the step stops at 31 December 9999.
    if (next.Weekday() != 1) break;
    const int nextWeek = next.IsoWeekNumber();
    // A number that does not go up by one can only be the return to 1, and only after week 52 or
    // 53.
    if (nextWeek != week + 1) {
      ASSERT_EQ(nextWeek, 1) << Text(next);
      ASSERT_TRUE(week == 52 || week == 53) << Text(monday);
      // The first week is the one that holds 4 January.
      const CivilDate thursday = next.AddDays(3);
      // A Thursday from the 1st to the 7th is the same as a week that holds 4 January. If a year
      // ran one week too long, the Thursday here would be the 8th or later.
      ASSERT_TRUE(thursday.Month() == 1 && thursday.Day() >= 1 && thursday.Day() <= 7)
          << Text(next);
    }
    monday = next;
    week = nextWeek;
  }
  // The last day of the range is a Friday, which puts the last Monday four days before it.
  EXPECT_EQ(monday, Date(9999, 12, 27));
  // Guards against a walk that ends early; some 8,400 years of 52 or 53 weeks come to well over
  // 400,000.
  EXPECT_GT(weeks, 400000);
}

TEST(CalendarDates, LocalTimeCrossesInOnePlace) {
  struct {
    int year, month, day;
    CivilDate expected;
  } cases[] = {
      {2032, 1, 6, Date(2032, 1, 6)},    {2008, 2, 29, Date(2008, 2, 29)},
      {2100, 2, 29, Date(2100, 2, 28)},  {1000, 1, 1, Date(1583, 1, 1)},
      {30000, 5, 5, Date(9999, 5, 5)},   {2008, 0, 0, Date(2008, 1, 1)},
  };
  for (const auto& c : cases) {
    // The time of day plays no part in the result. Fields that name no real day are held to the
    // range as in Clamped: 29 February 2100 becomes the 28th, and day 0 of month 0 becomes 1
    // January.
    SYSTEMTIME t = testing::At(c.year, c.month, c.day, 13, 14, 15);
    t.wDayOfWeek = 3;  // never read
    EXPECT_EQ(LocalDateOf(t), c.expected) << c.year << "-" << c.month << "-" << c.day;
  }
  // On the way back the weekday is worked out from the date: 29 February 2032 is a Sunday, so
  // wDayOfWeek must be 0. Reading the result again has to give the same date.
  const SYSTEMTIME back = LocalTimeOf(Date(2032, 2, 29), 23, 59, 59);
  EXPECT_EQ(back.wYear, 2032);
  EXPECT_EQ(back.wMonth, 2);
  EXPECT_EQ(back.wDay, 29);
  EXPECT_EQ(back.wDayOfWeek, 0);
  EXPECT_EQ(back.wHour, 23);
  EXPECT_EQ(back.wMinute, 59);
  EXPECT_EQ(back.wSecond, 59);
  EXPECT_EQ(LocalDateOf(back), Date(2032, 2, 29));
}

}  // namespace
}  // namespace wendalore
