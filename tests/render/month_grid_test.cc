#include "render/month_grid.h"

#include <gtest/gtest.h>

#include <string>

namespace wendalore {
namespace {

ElementSpec Calendar(FirstWeekday firstday, bool weeknumbers, std::int32_t offset = 0) {
  ElementSpec spec;
  spec.kind = ElementKind::kCalendar;
  spec.marginx = 3;
  spec.marginy = 2;
  CalendarFields fields;
  fields.rasterx = 20;
  fields.rastery = 10;
  fields.firstday = firstday;
  fields.weeknumbers = weeknumbers;
  fields.offset = offset;
  spec.fields = fields;
  return spec;
}

TEST(MonthGridTest, AnswersWhichCellHoldsADate) {
  // March 2008 begins on a Saturday and has 31 days; February 2008 has 29.
  const SYSTEMTIME march{2008, 3, 0, 5, 12, 0, 0, 0};
  const struct {
    FirstWeekday firstday;
    bool weeknumbers;
    std::int16_t day;
    std::int16_t column;
    std::int32_t row;
    std::int32_t left;  // of the day's cell
    std::int32_t weekRows;
  } cases[] = {
      {0, false, 1, 6, 1, 3 + 6 * 20, 6}, {0, false, 2, 0, 2, 3, 6},
      {0, false, 31, 1, 6, 3 + 20, 6},    {1, false, 1, 5, 1, 3 + 5 * 20, 6},
      {1, false, 3, 0, 2, 3, 6},          {1, true, 3, 0, 2, 3 + 20, 6},
      {6, false, 1, 0, 1, 3, 5},          {6, true, 31, 2, 5, 3 + 20 + 2 * 20, 5},
      {9, false, 1, 6, 1, 3 + 6 * 20, 6},  // not a weekday: Sunday first
  };
  for (const auto& c : cases) {
    const MonthGrid grid = GridOf(Calendar(c.firstday, c.weeknumbers), march);
    const std::string shown = "firstday " + std::to_string(c.firstday) + " weeks " +
                              std::to_string(c.weeknumbers) + " day " + std::to_string(c.day);
    EXPECT_EQ(grid.days, 31) << shown;
    const MonthGrid::Cell cell = grid.CellOf(c.day);
    EXPECT_EQ(cell.column, c.column) << shown;
    EXPECT_EQ(cell.row, c.row) << shown;
    EXPECT_EQ(grid.ColumnLeft(cell.column), c.left) << shown;
    EXPECT_EQ(grid.RowTop(cell.row), 2 + c.row * 10) << shown;
    EXPECT_EQ(grid.WeekRows(), c.weekRows) << shown;
    EXPECT_EQ(grid.DayAt(cell.row, cell.column), c.day) << shown;
    // A date of the shown month lies where its day does.
    const MonthGrid::Cell dated = grid.CellOf(3, c.day, 2008);
    EXPECT_EQ(dated.column, cell.column) << shown;
    EXPECT_EQ(dated.row, cell.row) << shown;
    EXPECT_EQ(grid.WeekdayOf(cell.column), (6 + c.day - 1) % 7) << shown;
    EXPECT_EQ(grid.weekColumnLeft, 3) << shown;
  }
}

TEST(MonthGridTest, ShowsTheMonthMovedByTheOffset) {
  const struct {
    std::int32_t offset;
    std::int16_t year;
    std::int16_t month;
    std::int16_t days;
    std::int16_t firstColumn;  // Sunday first
  } cases[] = {
      {0, 2008, 3, 31, 6}, {-1, 2008, 2, 29, 5}, {10, 2009, 1, 31, 4}, {-2000, 0, 0, 0, 0}};
  for (const auto& c : cases) {
    const MonthGrid grid = GridOf(Calendar(0, false, c.offset), SYSTEMTIME{2008, 3, 0, 5});
    const std::string shown = "offset " + std::to_string(c.offset);
    EXPECT_EQ(grid.days, c.days) << shown;
    if (c.days == 0) continue;  // outside the date range: no days to place
    EXPECT_EQ(grid.year, c.year) << shown;
    EXPECT_EQ(grid.month, c.month) << shown;
    EXPECT_EQ(grid.firstColumn, c.firstColumn) << shown;
    // The cells before the 1st and after the last day hold the neighbouring months' days.
    EXPECT_EQ(grid.DayAt(1, 0), 1 - c.firstColumn) << shown;
  }
}

}  // namespace
}  // namespace wendalore
