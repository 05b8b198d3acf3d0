#include "render/calendar_renderer.h"

#include <string>

#include "platform/int32.h"
#include "render/appointment_icons.h"
#include "render/day_color.h"
#include "render/header_renderer.h"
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

// The box a day or week number is drawn in: "88" in the frame's font, placed in its cell as the
// Date child says.
struct NumberBox {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t dx = 0;
  std::int32_t dy = 0;

  // The box in the cell whose top-left corner is (left, top).
  RECT In(const RECT& surfaceRect, std::int32_t left, std::int32_t top) const {
    return CellRect(surfaceRect, Wrap32(std::int64_t{left} + dx), Wrap32(std::int64_t{top} + dy),
                    width, height);
  }
};

NumberBox MeasureNumberBox(DrawingContext& dc, const CalendarFields& fields,
                           const RECT& surfaceRect) {
  RECT measured = surfaceRect;
  dc.DrawText(u"88", &measured, DT_CALCRECT | DT_SINGLELINE);
  NumberBox box;
  box.width = Wrap32(std::int64_t{measured.right} - measured.left);
  box.height = Wrap32(std::int64_t{measured.bottom} - measured.top);
  box.dx = BoxOffset(fields.dayAlign == HorizontalAlign::kLeft,
                     fields.dayAlign == HorizontalAlign::kCenter, fields.rasterx, box.width);
  box.dy = BoxOffset(fields.dayVAlign == VerticalAlign::kTop,
                     fields.dayVAlign == VerticalAlign::kCenter, fields.rastery, box.height);
  return box;
}

// Says what of the element's cells and colours will not show as the user may expect.
void ExplainGridColors(const CalendarFields& fields, const TextStyle& style,
                       const TextColors& colors, Explain& explain) {
  if (fields.rasterx <= 0 || fields.rastery <= 0) {
    explain.Say("rasterx " + std::to_string(fields.rasterx) + " and rastery " +
                std::to_string(fields.rastery) + ": the day cells have no room");
  }
  ExplainTextColor(style, colors.normalColor, "the day colour", explain);
  ExplainTextColor(style, colors.saturdayColor, "the Saturday colour", explain);
  ExplainTextColor(style, colors.holidayColor, "the Sunday and holiday colour", explain);
  if (fields.todaycolor) ExplainTextColor(style, *fields.todaycolor, "todaycolor", explain);
  if (!fields.color || !fields.saturdaycolor || !fields.sundaycolor) {
    explain.Say(
        "the weekday names whose colour attribute (color, saturdaycolor, sundaycolor) is "
        "absent are drawn in black");
  }
}

// The weekday row takes the attributes' raw values: an absent colour draws black.
void DrawWeekdayRow(DrawingContext& dc, const MonthGrid& grid, const CalendarFields& fields,
                    const NameTables& names, const RECT& surfaceRect) {
  for (int c = 0; c < 7; ++c) {
    const std::int16_t weekday = grid.WeekdayOf(c);
    const OptionalColor& color =
        weekday == 0 ? fields.sundaycolor : (weekday == 6 ? fields.saturdaycolor : fields.color);
    dc.SetTextColor(color.value_or(RGB(0, 0, 0)));
    RECT cell = CellRect(surfaceRect, grid.ColumnLeft(c), grid.top, grid.rasterx, grid.rastery);
    dc.DrawText(names.shortWeekdayNames[weekday], &cell, DT_SINGLELINE | DT_BOTTOM | DT_RIGHT);
  }
}

void DrawWeekNumbers(DrawingContext& dc, const MonthGrid& grid, const NumberBox& box,
                     COLORREF color, const RECT& surfaceRect) {
  dc.SetTextColor(color);
  const std::int32_t mondayColumn = grid.ColumnOf(1);
  for (std::int32_t row = 1; row <= grid.WeekRows(); ++row) {
    // A row's week is its Monday's, which may be a day of a neighbouring month.
    RECT numberRect = box.In(surfaceRect, grid.weekColumnLeft, grid.RowTop(row));
    dc.DrawText(NumberText(grid.DateAt(row, mondayColumn).IsoWeekNumber()), &numberRect,
                DT_SINGLELINE | DT_RIGHT);
  }
}

// The day numbers in their colours, today's in todaycolor and under todayimage.
void DrawDays(DrawingContext& dc, const MonthGrid& grid, const CalendarFields& fields,
              const TextColors& colors, const MonthHolidays& holidays, const NumberBox& box,
              CivilDate today, const PictureFiles& pictures, const RECT& surfaceRect,
              Explain& explain) {
  for (int n = 0; n < grid.days; ++n) {
    const CivilDate date = grid.first.AddDays(n);
    const MonthGrid::Cell cell = grid.CellOf(date);
    const std::int32_t cellLeft = grid.ColumnLeft(cell.column);
    const std::int32_t cellTop = grid.RowTop(cell.row);
    const bool isToday = date == today;
    if (isToday && fields.todaycolor) {
      dc.SetTextColor(*fields.todaycolor);
    } else {
      SelectDayColor(dc, colors, holidays, date);
    }
    RECT numberRect = box.In(surfaceRect, cellLeft, cellTop);
    dc.DrawText(NumberText(date.Day()), &numberRect, DT_SINGLELINE | DT_RIGHT);

    if (isToday && fields.todayimage) {
      DrawPictureCentred(pictures, dc, cellLeft, cellTop, grid.rasterx, grid.rastery, 0, 0,
                         *fields.todayimage, "todayimage", explain);
    }
  }
}

}  // namespace

std::unique_ptr<Surface> RenderCalendar(const ElementSpec& spec, const GridServices& services,
                                        CivilDate today, Explain& explain) {
  const CalendarFields& fields = spec.calendar();
  const TextServices& text = services.text;
  MergeElementColors(text.colors, fields.color, fields.saturdaycolor, fields.sundaycolor);
  ExplainGridColors(fields, spec.style, text.colors, explain);

  std::int32_t width =
      SurfaceLength(spec.width, Wrap32(7 * std::int64_t{fields.rasterx}), spec.marginx);
  // The week-number column widens a given width too.
  if (fields.weeknumbers) width = Saturate32(std::int64_t{width} + fields.rasterx);
  const std::int32_t height =
      SurfaceLength(spec.height, Wrap32(7 * std::int64_t{fields.rastery}), spec.marginy);

  DrawingFrame frame(text.graphics, spec.font, explain, spec.style);
  std::unique_ptr<Surface> surface = Surface::Create(width, height);
  if (!surface) {
    ExplainSurfaceRefused(width, height, explain);
    return nullptr;
  }
  frame.Attach(*surface);
  DrawingContext& dc = frame.dc();
  const RECT surfaceRect{0, 0, width, height};

  const CivilDate shown = ShownDate(today, fields.offset, explain);
  const MonthGrid grid = GridOf(spec, shown);
  DrawWeekdayRow(dc, grid, fields, text.names, surfaceRect);
  const MonthHolidays holidays = ChooseHolidays(fields.holidays, shown, services.holidays, explain);
  const NumberBox box = MeasureNumberBox(dc, fields, surfaceRect);
  if (fields.weeknumbers) {
    DrawWeekNumbers(dc, grid, box, fields.weeknumbercolor.value_or(text.colors.normalColor),
                    surfaceRect);
  }
  DrawDays(dc, grid, fields, text.colors, holidays, box, today, services.pictures, surfaceRect,
           explain);
  DrawAppointmentIcons(dc, spec.icons, grid, services.appointments, services.pictures, explain);
  frame.Detach();
  return surface;
}

}  // namespace wendalore
