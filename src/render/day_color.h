// The colour a date is written in: holidays and Sundays, Saturdays, other days.
#pragma once

#include <cstdint>

#include "calendar/vocabulary.h"

namespace wendalore {

class DrawingContext;
struct MonthHolidays;

// Holidays from the built-in table.
void SelectDayColor(DrawingContext& dc, const TextColors& colors, std::int16_t month,
                    std::int16_t day, std::int16_t year);
// Holidays as `holidays` gives them for the date's month.
void SelectDayColor(DrawingContext& dc, const TextColors& colors, const MonthHolidays& holidays,
                    std::int16_t month, std::int16_t day, std::int16_t year);

}  // namespace wendalore
