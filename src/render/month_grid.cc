/*
 * Computes where the cells of a month lie. GridOf copies margins and raster from the element and
 * finds the column of the 1st; the MonthGrid methods then answer from those fields. Positions are
 * summed in 64 bits and wrapped to 32.
 */
#include "render/month_grid.h"

#include "platform/int32.h"

namespace wendalore {

std::int32_t MonthGrid::ColumnLeft(std::int32_t column) const {
  return Wrap32(left + std::int64_t{column} * rasterx);
}

std::int32_t MonthGrid::RowTop(std::int32_t row) const {
  return Wrap32(top + std::int64_t{row} * rastery);
}

MonthGrid::Cell MonthGrid::CellOf(CivilDate date) const {
  const std::int16_t column = ColumnOf(static_cast<std::int16_t>(date.Weekday()));
  // Taken from the date's own month, not from firstColumn, so dates outside the shown month work
  // too.
  const std::int16_t monthStart =
      ColumnOf(static_cast<std::int16_t>(date.FirstOfMonth().Weekday()));
  return {column, WeekRowOf(monthStart, date.Day())};
}

// With the 1st in column 5 and 31 days: (5 + 31 - 1) / 7 + 1 = 6 rows.
std::int32_t MonthGrid::WeekRows() const { return WeekRowOf(firstColumn, days); }

MonthGrid GridOf(const ElementSpec& spec, CivilDate shown) {
  const CalendarFields& fields = spec.calendar();
  MonthGrid grid;
  grid.weekColumnLeft = spec.marginx;
  grid.left =
      fields.weeknumbers ? Wrap32(std::int64_t{spec.marginx} + fields.rasterx) : spec.marginx;
  grid.top = spec.marginy;
  grid.rasterx = fields.rasterx;
  grid.rastery = fields.rastery;
  // Other values fall back to Sunday, which keeps ColumnOf within 0-6.
  grid.firstday = fields.firstday >= 0 && fields.firstday <= 6 ? fields.firstday : 0;
  grid.weeknumbers = fields.weeknumbers;
  grid.first = shown.FirstOfMonth();
  grid.days = shown.DaysInMonth();
  // ColumnOf reads firstday, so that must be set first.
  grid.firstColumn = grid.ColumnOf(static_cast<std::int16_t>(grid.first.Weekday()));
  return grid;
}

}  // namespace wendalore
