// A month shown as a grid of cells: the weekday row over the week rows, seven columns that start
// on the element's first weekday, after a week-number column when the element has one. It
// answers which cell holds a date for the day numbers, today's mark, the week numbers and the
// appointment icons alike.
#pragma once

#include <cstdint>

#include "calendar/dates.h"
#include "layout/element.h"

namespace wendalore {

struct MonthGrid {
  std::int32_t weekColumnLeft = 0;  // the week-number column, when there is one
  std::int32_t left = 0;            // the first weekday column
  std::int32_t top = 0;             // the weekday row
  std::int32_t rasterx = 0;
  std::int32_t rastery = 0;
  FirstWeekday firstday = 0;
  bool weeknumbers = false;
  CivilDate first;               // the 1st of the month shown
  int days = 0;                  // of the month shown
  std::int16_t firstColumn = 0;  // the column of the 1st

  struct Cell {
    std::int16_t column = 0;  // 0-6
    std::int32_t row = 0;     // 0 the weekday row, 1 the first week row
  };

  // Column 0-6 of a weekday (0 Sunday).
  std::int16_t ColumnOf(std::int16_t weekday) const {
    return static_cast<std::int16_t>((weekday - firstday + 7) % 7);
  }
  // The weekday (0 Sunday) of column 0-6.
  std::int16_t WeekdayOf(std::int32_t column) const {
    return static_cast<std::int16_t>((firstday + column) % 7);
  }
  std::int32_t ColumnLeft(std::int32_t column) const;
  std::int32_t RowTop(std::int32_t row) const;

  // The cell of a date in the grid of its own month: for a date of the month shown, the cell
  // that holds it.
  Cell CellOf(CivilDate date) const;
  // The number of week rows the month shown fills.
  std::int32_t WeekRows() const;
  // The date in a cell of a week row, which may be a day of a neighbouring month.
  CivilDate DateAt(std::int32_t row, std::int32_t column) const {
    return first.AddDays(7 * std::int64_t{row - 1} + column - firstColumn);
  }
};

// The grid of a Calendar element showing the month of `shown`.
MonthGrid GridOf(const ElementSpec& spec, CivilDate shown);

// The week row (1 first) of `day` in a month whose 1st lies in column `firstColumn`.
constexpr std::int32_t WeekRowOf(std::int32_t firstColumn, std::int32_t day) {
  return (firstColumn + day - 1) / 7 + 1;
}

}  // namespace wendalore
