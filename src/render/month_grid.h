// Where the cells of a month grid lie: the weekday row over the week rows, seven columns that
// start on the element's first weekday, after a week-number column when the element has one.
#pragma once

#include <cstdint>

#include "layout/element.h"

namespace wendalore {

struct MonthGrid {
  std::int32_t weekColumnLeft = 0;  // the week-number column, when there is one
  std::int32_t left = 0;            // the first weekday column
  std::int32_t top = 0;             // the weekday row
  std::int32_t rasterx = 0;
  std::int32_t rastery = 0;
  FirstWeekday firstday = 0;

  // Column 0-6 of a weekday (0 Sunday).
  std::int16_t ColumnOf(std::int16_t weekday) const {
    return static_cast<std::int16_t>((weekday - firstday + 7) % 7);
  }
  // The weekday (0 Sunday) of column 0-6.
  std::int16_t WeekdayOf(std::int32_t column) const {
    return static_cast<std::int16_t>((firstday + column) % 7);
  }
  std::int32_t ColumnLeft(std::int32_t column) const;
  // Row 0 is the weekday row, 1 the first week row.
  std::int32_t RowTop(std::int32_t row) const;
};

// The geometry of a Calendar element.
MonthGrid GridOf(const ElementSpec& spec);

// The week row (1 first) of `day` in a month whose 1st lies in column `firstColumn`.
constexpr std::int32_t WeekRowOf(std::int32_t firstColumn, std::int32_t day) {
  return (firstColumn + day - 1) / 7 + 1;
}

}  // namespace wendalore
