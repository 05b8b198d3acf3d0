#include "render/calendar_renderer.h"

#include <string>

#include "platform/int32.h"
#include "render/appointment_icons.h"
#include "render/day_color.h"
#include "render/header_renderer.h"
#include "render/holiday_calendars.h"
#include "render/month_grid.h"

namespace wendalore {
namespace {

// A day or week number as "%2d" writes it: a space before 1 to 9.
std::u16string NumberText(int number) {
  std::u16string text;
  if (number < 10) text += u' ';
  for (const char c : std::to_string(number)) text += static_cast<char16_t>(c);
  return text;
}

// Offset of the day-number box inside its cell: at the start (left, top), centred, or at the end
// (right, bottom; also when no placement is given).
std::int32_t BoxOffset(bool atStart, bool centred, std::int32_t cellLength,
                       std::int32_t boxLength) {
  if (atStart) return 0;
  if (centred) return Wrap32((std::int64_t{cellLength} - boxLength) / 2);
  return Wrap32(std::int64_t{cellLength} - boxLength);
}

}  // namespace

std::unique_ptr<Surface> RenderCalendar(const ElementSpec& spec, const TextServices& text,
                                        const PictureFiles& pictures,
                                        AppointmentStore& appointments,
                                        const HolidayFiles& holidays, CivilDate today,
                                        Explain& explain) {
  const CalendarFields& fields = spec.calendar();
  MergeElementColors(text.colors, fields.color, fields.saturdaycolor, fields.sundaycolor);
  if (fields.rasterx <= 0 || fields.rastery <= 0) {
    explain.Say("rasterx " + std::to_string(fields.rasterx) + " and rastery " +
                std::to_string(fields.rastery) + ": the day cells have no room");
  }
  ExplainTextColor(spec.style, text.colors.normalColor, "the day colour", explain);
  ExplainTextColor(spec.style, text.colors.saturdayColor, "the Saturday colour", explain);
  ExplainTextColor(spec.style, text.colors.holidayColor, "the Sunday and holiday colour", explain);
  if (fields.todaycolor) ExplainTextColor(spec.style, *fields.todaycolor, "todaycolor", explain);
  if (!fields.color || !fields.saturdaycolor || !fields.sundaycolor) {
    explain.Say(
        "the weekday names whose colour attribute (color, saturdaycolor, sundaycolor) is "
        "absent are drawn in black");
  }

  const MonthGrid grid = GridOf(spec);
  const std::int32_t rasterx = fields.rasterx;
  const std::int32_t rastery = fields.rastery;
  std::int32_t width = SurfaceLength(spec.width, Wrap32(7 * std::int64_t{rasterx}), spec.marginx);
  // The week-number column widens a given width too.
  if (fields.weeknumbers) width = Saturate32(std::int64_t{width} + rasterx);
  const std::int32_t height =
      SurfaceLength(spec.height, Wrap32(7 * std::int64_t{rastery}), spec.marginy);

  DrawingFrame frame(text.graphics, spec.font, explain, spec.style);
  std::unique_ptr<Surface> surface = Surface::Create(width, height);
  if (!surface) {
    ExplainSurfaceRefused(width, height, explain);
    return nullptr;
  }
  frame.Attach(*surface);
  DrawingContext& dc = frame.dc();
  const RECT surfaceRect{0, 0, width, height};

  // The weekday row takes the attributes' raw values: an absent colour draws black.
  for (int c = 0; c < 7; ++c) {
    const std::int16_t weekday = grid.WeekdayOf(c);
    const OptionalColor& color =
        weekday == 0 ? fields.sundaycolor : (weekday == 6 ? fields.saturdaycolor : fields.color);
    dc.SetTextColor(color.value_or(RGB(0, 0, 0)));
    RECT cell = CellRect(surfaceRect, grid.ColumnLeft(c), grid.top, rasterx, rastery);
    dc.DrawText(text.names.shortWeekdayNames[weekday], &cell, DT_SINGLELINE | DT_BOTTOM | DT_RIGHT);
  }

  const CivilDate shown = ShownDate(today, fields.offset, explain);
  const CivilDate first = shown.FirstOfMonth();
  const std::int16_t firstColumn = grid.ColumnOf(static_cast<std::int16_t>(first.Weekday()));
  std::int16_t column = firstColumn;
  std::int32_t rowTop = grid.RowTop(1);
  const int days = shown.DaysInMonth();
  const MonthHolidays monthHolidays = ChooseHolidays(fields.holidays, shown, holidays, explain);

  RECT numberBox = surfaceRect;
  dc.DrawText(u"88", &numberBox, DT_CALCRECT | DT_SINGLELINE);
  const std::int32_t numW = Wrap32(std::int64_t{numberBox.right} - numberBox.left);
  const std::int32_t numH = Wrap32(std::int64_t{numberBox.bottom} - numberBox.top);
  const std::int32_t xOff = BoxOffset(fields.dayAlign == HorizontalAlign::kLeft,
                                      fields.dayAlign == HorizontalAlign::kCenter, rasterx, numW);
  const std::int32_t yOff = BoxOffset(fields.dayVAlign == VerticalAlign::kTop,
                                      fields.dayVAlign == VerticalAlign::kCenter, rastery, numH);

  if (fields.weeknumbers) {
    dc.SetTextColor(fields.weeknumbercolor.value_or(text.colors.normalColor));
    const std::int32_t mondayColumn = grid.ColumnOf(1);
    for (std::int32_t row = 1; row <= WeekRowOf(firstColumn, days); ++row) {
      // A row's week is its Monday's, which may be a day of a neighbouring month.
      const CivilDate monday = first.AddDays(7 * (row - 1) + mondayColumn - firstColumn);
      RECT box = CellRect(surfaceRect, Wrap32(std::int64_t{grid.weekColumnLeft} + xOff),
                          Wrap32(std::int64_t{grid.RowTop(row)} + yOff), numW, numH);
      dc.DrawText(NumberText(monday.IsoWeekNumber()), &box, DT_SINGLELINE | DT_RIGHT);
    }
  }

  for (int n = 0; n < days; ++n) {
    const CivilDate current = first.AddDays(n);
    const std::int32_t cellLeft = grid.ColumnLeft(column);
    RECT box = CellRect(surfaceRect, Wrap32(std::int64_t{cellLeft} + xOff),
                        Wrap32(std::int64_t{rowTop} + yOff), numW, numH);
    if (current == today && fields.todaycolor) {
      dc.SetTextColor(*fields.todaycolor);
    } else {
      SelectDayColor(dc, text.colors, monthHolidays, current);
    }
    dc.DrawText(NumberText(current.Day()), &box, DT_SINGLELINE | DT_RIGHT);

    if (current == today && fields.todayimage) {
      if (DrawPictureCentred(pictures, dc, cellLeft, rowTop, rasterx, rastery, 0, 0,
                             *fields.todayimage)) {
        ExplainPictureNotKept(pictures, "todayimage", *fields.todayimage, explain);
      } else {
        ExplainPictureNotDrawn(pictures, "todayimage", *fields.todayimage, explain);
      }
    }

    if (++column == 7) {
      column = 0;
      rowTop = Wrap32(std::int64_t{rowTop} + rastery);
    }
  }

  DrawAppointmentIcons(dc, spec, surfaceRect, shown, appointments, pictures, explain);
  frame.Detach();
  return surface;
}

}  // namespace wendalore
