/*
 * Decides whether a day is drawn as a holiday, by rule rather than from a list of dates. Sundays
 * are settled first, then years outside the table are turned away, and the rest is decided month
 * by month from fixed days, weekday codes and the computed equinoxes.
 */
#include "calendar/holidays.h"

namespace wendalore {
namespace {

// Values of WeekdayOrdinalCode: Monday is 1, plus 7 for the second and 14 for the third.
constexpr int SecondMonday = 8;
constexpr int ThirdMonday = 15;

// The equinox formula, with the year count since 1980 divided by 4 truncating toward zero, also
// for the years before 1980.
int EquinoxDay(double base, int year) {
  const int e = year - 1980;
  const double p = base + 0.242194 * static_cast<double>(e);
  const int q = e / 4;
  // For March 2024, e is 44: 20.8431 + 10.6565 - 11 = 20.4996, cut to the 20th.
  return static_cast<int>(p - static_cast<double>(q));
}

}  // namespace

bool HolidayTableCovers(int year) {
  return year >= kHolidayTableFirstYear && year <= kHolidayTableLastYear;
}

int VernalEquinoxDay(int year) { return EquinoxDay(20.8431, year); }
int AutumnalEquinoxDay(int year) { return EquinoxDay(23.2488, year); }

bool IsHoliday(CivilDate date) {
  const int weekday = date.Weekday();
  if (weekday == 0) return true;
  const int year = date.Year();
  if (!HolidayTableCovers(year)) return false;
  const int day = date.Day();
  const int code = date.WeekdayOrdinalCode();
  const bool monday = weekday == 1;
  switch (date.Month()) {
    case 1:
      // A Monday the 2nd means the 1st was a Sunday, so the holiday carries over; the other "day
      // after" tests work the same way.
      return day == 1 || (day == 2 && monday) || code == SecondMonday;
    case 2:
      return day == 11 || (day == 12 && monday);
    case 3: {
      const int v = VernalEquinoxDay(year);
      return day == v || (day == v + 1 && monday);
    }
    case 4:
      return day == 29 || (day == 30 && monday);
    case 5:
      return day == 3 || day == 4 || day == 5 || (day == 6 && monday);
    case 7:
      return code == ThirdMonday;
    case 9: {
      if (code == ThirdMonday) return true;
      const int a = AutumnalEquinoxDay(year);
      return day == a || (day == a + 1 && monday);
    }
    case 10:
      return code == SecondMonday;
    case 11:
      return day == 3 || (day == 4 && monday) || day == 23 || (day == 24 && monday);
    case 12:
      return day == 23 || (day == 24 && monday);
    default:
      return false;
  }
}

}  // namespace wendalore
