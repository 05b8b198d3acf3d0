/*
 * Sets the text colour for a date: a holiday's colour wins over Saturday's, and the remaining days
 * get the normal one. Both entry points end in the same helper and differ in where the holidays
 * come from.
 */
#include "render/day_color.h"

#include "calendar/holidays.h"
#include "platform/drawing/drawing.h"
#include "render/holiday_calendars.h"

namespace wendalore {
namespace {

void SetDayColor(DrawingContext& dc, const TextColors& colors, bool holiday, int weekday) {
  if (holiday) {
    dc.SetTextColor(colors.holidayColor);
  } else if (weekday == 6) {
    dc.SetTextColor(colors.saturdayColor);
  } else {
    dc.SetTextColor(colors.normalColor);
  }
}

}  // namespace

void SelectDayColor(DrawingContext& dc, const TextColors& colors, CivilDate date) {
  SetDayColor(dc, colors, IsHoliday(date), date.Weekday());
}

void SelectDayColor(DrawingContext& dc, const TextColors& colors, const MonthHolidays& holidays,
                    CivilDate date) {
  if (holidays.builtin) {
    SelectDayColor(dc, colors, date);
    return;
  }
  const int weekday = date.Weekday();
  // Bit n stands for day n of the month: the 5th reads bit 5, and bit 0 is never read.
  const bool marked = (holidays.days >> date.Day() & 1u) != 0;
  SetDayColor(dc, colors, weekday == 0 || marked, weekday);
}

}  // namespace wendalore
