// The colour a date is written in: holidays and Sundays, Saturdays, other days.
#pragma once

#include "calendar/dates.h"
#include "calendar/vocabulary.h"

namespace wendalore {

class DrawingContext;
struct MonthHolidays;

// Holidays from the built-in table.
void SelectDayColor(DrawingContext& dc, const TextColors& colors, CivilDate date);
// Holidays as `holidays` gives them for the date's month.
void SelectDayColor(DrawingContext& dc, const TextColors& colors, const MonthHolidays& holidays,
                    CivilDate date);

}  // namespace wendalore
