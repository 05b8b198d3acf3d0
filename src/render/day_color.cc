#include "render/day_color.h"

#include "calendar/dates.h"
#include "calendar/holidays.h"
#include "platform/drawing/drawing.h"
#include "render/holiday_calendars.h"

namespace wendalore {
namespace {

void SetDayColor(DrawingContext& dc, const TextColors& colors, bool holiday, std::int16_t weekday) {
  if (holiday) {
    dc.SetTextColor(colors.holidayColor);
  } else if (weekday == 6) {
    dc.SetTextColor(colors.saturdayColor);
  } else {
    dc.SetTextColor(colors.normalColor);
  }
}

}  // namespace

void SelectDayColor(DrawingContext& dc, const TextColors& colors, std::int16_t month,
                    std::int16_t day, std::int16_t year) {
  SetDayColor(dc, colors, IsHoliday(month, day, year) != 0, DayOfWeek(month, day, year));
}

void SelectDayColor(DrawingContext& dc, const TextColors& colors, const MonthHolidays& holidays,
                    std::int16_t month, std::int16_t day, std::int16_t year) {
  if (holidays.builtin) {
    SelectDayColor(dc, colors, month, day, year);
    return;
  }
  // DayOfWeek answers 0 for a rejected date too, which then counts as a Sunday, as it does in
  // the built-in table.
  const std::int16_t weekday = DayOfWeek(month, day, year);
  const bool marked = day >= 1 && day <= 31 && (holidays.days >> day & 1u) != 0;
  SetDayColor(dc, colors, weekday == 0 || marked, weekday);
}

}  // namespace wendalore
