#include "calendar/holidays.h"

#include "calendar/dates.h"

namespace wendalore {
namespace {

constexpr std::int16_t SecondMonday = 8;
constexpr std::int16_t ThirdMonday = 15;

// The equinox formula, with the year count since 1980 divided by 4 truncating toward zero, also
// for the years before 1980.
int EquinoxDay(double base, std::int16_t year) {
  const int e = year - 1980;
  const double p = base + 0.242194 * static_cast<double>(e);
  const int q = e / 4;
  return static_cast<int>(p - static_cast<double>(q));
}

}  // namespace

int VernalEquinoxDay(std::int16_t year) { return EquinoxDay(20.8431, year); }
int AutumnalEquinoxDay(std::int16_t year) { return EquinoxDay(23.2488, year); }

int IsHoliday(std::int16_t month, std::int16_t day, std::int16_t year) {
  const std::int16_t weekday = DayOfWeek(month, day, year);
  if (weekday == 0) return 1;
  const std::int16_t code = WeekdayOrdinalCode(month, day, year);
  const bool monday = weekday == 1;
  bool holiday = false;
  switch (month) {
    case 1:
      holiday = day == 1 || (day == 2 && monday) || code == SecondMonday;
      break;
    case 2:
      holiday = day == 11 || (day == 12 && monday);
      break;
    case 3: {
      const int v = VernalEquinoxDay(year);
      holiday = day == v || (day == v + 1 && monday);
      break;
    }
    case 4:
      holiday = day == 29 || (day == 30 && monday);
      break;
    case 5:
      holiday = day == 3 || day == 4 || day == 5 || (day == 6 && monday);
      break;
    case 7:
      holiday = code == ThirdMonday;
      break;
    case 9:
      if (code == ThirdMonday) {
        holiday = true;
      } else {
        const int a = AutumnalEquinoxDay(year);
        holiday = day == a || (day == a + 1 && monday);
      }
      break;
    case 10:
      holiday = code == SecondMonday;
      break;
    case 11:
      holiday = day == 3 || (day == 4 && monday) || day == 23 || (day == 24 && monday);
      break;
    case 12:
      holiday = day == 23 || (day == 24 && monday);
      break;
    default:
      break;
  }
  return holiday ? 1 : 0;
}

}  // namespace wendalore
