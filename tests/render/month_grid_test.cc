#include "render/month_grid.h"

#include <gtest/gtest.h>

#include <string>

namespace wendalore {
namespace {

ElementSpec Calendar(FirstWeekday firstday, bool weeknumbers) {
  ElementSpec spec;
  spec.kind = ElementKind::kCalendar;
  spec.marginx = 3;
  spec.marginy = 2;
  CalendarFields fields;
  fields.rasterx = 20;
  fields.rastery = 10;
  fields.firstday = firstday;
  fields.weeknumbers = weeknumbers;
  spec.fields = fields;
  return spec;
}

CivilDate Date(int year, int month, int day) { return *CivilDate::Of(year, month, day); }

TEST(MonthGridTest, AnswersWhichCellHoldsADate) {
  // March 2008 begins on a Saturday and has 31 days.
  const struct {
    FirstWeekday firstday;
    bool weeknumbers;
    int day;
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
    // Any day of the month shows the same grid.
    const MonthGrid grid = GridOf(Calendar(c.firstday, c.weeknumbers), Date(2008, 3, 17));
    const std::string shown = "firstday " + std::to_string(c.firstday) + " weeks " +
                              std::to_string(c.weeknumbers) + " day " + std::to_string(c.day);
    EXPECT_EQ(grid.days, 31) << shown;
    EXPECT_EQ(grid.first, Date(2008, 3, 1)) << shown;
    const MonthGrid::Cell cell = grid.CellOf(Date(2008, 3, c.day));
    EXPECT_EQ(cell.column, c.column) << shown;
    EXPECT_EQ(cell.row, c.row) << shown;
    EXPECT_EQ(grid.ColumnLeft(cell.column), c.left) << shown;
    EXPECT_EQ(grid.RowTop(cell.row), 2 + c.row * 10) << shown;
    EXPECT_EQ(grid.WeekRows(), c.weekRows) << shown;
    EXPECT_EQ(grid.DateAt(cell.row, cell.column), Date(2008, 3, c.day)) << shown;
    EXPECT_EQ(grid.WeekdayOf(cell.column), (6 + c.day - 1) % 7) << shown;
    EXPECT_EQ(grid.weekColumnLeft, 3) << shown;
  }
}

TEST(MonthGridTest, CellsBeyondTheMonthHoldTheNeighbouringMonthsDays) {
  const MonthGrid grid = GridOf(Calendar(1, true), Date(2008, 3, 1));
  // Monday first: 1 March, a Saturday, lies in column 5 of the first week row.
  EXPECT_EQ(grid.DateAt(1, 0), Date(2008, 2, 25));
  EXPECT_EQ(grid.DateAt(6, 6), Date(2008, 4, 6));
  // A date of another month lies where it would in its own month's grid.
  const MonthGrid::Cell april = grid.CellOf(Date(2008, 4, 1));
  EXPECT_EQ(april.column, 1);
  EXPECT_EQ(april.row, 1);
}

}  // namespace
}  // namespace wendalore
