// The month grid's optional attributes through the real binary: the first weekday, the week-number
// column and the holidays keywords, each checked pixel by pixel.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "support/grid_check.h"
#include "support/layout_rendering.h"

namespace wendalore {
namespace {

using testing::GridExpectation;
using testing::PngImage;
using testing::Points;
using testing::PointsIn;
using testing::Shape;
using testing::ShapeOf;

class MonthGridOptions : public testing::LayoutRendering {
 protected:
  // A grid of the shared geometry with `attributes` added and `children` inside.
  static std::string Grid(const std::string& file, const std::string& attributes,
                          const std::string& children = "") {
    return R"xml(<Calendar file=")xml" + file +
           R"xml(" rasterx="20" rastery="16" marginx="2" marginy="3"
        color="RGB(10, 20, 30)" saturdaycolor="RGB(0, 0, 200)" sundaycolor="RGB(200, 0, 0)"
        todaycolor="RGB(0, 150, 0)" )xml" +
           attributes + R"xml(><Font font="DejaVu Sans" size="10"/>)xml" + children + "</Calendar>";
  }
  // A header whose text is `text` in the grid's font, to compare shapes with.
  static std::string Text(const std::string& file, const std::string& text) {
    return R"xml(<CalendarHeader file=")xml" + file + R"xml(" format=")xml" + text +
           R"xml(" color="RGB(1, 1, 1)"><Font font="DejaVu Sans" size="10"/></CalendarHeader>)xml";
  }
};

std::string HolidayFixture() {
  return testing::ScratchFolder::Read(WENDALORE_SOURCE_DIR "/tests/data/ics/holidays.ics");
}

struct MonthCase {
  const char* when;
  const char* firstday;  // the attribute's value; null: absent
  int firstday_;         // the weekday it stands for
  int firstWeekday;      // of the 1st
  int days;
  int firstColumn, lastColumn, rows;
  std::set<int> holidays;
};

TEST_F(MonthGridOptions, FirstWeekdayMovesEveryColumn) {
  const MonthCase cases[] = {
      // 1 March 2008 is a Saturday, 31 March a Monday.
      {"2008-03-05 12:00:00", nullptr, 0, 6, 31, 6, 1, 6, {20}},
      {"2008-03-05 12:00:00", "monday", 1, 6, 31, 5, 0, 6, {20}},
      {"2008-03-05 12:00:00", "Saturday", 6, 6, 31, 0, 2, 5, {20}},
      // 1 March 2026 is a Sunday: six rows Monday-first, five Sunday-first.
      {"2026-03-10 12:00:00", "sunday", 0, 0, 31, 0, 2, 5, {20}},
      {"2026-03-10 12:00:00", "MONDAY", 1, 0, 31, 6, 1, 6, {20}},
      {"2026-03-10 12:00:00", "saturday", 6, 0, 31, 1, 3, 5, {20}},
      // February 2026 starts on a Sunday: four rows Sunday-first, five Monday-first.
      {"2026-02-10 12:00:00", "monday", 1, 0, 28, 6, 5, 5, {11}},
      // Not a keyword: Sunday first.
      {"2026-02-10 12:00:00", "tuesday", 0, 0, 28, 0, 6, 4, {11}},
  };
  for (const MonthCase& c : cases) {
    SCOPED_TRACE(std::string(c.when) + " firstday=" + (c.firstday ? c.firstday : "(none)"));
    Render(Grid("grid.png", c.firstday ? std::string("firstday=\"") + c.firstday + "\"" : ""),
           c.when);
    // Today (the 5th or the 10th) takes today's colour in its own new cell.
    GridExpectation e = GridExpectation::Month(c.firstWeekday, c.days, c.rows,
                                               std::stoi(std::string(c.when).substr(8, 2)));
    e.firstday = c.firstday_;
    e.holidays = c.holidays;
    ASSERT_EQ(e.ColumnOfDay(1), c.firstColumn);
    ASSERT_EQ(e.ColumnOfDay(c.days), c.lastColumn);
    testing::CheckGrid(Picture("grid.png"), e);
  }
}

TEST_F(MonthGridOptions, WeekdayNamesMoveWithTheirColumns) {
  Render(Grid("sunday.png", "") + Grid("monday.png", R"(firstday="monday")") +
             Grid("saturday.png", R"(firstday="saturday")"),
         "2008-03-05 12:00:00");
  const PngImage sunday = Picture("sunday.png");
  const auto name = [](const PngImage& image, int column) {
    return PointsIn(image, 2 + column * 20, 3, 20, 16);
  };
  for (int weekday = 0; weekday < 7; ++weekday) {
    EXPECT_EQ(name(Picture("monday.png"), (weekday + 6) % 7), name(sunday, weekday)) << weekday;
    EXPECT_EQ(name(Picture("saturday.png"), (weekday + 1) % 7), name(sunday, weekday)) << weekday;
  }
}

// The picture of a header that shows `week`.
std::string WeekFile(int week) {
  std::string name = "week";
  name += std::to_string(week);
  name += ".png";
  return name;
}

struct WeekCase {
  const char* when;
  const char* attributes;
  int firstday;
  int firstWeekday, days, rows;
  std::set<int> holidays;
  std::vector<int> weeks;  // of the rows, top first
};

TEST_F(MonthGridOptions, WeekNumbersAcrossYearBoundaries) {
  const WeekCase cases[] = {
      // 29 December 2025 is in week 1 of 2026.
      {"2025-12-10 12:00:00",
       R"~(firstday="monday" weeknumbers="iso" weeknumbercolor="RGB(90, 60, 0)")~",
       1,
       1,
       31,
       5,
       {23},
       {49, 50, 51, 52, 1}},
      // 1 January 2027 is in week 53 of 2026.
      {"2027-01-20 12:00:00",
       R"~(firstday="Monday" weeknumbers="ISO" weeknumbercolor="RGB(90, 60, 0)")~",
       1,
       5,
       31,
       5,
       {1, 11},
       {53, 1, 2, 3, 4}},
      // Sunday first: a row's week is that of its Monday (28 December 2026, week 53).
      {"2027-01-20 12:00:00",
       R"~(weeknumbers="iso" weeknumbercolor="RGB(90, 60, 0)")~",
       0,
       5,
       31,
       6,
       {1, 11},
       {53, 1, 2, 3, 4, 5}},
      // Saturday first: the row from Saturday 27 December 2025 holds Monday 29 December.
      {"2025-12-10 12:00:00",
       R"~(firstday="saturday" weeknumbers="iso" weeknumbercolor="RGB(90, 60, 0)")~",
       6,
       1,
       31,
       5,
       {23},
       {49, 50, 51, 52, 1}},
  };
  for (const WeekCase& c : cases) {
    SCOPED_TRACE(std::string(c.when) + " " + c.attributes);
    std::string layout = Grid("grid.png", c.attributes);
    for (const int week : c.weeks) layout += Text(WeekFile(week), std::to_string(week));
    Render(layout, c.when);
    GridExpectation e = GridExpectation::Month(c.firstWeekday, c.days, c.rows,
                                               std::stoi(std::string(c.when).substr(8, 2)));
    e.weekColumn = true;
    e.firstday = c.firstday;
    e.holidays = c.holidays;
    const PngImage grid = Picture("grid.png");
    testing::CheckGrid(grid, e);
    ASSERT_EQ(static_cast<int>(c.weeks.size()), c.rows);
    for (int row = 1; row <= c.rows; ++row) {
      const int week = c.weeks[static_cast<std::size_t>(row - 1)];
      EXPECT_EQ(Shape(PointsIn(grid, 2, 3 + row * 16, 20, 16)), ShapeOf(Picture(WeekFile(week))))
          << "row " << row << " should show week " << week;
    }
  }
}

TEST_F(MonthGridOptions, WeekNumbersSitInTheirCellsAsTheDaysDo) {
  // January 2027 Monday-first: week 1 is the second row and day 1 is in the first.
  Render(Grid("grid.png", R"(firstday="monday" weeknumbers="iso" width="150")",
              R"(<Date align="center" valign="top"/>)"),
         "2027-01-20 12:00:00");
  const PngImage grid = Picture("grid.png");
  // The column widens a given width too.
  EXPECT_EQ(grid.width, 150 + 20 + 4);
  const Points week1 = PointsIn(grid, 2, 3 + 2 * 16, 20, 16);
  const Points day1 = PointsIn(grid, 2 + 5 * 20, 3 + 16, 20, 16);
  ASSERT_FALSE(week1.empty());
  EXPECT_EQ(week1, day1);
  // Without weeknumbercolor the week numbers take the element's normal colour.
  for (const auto& [x, y] : week1) {
    EXPECT_EQ(grid.at(2 + x, 3 + 2 * 16 + y), (testing::Rgba{10, 20, 30, 255}));
  }
}

TEST_F(MonthGridOptions, NoneLeavesOnlySundaysInTheHolidayColour) {
  // 20 March 2008 is the vernal equinox, a Thursday.
  Render(Grid("builtin.png", "") + Grid("none.png", R"(holidays="NoNe")") +
             Grid("keyword.png", R"(holidays="Builtin")"),
         "2008-03-05 12:00:00");
  GridExpectation e = GridExpectation::Month(6, 31, 6, 5);
  e.holidays = {20};
  testing::CheckGrid(Picture("builtin.png"), e);
  testing::CheckGrid(Picture("keyword.png"), e);
  e.holidays = {};
  testing::CheckGrid(Picture("none.png"), e);

  // A Date element colours its own day.
  const std::string date =
      R"xml(<Date file="%.png" format="d" color="RGB(10, 20, 30)" sundaycolor="RGB(200, 0, 0)" #><Font font="DejaVu Sans" size="10"/></Date>)xml";
  const auto element = [&](const std::string& name, const std::string& attributes) {
    std::string text = date;
    text.replace(text.find('%'), 1, name);
    text.replace(text.find('#'), 1, attributes);
    return text;
  };
  const auto colours = [](const PngImage& image) {
    std::set<std::tuple<int, int, int>> found;
    for (const testing::Rgba& p : image.pixels) {
      if (p.a != 0) found.insert({p.r, p.g, p.b});
    }
    return found;
  };
  using Colours = std::set<std::tuple<int, int, int>>;
  Render(element("none", R"(holidays="none")") + element("later", "") +
             element("sunday", R"(holidays="none")"),
         "2008-03-20 12:00:00");
  EXPECT_EQ(colours(Picture("none.png")), (Colours{{10, 20, 30}}));
  // The attribute applies to its own element: the next Date has the built-in holidays again.
  EXPECT_EQ(colours(Picture("later.png")), (Colours{{200, 0, 0}}));
  // Sundays keep the holiday colour.
  Render(element("sunday", R"(holidays="none")"), "2008-03-23 12:00:00");
  EXPECT_EQ(colours(Picture("sunday.png")), (Colours{{200, 0, 0}}));
}

TEST_F(MonthGridOptions, HolidaysFromACalendarFileOrFolder) {
  // tests/data/ics/holidays.ics in March 2027: a festival of three days from 27 February, a
  // school year ending on 2 March, a yearly day on the 15th, a parade at 10:00 UTC on the 20th,
  // fireworks at 23:30 UTC on the 12th, a holiday on the 24th called off, a yearly one on the
  // 25th cancelled this year, and a break from the 30th for two days.
  install_.folder.Write("Holidays/holidays.ics", HolidayFixture());
  GridExpectation e = GridExpectation::Month(1, 31, 5, 10);  // 1 March 2027 is a Monday
  const struct {
    std::string attribute;
    const char* tz;
    std::set<int> holidays;
  } cases[] = {
      {"Holidays/holidays.ics", "UTC", {1, 2, 12, 15, 20, 30, 31}},
      {"Holidays/", "UTC", {1, 2, 12, 15, 20, 30, 31}},
      {install_.folder / "Holidays/holidays.ics", "UTC", {1, 2, 12, 15, 20, 30, 31}},
      // Local days: in Berlin the fireworks fall on the 13th; the dates stay where they are.
      {"Holidays/holidays.ics", "Europe/Berlin", {1, 2, 13, 15, 20, 30, 31}},
      // Unreadable: Sundays only, and no built-in equinox holiday on the 22nd.
      {"Holidays/missing.ics", "UTC", {}},
      {"Holidays", "UTC", {1, 2, 12, 15, 20, 30, 31}},
      {"", "UTC", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attribute + " in " + c.tz);
    Render(Grid("grid.png", "holidays=\"" + c.attribute + "\""), "2027-03-10 12:00:00", c.tz);
    e.holidays = c.holidays;
    testing::CheckGrid(Picture("grid.png"), e);
  }
  // Without the attribute the built-in table marks the 22nd.
  Render(Grid("grid.png", ""), "2027-03-10 12:00:00");
  e.holidays = {22};
  testing::CheckGrid(Picture("grid.png"), e);
}

TEST_F(MonthGridOptions, OneCalendarServesEveryElementThatNamesIt) {
  install_.folder.Write("holidays.ics", HolidayFixture());
  // The same calendar for a Monday-first grid, a grid moved back a month and a Date line on
  // Founders' Day.
  Render(Grid("monday.png", R"(holidays="holidays.ics" firstday="monday")") +
             Grid("before.png", R"(holidays="holidays.ics" offset="-1")") +
             R"xml(<Date file="date.png" format="d" holidays="holidays.ics" color="RGB(10, 20, 30)"
                     sundaycolor="RGB(200, 0, 0)"><Font font="DejaVu Sans" size="10"/></Date>)xml",
         "2027-03-15 12:00:00");
  GridExpectation e = GridExpectation::Month(1, 31, 5, 15);
  e.firstday = 1;
  e.holidays = {1, 2, 12, 15, 20, 30, 31};
  testing::CheckGrid(Picture("monday.png"), e);
  // February 2027, shown by a grid moved back a month, lies wholly in the school year.
  GridExpectation february = GridExpectation::Month(1, 28, 5);
  for (int day = 1; day <= 28; ++day) february.holidays.insert(day);
  testing::CheckGrid(Picture("before.png"), february);
  for (const testing::Rgba& p : Picture("date.png").pixels) {
    if (p.a != 0) {
      ASSERT_EQ(p, (testing::Rgba{200, 0, 0, 255}));
    }
  }
}

TEST_F(MonthGridOptions, AttributesApplyToTheirOwnElementOnly) {
  const std::string options =
      R"~(firstday="monday" weeknumbers="iso" holidays="none" weeknumbercolor="RGB(90, 60, 0)")~";
  Render(Grid("plain.png", "") + Grid("options.png", options) + Grid("after.png", ""),
         "2008-03-05 12:00:00");
  const PngImage plain = Picture("plain.png");
  const PngImage after = Picture("after.png");
  EXPECT_EQ(after.width, plain.width);
  EXPECT_TRUE(after.pixels == plain.pixels);
  EXPECT_FALSE(Picture("options.png").pixels == plain.pixels);
}

TEST_F(MonthGridOptions, DefaultKeywordsAndOtherValuesChangeNothing) {
  // The keywords that mean "as before", and values that are not keywords.
  Render(
      Grid("plain.png", "") +
          Grid(
              "defaults.png",
              R"~(holidays="builtin" firstday="Sunday" weeknumbers="none" weeknumbercolor="RGB(1, 2, 3)")~") +
          Grid("others.png", R"(firstday="" weeknumbers="iso8601")"),
      "2008-03-05 12:00:00");
  const PngImage plain = Picture("plain.png");
  for (const char* name : {"defaults.png", "others.png"}) {
    const PngImage image = Picture(name);
    EXPECT_EQ(image.width, plain.width) << name;
    EXPECT_TRUE(image.pixels == plain.pixels) << name;
  }
}

}  // namespace
}  // namespace wendalore
