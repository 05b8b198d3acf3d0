#include "calendar/dates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <vector>

#include "support/dates.h"

namespace wendalore {
namespace {

namespace chr = std::chrono;

constexpr chr::sys_days Epoch = chr::year{1904} / chr::January / 1;

chr::year_month_day DateOf(DayNumber n) {
  return chr::year_month_day{Epoch + chr::days{static_cast<int>(n)}};
}

std::int16_t I16(int value) { return static_cast<std::int16_t>(value); }

PackedDate Pack(int month, int day, int year) { return PackDate(I16(month), I16(day), I16(year)); }

TEST(CalendarDates, DaysInMonthAnswersZeroOutsideTheRange) {
  struct {
    int month, year, expected;
  } cases[] = {
      {2, 2000, 29}, {2, 1904, 29}, {2, 2031, 28},  {2, 2032, 0},  {1, 1903, 0},
      {13, 2008, 0}, {0, 2008, 0},  {12, 2031, 31}, {1, 1904, 31}, {4, 2008, 30},
      {-1, 2008, 0}, {1, -1904, 0}, {2, 1905, 28},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DaysInMonth(I16(c.month), I16(c.year)), c.expected)
        << "month " << c.month << " year " << c.year;
  }
}

TEST(CalendarDates, DaysInMonthAgreesWithTheGregorianCalendarOverTheRange) {
  for (int year = FirstYear; year <= LastYear; ++year) {
    for (unsigned month = 1; month <= 12; ++month) {
      const chr::year_month_day_last last{chr::year{year} / chr::month{month} / chr::last};
      EXPECT_EQ(DaysInMonth(I16(static_cast<int>(month)), I16(year)),
                static_cast<int>(static_cast<unsigned>(last.day())))
          << year << "-" << month;
    }
  }
}

TEST(CalendarDates, DayOfWeekKnownDatesAndRejections) {
  struct {
    int month, day, year, expected;
  } cases[] = {
      {1, 1, 1904, 5}, {2, 24, 2008, 0}, {2, 29, 2008, 5}, {12, 31, 2031, 3}, {2, 30, 2008, 0},
      {1, 0, 2008, 0}, {1, 32, 2008, 0}, {0, 1, 2008, 0},  {13, 1, 2008, 0},  {1, 1, 1903, 0},
      {1, 1, 2032, 0}, {2, 29, 2031, 0}, {1, -5, 2008, 0}, {3, 1, 2008, 6},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DayOfWeek(I16(c.month), I16(c.day), I16(c.year)), c.expected)
        << c.year << "-" << c.month << "-" << c.day;
  }
}

TEST(CalendarDates, WeekdayOrdinalCodeCounts) {
  struct {
    int month, day, year, expected;
  } cases[] = {
      {1, 14, 2008, 8},   // second Monday
      {1, 7, 2008, 1},    // first Monday
      {1, 21, 2008, 15},  // third Monday
      {1, 31, 2008, 32},  // fifth Thursday
      {2, 30, 2008, 28},  // rejected: weekday 0, still counted by week
      {1, 0, 2008, 0},    // (0 - 1) / 7 truncates to 0
      {1, -6, 2008, -7}, {1, -32768, 2008, -32767}, {1, 32767, 2008, 32760},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WeekdayOrdinalCode(I16(c.month), I16(c.day), I16(c.year)), c.expected)
        << c.year << "-" << c.month << "-" << c.day;
  }
}

TEST(CalendarDates, PackingAndKnownDayNumbers) {
  EXPECT_EQ(Pack(2, 24, 2008), 0xC168);
  EXPECT_EQ(PackedDateToDayNumber(0xC168), 38040u);
  struct {
    DayNumber number;
    int month, day, year;
  } cases[] = {
      {0, 1, 1, 1904},    {365, 12, 31, 1904},   {366, 1, 1, 1905}, {1460, 12, 31, 1907},
      {1461, 1, 1, 1908}, {46751, 12, 31, 2031}, {59, 2, 29, 1904}, {60, 3, 1, 1904},
  };
  for (const auto& c : cases) {
    PackedDate packed = 0xFFFF;
    DayNumberToPackedDate(c.number, &packed);
    EXPECT_EQ(packed, Pack(c.month, c.day, c.year)) << c.number;
    EXPECT_EQ(PackedDateToDayNumber(Pack(c.month, c.day, c.year)), c.number) << c.number;
  }
}

TEST(CalendarDates, WholeRangeAgreesWithTheGregorianCalendar) {
  std::vector<bool> seen(65536, false);
  for (DayNumber n = 0; n <= LastDayNumber; ++n) {
    const chr::year_month_day ymd = DateOf(n);
    const int year = static_cast<int>(ymd.year());
    const int month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    const int day = static_cast<int>(static_cast<unsigned>(ymd.day()));

    PackedDate packed = 0;
    DayNumberToPackedDate(n, &packed);
    ASSERT_EQ(PackedYear(packed), year) << n;
    ASSERT_EQ(PackedMonth(packed), month) << n;
    ASSERT_EQ(PackedDay(packed), day) << n;
    ASSERT_EQ(packed, Pack(month, day, year)) << n;
    ASSERT_EQ(PackedDateToDayNumber(packed), n) << n;
    ASSERT_FALSE(seen[packed]) << n;
    seen[packed] = true;

    const chr::weekday weekday{chr::sys_days{ymd}};
    ASSERT_EQ(DayOfWeek(I16(month), I16(day), I16(year)), static_cast<int>(weekday.c_encoding()))
        << n;
    const chr::year_month_weekday ymw{chr::sys_days{ymd}};
    ASSERT_EQ(WeekdayOrdinalCode(I16(month), I16(day), I16(year)),
              static_cast<int>(weekday.c_encoding() + 7 * (ymw.index() - 1)))
        << n;
  }
}

TEST(CalendarDates, OutOfRangeInputStaysInsideTheRange) {
  // Month fields 0 and 13-15 and day field 0 are never produced, but must not leave the range.
  for (std::uint32_t value = 0; value <= 0xFFFF; ++value) {
    ASSERT_LE(PackedDateToDayNumber(static_cast<PackedDate>(value)), LastDayNumber) << value;
  }
  for (DayNumber n : {LastDayNumber + 1, 100000u, std::numeric_limits<DayNumber>::max()}) {
    PackedDate packed = 0;
    DayNumberToPackedDate(n, &packed);
    EXPECT_EQ(packed, Pack(12, 31, 2031)) << n;
  }
  DayNumberToPackedDate(5, nullptr);
}

TEST(CalendarDates, AddDaysSaturatesAtBothEnds) {
  constexpr std::int32_t Min = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();
  struct {
    PackedDate from;
    std::int32_t delta;
    PackedDate expected;
  } cases[] = {
      {Pack(2, 28, 2008), 1, Pack(2, 29, 2008)},     {Pack(2, 28, 2008), 2, Pack(3, 1, 2008)},
      {Pack(12, 31, 2031), 1, Pack(12, 31, 2031)},   {Pack(1, 1, 1904), -1, Pack(1, 1, 1904)},
      {Pack(1, 1, 2008), -1, Pack(12, 31, 2007)},    {Pack(12, 31, 2031), Max, Pack(12, 31, 2031)},
      {Pack(1, 1, 1904), Max, Pack(12, 31, 2031)},   {Pack(12, 31, 2031), Min, Pack(1, 1, 1904)},
      {Pack(6, 15, 1990), -46751, Pack(1, 1, 1904)}, {Pack(1, 1, 1904), 46751, Pack(12, 31, 2031)},
      {Pack(1, 2, 1904), -1, Pack(1, 1, 1904)},
  };
  for (const auto& c : cases) {
    PackedDate date = c.from;
    AddDays(&date, c.delta);
    EXPECT_EQ(date, c.expected) << std::hex << c.from << " by " << std::dec << c.delta;
  }
  // A zero step leaves even a value that is no date untouched.
  PackedDate odd = 0xFFFF;
  AddDays(&odd, 0);
  EXPECT_EQ(odd, 0xFFFF);
  AddDays(nullptr, 5);
}

TEST(CalendarDates, AddDaysMatchesTheGregorianCalendarForEveryDay) {
  const std::int32_t deltas[] = {1, -1, 7, -7, 365, -366, 1461, -1461, 10000, -10000};
  for (DayNumber n = 0; n <= LastDayNumber; ++n) {
    PackedDate start = 0;
    DayNumberToPackedDate(n, &start);
    for (std::int32_t delta : deltas) {
      std::int64_t target = static_cast<std::int64_t>(n) + delta;
      if (target < 0) target = 0;
      if (target > LastDayNumber) target = LastDayNumber;
      const chr::year_month_day ymd = DateOf(static_cast<DayNumber>(target));
      PackedDate date = start;
      AddDays(&date, delta);
      ASSERT_EQ(date, Pack(static_cast<int>(static_cast<unsigned>(ymd.month())),
                           static_cast<int>(static_cast<unsigned>(ymd.day())),
                           static_cast<int>(ymd.year())))
          << n << " by " << delta;
    }
  }
}

// A date whose other fields are all set, so that a change to any of them shows.
SYSTEMTIME Time(int year, int month, int day) {
  SYSTEMTIME st = testing::At(year, month, day, 13, 14, 15, 16);
  st.wDayOfWeek = 4;
  return st;
}

// The month-by-month stepping, written out as it reads.
void StepMonths(SYSTEMTIME* st, std::int64_t months) {
  if (months >= 0) {
    for (std::int64_t i = 0; i < months; ++i) {
      st->wMonth = static_cast<std::uint16_t>(st->wMonth + 1);
      if (st->wMonth >= 13) {
        st->wMonth = 1;
        st->wYear = static_cast<std::uint16_t>(st->wYear + 1);
      }
    }
  } else {
    for (std::int64_t i = 0; i < -months; ++i) {
      st->wMonth = static_cast<std::uint16_t>(st->wMonth - 1);
      if (st->wMonth == 0) {
        st->wMonth = 12;
        st->wYear = static_cast<std::uint16_t>(st->wYear - 1);
      }
    }
  }
  const int length =
      DaysInMonth(static_cast<std::int16_t>(st->wMonth), static_cast<std::int16_t>(st->wYear));
  if (st->wDay > length) st->wDay = static_cast<std::uint16_t>(length);
}

::testing::AssertionResult SameTime(const SYSTEMTIME& a, const SYSTEMTIME& b) {
  if (a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay &&
      a.wDayOfWeek == b.wDayOfWeek && a.wHour == b.wHour && a.wMinute == b.wMinute &&
      a.wSecond == b.wSecond && a.wMilliseconds == b.wMilliseconds) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << a.wYear << "-" << a.wMonth << "-" << a.wDay << " vs "
                                       << b.wYear << "-" << b.wMonth << "-" << b.wDay;
}

TEST(CalendarDates, ShiftMonthsClampsTheDay) {
  struct {
    int year, month, day;
    std::int32_t months;
    int toYear, toMonth, toDay;
  } cases[] = {
      {2008, 1, 31, 1, 2008, 2, 29},     {2008, 1, 15, -1, 2007, 12, 15},
      {2007, 12, 10, 13, 2009, 1, 10},   {2031, 12, 15, 1, 2032, 1, 0},
      {1904, 1, 15, -1, 1903, 12, 0},    {2008, 3, 31, -1, 2008, 2, 29},
      {2008, 5, 31, 0, 2008, 5, 31},     {2008, 2, 31, 0, 2008, 2, 29},
      {2008, 12, 31, -12, 2007, 12, 31}, {2008, 1, 31, 13, 2009, 2, 28},
  };
  for (const auto& c : cases) {
    SYSTEMTIME st = Time(c.year, c.month, c.day);
    ShiftMonths(&st, c.months);
    EXPECT_TRUE(SameTime(st, Time(c.toYear, c.toMonth, c.toDay)))
        << c.year << "-" << c.month << "-" << c.day << " by " << c.months;
  }
  ShiftMonths(nullptr, 3);
}

TEST(CalendarDates, ShiftMonthsMatchesTheGregorianCalendar) {
  for (int year = FirstYear; year <= LastYear; year += 3) {
    for (int month = 1; month <= 12; ++month) {
      for (std::int32_t months = -40; months <= 40; ++months) {
        const chr::year_month target =
            chr::year{year} / chr::month{static_cast<unsigned>(month)} + chr::months{months};
        const int toYear = static_cast<int>(target.year());
        const int toMonth = static_cast<int>(static_cast<unsigned>(target.month()));
        int toDay = 31;
        if (toYear >= FirstYear && toYear <= LastYear) {
          toDay = std::min(toDay, static_cast<int>(static_cast<unsigned>(
                                      chr::year_month_day_last{target / chr::last}.day())));
        } else {
          toDay = 0;
        }
        SYSTEMTIME st = Time(year, month, 31);
        ShiftMonths(&st, months);
        ASSERT_TRUE(SameTime(st, Time(toYear, toMonth, toDay)))
            << year << "-" << month << " by " << months;
      }
    }
  }
}

TEST(CalendarDates, ShiftMonthsEqualsSteppingForAnyStartAndCount) {
  const int months[] = {0, 1, 2, 11, 12, 13, 14, 100, 32767, 40000, 65534, 65535};
  const int years[] = {0, 1904, 2008, 65535};
  const std::int64_t counts[] = {0,      1,      -1,     2,       -2,     11,     -11,
                                 12,     -12,    13,     -13,     25,     -25,    65522,
                                 -65522, 65523,  -65523, 65524,   -65524, 65525,  -65525,
                                 70000,  -70000, 786431, -786431, 786432, -786432};
  for (int year : years) {
    for (int month : months) {
      for (std::int64_t count : counts) {
        SYSTEMTIME expected = Time(year, month, 29);
        StepMonths(&expected, count);
        SYSTEMTIME st = Time(year, month, 29);
        ShiftMonths(&st, static_cast<std::int32_t>(count));
        ASSERT_TRUE(SameTime(st, expected)) << year << "-" << month << " by " << count;
      }
    }
  }
}

TEST(CalendarDates, ShiftMonthsByExtremeCountsRepeatsEveryWrapOfTheYear) {
  // The 16-bit year makes 12 x 65536 months a full period of the stepping, so the extreme
  // counts can be checked against stepping by their remainder.
  constexpr std::int64_t Period = 12 * 65536;
  const std::int64_t counts[] = {
      std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min(),
      std::numeric_limits<std::int32_t>::max() - 5, std::numeric_limits<std::int32_t>::min() + 7};
  for (int month : {0, 1, 7, 12, 13, 65535}) {
    for (std::int64_t count : counts) {
      std::int64_t rest = count % Period;
      SYSTEMTIME expected = Time(2008, month, 31);
      StepMonths(&expected, rest);
      SYSTEMTIME st = Time(2008, month, 31);
      ShiftMonths(&st, static_cast<std::int32_t>(count));
      ASSERT_TRUE(SameTime(st, expected)) << month << " by " << count;
    }
  }
}

TEST(CalendarDates, IsoWeekNumber) {
  struct {
    int year, month, day, week;
  } cases[] = {
      {2025, 12, 29, 1},   // Monday of week 1 of 2026
      {2027, 1, 1, 53},    // Friday of week 53 of 2026
      {2026, 12, 28, 53},  // its Monday
      {2027, 1, 4, 1},
      {2027, 1, 3, 53},  // a Sunday ends its week
      {2008, 3, 5, 10},
      {2004, 12, 31, 53},
      {2005, 1, 2, 53},
      {2005, 1, 3, 1},
      {2010, 1, 3, 53},
      {2008, 12, 29, 1},
      // Days counted from the 1st: before it and past the month's end.
      {2026, 1, -2, 1},    // 29 December 2025
      {2026, 12, 32, 53},  // 1 January 2027
      {2027, 1, 0, 53},    // 31 December 2026
      {1904, 1, -3, 53},   // 28 December 1903, a Monday: week 53 of 1903
      {2031, 12, 31, 1},   // a Wednesday in week 1 of 2032
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsoWeekNumber(c.year, c.month, c.day), c.week)
        << c.year << "-" << c.month << "-" << c.day;
  }
}

TEST(CalendarDates, IsoWeekNumberOverTheRange) {
  namespace chr = std::chrono;
  // Each Monday starts the next week, back to 1 after the last week of a year.
  int week = IsoWeekNumber(1904, 1, 4);
  EXPECT_EQ(week, 1);
  for (chr::sys_days d{chr::year{1904} / chr::January / 11};
       d <= chr::sys_days{chr::year{2031} / chr::December / 31}; d += chr::days{7}) {
    const chr::year_month_day ymd{d};
    const int next = IsoWeekNumber(static_cast<int>(ymd.year()),
                                   static_cast<int>(static_cast<unsigned>(ymd.month())),
                                   static_cast<int>(static_cast<unsigned>(ymd.day())));
    if (next != week + 1) {
      ASSERT_EQ(next, 1) << static_cast<int>(ymd.year());
      ASSERT_TRUE(week == 52 || week == 53);
      // The first week is the one that holds 4 January: its Monday is 29 December at the
      // earliest.
      const int distance = static_cast<int>(
          (d - chr::sys_days{chr::year_month_day{d + chr::days{7}}.year() / chr::January / 4})
              .count());
      ASSERT_TRUE(distance >= -6 && distance <= 0) << distance;
    }
    week = next;
  }
}

}  // namespace
}  // namespace wendalore
