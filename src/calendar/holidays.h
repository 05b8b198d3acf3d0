// The built-in national holidays (Japan), drawn in the holiday colour together with Sundays.
#pragma once

#include <cstdint>

#include "calendar/dates.h"

namespace wendalore {

// The years the table's rules are applied to; the equinox formula is accurate up to 2099. In
// other years only Sundays are holidays.
constexpr int kHolidayTableFirstYear = 1904;
constexpr int kHolidayTableLastYear = 2099;
bool HolidayTableCovers(int year);

// Day of March (20 or 21) and of September (22 or 23) of the equinox days for `year` (1904-2099).
int VernalEquinoxDay(int year);
int AutumnalEquinoxDay(int year);

// True for every Sunday and for the table's holidays in the years it covers.
bool IsHoliday(CivilDate date);

}  // namespace wendalore
