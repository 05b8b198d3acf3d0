/*
 * Checks the holiday lookup from three sides: hand-picked dates with a reason beside each, the
 * equinox days, and a day-by-day comparison with a second statement of the rules. HolidaysOf
 * builds that second statement with std::chrono for one year, and the whole-range test walks the
 * year against it. Years outside 1904 to 2099 get their own test, because there the lookup is
 * expected to fall back to Sundays alone. The tests share no state and can run in any order.
 */
#include "calendar/holidays.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <set>

#include "calendar/dates.h"

namespace wendalore {
namespace {

namespace chr = std::chrono;

// Of gives an optional, and a default CivilDate stands in when it is empty. A row therefore tests
// what it says only if its year, month and day form a real date.
CivilDate Date(int year, int month, int day) {
  return CivilDate::Of(year, month, day).value_or(CivilDate());
}

bool Holiday(int year, int month, int day) { return IsHoliday(Date(year, month, day)); }

TEST(CalendarHolidays, EdgeCases) {
  // Many rows come in pairs around the substitute rule: a fixed holiday on a Sunday makes the
  // Monday after it a holiday too. 11 February 2007 was a Sunday, so the 12th counts; in 2008 the
  // 11th was itself a Monday, so the 12th does not. A Saturday holiday moves nothing, as 24
  // September 2012 shows.
  struct {
    int year, month, day, expected;
    const char* why;
  } cases[] = {
      {2008, 2, 24, 1, "Sunday"},
      {2008, 6, 15, 1, "Sunday in June"},
      {2008, 8, 31, 1, "Sunday in August"},
      {2032, 1, 6, 0, "a Tuesday of 2032"},
      {2032, 1, 1, 1, "New Year's Day 2032"},
      {2032, 1, 12, 1, "second Monday of January 2032"},
      {2099, 9, 23, 1, "autumnal equinox 2099, the table's last year"},
      {2100, 1, 1, 0, "New Year's Day past the table's years"},
      {2100, 1, 2, 0, "a Saturday past the table's years"},
      {2100, 1, 3, 1, "a Sunday past the table's years"},
      {1903, 12, 23, 0, "a Wednesday before the table's years"},
      {1903, 12, 27, 1, "a Sunday before the table's years"},
      {1904, 1, 1, 1, "New Year's Day of the table's first year"},
      {2008, 1, 1, 1, "New Year's Day on a Tuesday"},
      {2008, 1, 2, 0, "Wednesday after New Year's Day"},
      {2006, 1, 2, 1, "Monday after a Sunday New Year's Day"},
      {2008, 1, 14, 1, "second Monday of January"},
      {2008, 10, 13, 1, "second Monday of October"},
      {2008, 1, 7, 0, "first Monday of January"},
      {2008, 1, 21, 0, "third Monday of January"},
      {2008, 10, 20, 0, "third Monday of October"},
      {2007, 2, 12, 1, "Monday after Foundation Day"},
      {2008, 2, 12, 0, "Tuesday after Foundation Day"},
      {2008, 3, 20, 1, "vernal equinox 2008"},
      {2008, 3, 21, 0, "day after the vernal equinox 2008"},
      {1979, 3, 20, 1, "vernal equinox 1979, truncating division"},
      {1979, 3, 21, 0, "not the vernal equinox 1979"},
      {2008, 9, 23, 1, "autumnal equinox 2008"},
      {2012, 9, 22, 1, "autumnal equinox 2012"},
      {2012, 9, 23, 1, "Sunday"},
      {2012, 9, 24, 0, "Monday two days after a Saturday autumnal equinox"},
      {2007, 9, 24, 1, "Monday after a Sunday autumnal equinox"},
      {2008, 9, 15, 1, "third Monday of September"},
      {2008, 7, 21, 1, "third Monday of July"},
      {2008, 7, 14, 0, "second Monday of July"},
      {2008, 4, 29, 1, "Showa Day"},
      {2008, 5, 6, 0, "Tuesday after a Sunday 4 May"},
      {2009, 5, 6, 0, "Wednesday after a Sunday 3 May"},
      {2013, 5, 6, 1, "Monday 6 May"},
      {2008, 11, 3, 1, "Culture Day on a Monday"},
      {2008, 11, 4, 0, "Tuesday after Culture Day"},
      {2008, 11, 24, 1, "Monday after a Sunday Labour Thanksgiving Day"},
      {2007, 12, 24, 1, "Monday after a Sunday Emperor's Birthday"},
      {2008, 12, 24, 0, "Wednesday after the Emperor's Birthday"},
      {2008, 12, 25, 0, "Christmas is not one"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Holiday(c.year, c.month, c.day), c.expected != 0)
        << c.year << "-" << c.month << "-" << c.day << " (" << c.why << ")";
  }
}

// The sample years cover the different results, with 2092 standing for a vernal equinox as early
// as the 19th. The loop after them checks just the plausible range, so a shift by one day inside
// that range is caught by the samples alone.
TEST(CalendarHolidays, EquinoxDays) {
  struct {
    int year, vernal, autumnal;
  } cases[] = {
      {2008, 20, 23}, {2012, 20, 22}, {1979, 20, 23}, {2007, 21, 23}, {1980, 20, 23},
      {2032, 20, 22}, {2092, 19, 22}, {2099, 20, 23},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VernalEquinoxDay(c.year), c.vernal) << c.year;
    EXPECT_EQ(AutumnalEquinoxDay(c.year), c.autumnal) << c.year;
  }
  for (int year = kHolidayTableFirstYear; year <= kHolidayTableLastYear; ++year) {
    const int v = VernalEquinoxDay(year);
    const int a = AutumnalEquinoxDay(year);
    // The vernal equinox moves to 19 March in some years after 2031.
    EXPECT_TRUE(v == 20 || v == 21 || (year > 2031 && v == 19)) << year << ": " << v;
    EXPECT_TRUE(a == 22 || a == 23) << year << ": " << a;
  }
}

// These dates must hold from the first year of the table to the last, whatever the weekday. A rule
// that begins or ends in a particular year would fail here.
TEST(CalendarHolidays, FixedDaysInEveryYear) {
  const struct {
    int month, day;
  } fixed[] = {{1, 1}, {2, 11}, {4, 29}, {5, 3}, {5, 4}, {5, 5}, {11, 3}, {11, 23}, {12, 23}};
  for (int year = kHolidayTableFirstYear; year <= kHolidayTableLastYear; ++year) {
    for (const auto& f : fixed) {
      EXPECT_TRUE(Holiday(year, f.month, f.day))
          << year << "-" << f.month << "-" << f.day;
    }
  }
}

// The holiday rules restated in Gregorian calendar terms, the equinox days excepted.
std::set<chr::sys_days> HolidaysOf(int y) {
  const chr::year year{y};
  std::set<chr::sys_days> days;
  // Adds the date and, when the next day is a Monday, that day as well, which is the same as
  // asking whether the date is a Sunday. 23 November 2008 was a Sunday, so the 24th goes in too.
  auto fixedWithSubstitute = [&](chr::month m, unsigned d) {
    const chr::sys_days day{year / m / chr::day{d}};
    days.insert(day);
    const chr::sys_days next = day + chr::days{1};
    if (chr::weekday{next} == chr::Monday) days.insert(next);
  };
  fixedWithSubstitute(chr::January, 1);
  fixedWithSubstitute(chr::February, 11);
  // The equinox day comes from the library under test, so this set is no independent check of it.
  // EquinoxDays holds the known values.
  fixedWithSubstitute(chr::March, static_cast<unsigned>(VernalEquinoxDay(y)));
  fixedWithSubstitute(chr::April, 29);
  // 3 and 4 May need no substitute: the day after each is a holiday already. 6 May becomes one
  // just when 5 May is a Sunday, as in 2013, and not after a Sunday 4 May, as in 2008.
  days.insert(chr::sys_days{year / chr::May / 3});
  days.insert(chr::sys_days{year / chr::May / 4});
  fixedWithSubstitute(chr::May, 5);
  fixedWithSubstitute(chr::September, static_cast<unsigned>(AutumnalEquinoxDay(y)));
  fixedWithSubstitute(chr::November, 3);
  fixedWithSubstitute(chr::November, 23);
  fixedWithSubstitute(chr::December, 23);
  // Monday[2] is the second Monday of the month whatever its date, for example 14 January 2008.
  days.insert(chr::sys_days{year / chr::January / chr::Monday[2]});
  days.insert(chr::sys_days{year / chr::October / chr::Monday[2]});
  days.insert(chr::sys_days{year / chr::July / chr::Monday[3]});
  days.insert(chr::sys_days{year / chr::September / chr::Monday[3]});
  // Sundays may already be in the set as fixed holidays or equinox days; the set keeps one copy,
  // so the order of the inserts does not matter.
  for (chr::sys_days d{year / chr::January / 1}; d <= chr::sys_days{year / chr::December / 31};
       d += chr::days{1}) {
    if (chr::weekday{d} == chr::Sunday) days.insert(d);
  }
  return days;
}

// Compares 196 years day by day, more than 71,000 dates. ASSERT stops at the first difference, so
// one wrong rule does not print a failure for each year it touches.
TEST(CalendarHolidays, WholeRangeAgreesWithTheRulesRestated) {
  for (int y = kHolidayTableFirstYear; y <= kHolidayTableLastYear; ++y) {
    const std::set<chr::sys_days> holidays = HolidaysOf(y);
    for (chr::sys_days d{chr::year{y} / chr::January / 1};
         d <= chr::sys_days{chr::year{y} / chr::December / 31}; d += chr::days{1}) {
      const chr::year_month_day ymd{d};
      // chrono's month and day convert explicitly to unsigned and not to int, hence the two casts.
      const int month = static_cast<int>(static_cast<unsigned>(ymd.month()));
      const int day = static_cast<int>(static_cast<unsigned>(ymd.day()));
      ASSERT_EQ(Holiday(y, month, day), holidays.count(d) != 0) << y << "-" << month << "-" << day;
    }
  }
}

// The years lie on both sides of the table, some next to its edges and some far off. 1900 and 2100
// have no 29 February while 2400 has one, so a slip in the leap year rule would move the Sundays
// after it.
TEST(CalendarHolidays, OutsideTheTablesYearsOnlySundays) {
  for (int y : {1583, 1900, 1903, 2100, 2101, 2400, 9999}) {
    for (chr::sys_days d{chr::year{y} / chr::January / 1};
         d <= chr::sys_days{chr::year{y} / chr::December / 31}; d += chr::days{1}) {
      const chr::year_month_day ymd{d};
      const int month = static_cast<int>(static_cast<unsigned>(ymd.month()));
      const int day = static_cast<int>(static_cast<unsigned>(ymd.day()));
      ASSERT_EQ(Holiday(y, month, day), chr::weekday{d} == chr::Sunday)
          << y << "-" << month << "-" << day;
    }
  }
  // Both end years belong to the table; the years just outside it do not.
  EXPECT_FALSE(HolidayTableCovers(1903));
  EXPECT_TRUE(HolidayTableCovers(1904));
  EXPECT_TRUE(HolidayTableCovers(2099));
  EXPECT_FALSE(HolidayTableCovers(2100));
}

}  // namespace
}  // namespace wendalore
