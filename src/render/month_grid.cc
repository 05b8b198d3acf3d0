#include "render/month_grid.h"

#include "calendar/dates.h"
#include "platform/int32.h"

namespace wendalore {

std::int32_t MonthGrid::ColumnLeft(std::int32_t column) const {
  return Wrap32(left + std::int64_t{column} * rasterx);
}

std::int32_t MonthGrid::RowTop(std::int32_t row) const {
  return Wrap32(top + std::int64_t{row} * rastery);
}

MonthGrid::Cell MonthGrid::CellOf(std::int16_t day) const {
  const std::int32_t index = firstColumn + day - 1;
  return {static_cast<std::int16_t>(index % 7), index / 7 + 1};
}

MonthGrid::Cell MonthGrid::CellOf(std::int16_t dateMonth, std::int16_t day,
                                  std::int16_t dateYear) const {
  const std::int16_t column = ColumnOf(DayOfWeek(dateMonth, day, dateYear));
  return {column, WeekRowOf(ColumnOf(DayOfWeek(dateMonth, 1, dateYear)), day)};
}

std::int32_t MonthGrid::WeekRows() const { return WeekRowOf(firstColumn, days); }

MonthGrid GridOf(const ElementSpec& spec, const SYSTEMTIME& now) {
  const CalendarFields& fields = spec.calendar();
  MonthGrid grid;
  grid.weekColumnLeft = spec.marginx;
  grid.left =
      fields.weeknumbers ? Wrap32(std::int64_t{spec.marginx} + fields.rasterx) : spec.marginx;
  grid.top = spec.marginy;
  grid.rasterx = fields.rasterx;
  grid.rastery = fields.rastery;
  grid.firstday = fields.firstday >= 0 && fields.firstday <= 6 ? fields.firstday : 0;
  grid.weeknumbers = fields.weeknumbers;
  grid.shown = now;
  if (fields.offset != 0) ShiftMonths(&grid.shown, fields.offset);
  grid.year = static_cast<std::int16_t>(grid.shown.wYear);
  grid.month = static_cast<std::int16_t>(grid.shown.wMonth);
  grid.days = DaysInMonth(grid.month, grid.year);
  grid.firstColumn = grid.ColumnOf(DayOfWeek(grid.month, 1, grid.year));
  return grid;
}

}  // namespace wendalore
