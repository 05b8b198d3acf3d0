#include "render/day_color.h"

#include "calendar/dates.h"
#include "calendar/holidays.h"
#include "platform/drawing/drawing.h"

namespace wendalore {

void SelectDayColor(DrawingContext& dc, const TextColors& colors, std::int16_t month,
                    std::int16_t day, std::int16_t year) {
  if (IsHoliday(month, day, year) != 0) {
    dc.SetTextColor(colors.holidayColor);
  } else if (DayOfWeek(month, day, year) == 6) {
    dc.SetTextColor(colors.saturdayColor);
  } else {
    dc.SetTextColor(colors.normalColor);
  }
}

}  // namespace wendalore
