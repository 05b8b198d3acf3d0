// Packed dates, day numbers and the calendar arithmetic of the years 1904 to 2031.
//
// Within that range every year divisible by 4 is a leap year, so a four-year cycle of 1461 days
// starting with a leap year tiles it exactly. A date is passed as month, day, year (the full
// year); weekday 0 is Sunday. Every operation is a pure function: rejected input is answered
// with 0 or ignored, never with an error.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace wendalore {

// Bits 0-6 year - 1904, bits 7-10 month, bits 11-15 day: equal dates have equal values.
using PackedDate = std::uint16_t;

// Days since 1 January 1904 (day 0); the last day of the range, 31 December 2031, is 46751.
using DayNumber = std::uint32_t;

constexpr std::int16_t FirstYear = 1904;
constexpr std::int16_t LastYear = 2031;
constexpr DayNumber LastDayNumber = 46751;

// Indexed [leap][month - 1]: row 0 for common years, row 1 for leap years.
extern const std::int16_t MonthDays[2][12];
extern const std::int16_t DaysBeforeMonth[2][12];
extern const std::int16_t MonthWeekdayOffset[2][12];

// Length of the month (28-31); 0 for a year outside 1904-2031 or a month outside 1-12.
std::int16_t DaysInMonth(std::int16_t month, std::int16_t year);

// 0 Sunday ... 6 Saturday; 0 also for a rejected date, so a caller that must tell the two apart
// validates first.
std::int16_t DayOfWeek(std::int16_t month, std::int16_t day, std::int16_t year);

// Weekday + 7 x ((day - 1) / 7): which occurrence of its weekday in the month the date is.
// The second Monday of a month has the code 8, the third Monday 15.
std::int16_t WeekdayOrdinalCode(std::int16_t month, std::int16_t day, std::int16_t year);

// Packs the fields as given, each masked to its width; no validation.
PackedDate PackDate(std::int16_t month, std::int16_t day, std::int16_t year);
std::int16_t PackedYear(PackedDate date);
std::int16_t PackedMonth(PackedDate date);
std::int16_t PackedDay(PackedDate date);

// The day number of a valid packed date. A month field of 0 counts as January and 13-15 as
// December, and a result before day 0 is 0, so that no value leaves the range.
DayNumber PackedDateToDayNumber(PackedDate date);

// Replaces all 16 bits of *out with the date of `day`; nothing when `out` is null. A number past
// the range stores 31 December 2031.
void DayNumberToPackedDate(DayNumber day, PackedDate* out);

// Moves *date by `delta` days, saturating at 1 January 1904 and 31 December 2031. Nothing when
// `date` is null or `delta` is 0.
void AddDays(PackedDate* date, std::int32_t delta);

// Steps wMonth (and wYear on wrapping) by `months`, one month at a time, then clamps wDay to the
// month's length, which is 0 outside 1904-2031. Leaves every other field alone. The result is
// the one of stepping month by month, computed without a loop over the count.
void ShiftMonths(SYSTEMTIME* date, std::int32_t months);

// The ISO 8601 week number (1-53) of the date `day - 1` days after the 1st of `month` in `year`,
// so that a day before 1 or past the month's end names a day of a neighbouring month. Proleptic
// Gregorian, not bound to 1904-2031; `month` must be 1-12 and `year` within +-30000.
std::int32_t IsoWeekNumber(std::int32_t year, std::int32_t month, std::int32_t day);

}  // namespace wendalore
