// The built-in national holidays (Japan), drawn in the holiday colour together with Sundays.
#pragma once

#include <cstdint>

namespace wendalore {

// Day of March (20 or 21) and of September (22 or 23) of the equinox days for `year`.
int VernalEquinoxDay(std::int16_t year);
int AutumnalEquinoxDay(std::int16_t year);

// 1 for a holiday, every Sunday and every date that DayOfWeek rejects; 0 otherwise.
int IsHoliday(std::int16_t month, std::int16_t day, std::int16_t year);

}  // namespace wendalore
