// Checks a month grid picture cell by cell: every day cell holds pixels, all in the day's colour,
// the week-number cells in theirs, and nothing is drawn outside the weekday row and those cells.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/png_file.h"

namespace wendalore::testing {

inline std::string Describe(const Rgba& c) {
  char text[32];
  std::snprintf(text, sizeof text, "(%d,%d,%d,%d)", c.r, c.g, c.b, c.a);
  return text;
}

struct GridExpectation {
  int marginx = 2, marginy = 3, rasterx = 20, rastery = 16;
  int firstday = 0;         // weekday of the first column, 0 Sunday
  bool weekColumn = false;  // a week-number column before the first weekday
  int firstWeekday = 0;     // weekday of the 1st of the month
  int days = 0;
  int today = 0;           // 0: no today mark
  std::set<int> holidays;  // besides Sundays
  int rows = 0;            // week rows the month fills
  Rgba normal{10, 20, 30, 255};
  Rgba saturday{0, 0, 200, 255};
  Rgba holiday{200, 0, 0, 255};
  Rgba todayColor{0, 150, 0, 255};
  Rgba weekColor{90, 60, 0, 255};

  // A month whose 1st falls on `firstWeekday`, filling `rows` week rows.
  static GridExpectation Month(int firstWeekday, int days, int rows, int today = 0) {
    GridExpectation e;
    e.firstWeekday = firstWeekday;
    e.days = days;
    e.rows = rows;
    e.today = today;
    return e;
  }

  int Width() const { return (weekColumn ? 8 : 7) * rasterx + 2 * marginx; }
  int Height() const { return 7 * rastery + 2 * marginy; }
  // Left edge of weekday column c (0-6) and of the week-number column (c = -1).
  int ColumnLeft(int c) const { return marginx + (c + (weekColumn ? 1 : 0)) * rasterx; }
  int ColumnOfDay(int day) const { return (firstWeekday + day - 1 - firstday + 14) % 7; }
  int RowOfDay(int day) const { return (ColumnOfDay(1) + day - 1) / 7 + 1; }
};

// Owners of the cells: 1-31 the days, 100 + c the weekday name of column c, 200 + r the week
// number of row r.
inline void CheckGrid(const PngImage& image, const GridExpectation& e) {
  ASSERT_EQ(image.width, e.Width());
  ASSERT_EQ(image.height, e.Height());
  std::vector<int> owner(static_cast<std::size_t>(image.width) * image.height, -1);
  const auto cellOf = [&](int column, int row, int value) {
    for (int y = e.marginy + row * e.rastery; y < e.marginy + (row + 1) * e.rastery; ++y) {
      for (int x = e.ColumnLeft(column); x < e.ColumnLeft(column) + e.rasterx; ++x) {
        owner[static_cast<std::size_t>(y) * image.width + x] = value;
      }
    }
  };
  for (int c = 0; c < 7; ++c) cellOf(c, 0, 100 + c);
  int rows = 0;
  for (int d = 1; d <= e.days; ++d) {
    cellOf(e.ColumnOfDay(d), e.RowOfDay(d), d);
    rows = e.RowOfDay(d);
  }
  EXPECT_EQ(rows, e.rows);
  if (e.weekColumn) {
    for (int r = 1; r <= rows; ++r) cellOf(-1, r, 200 + r);
  }

  std::vector<int> drawn(300, 0);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (image.Transparent(x, y)) continue;
      const int who = owner[static_cast<std::size_t>(y) * image.width + x];
      ASSERT_NE(who, -1) << "pixel drawn outside every cell at " << x << "," << y;
      Rgba expected;
      if (who >= 200) {
        expected = e.weekColor;
      } else if (who >= 100) {
        const int weekday = (e.firstday + who - 100) % 7;
        expected = weekday == 0 ? e.holiday : (weekday == 6 ? e.saturday : e.normal);
      } else {
        const int weekday = (e.firstWeekday + who - 1) % 7;
        expected = who == e.today                            ? e.todayColor
                   : (weekday == 0 || e.holidays.count(who)) ? e.holiday
                   : weekday == 6                            ? e.saturday
                                                             : e.normal;
      }
      ASSERT_EQ(image.at(x, y), expected)
          << "cell " << who << " at " << x << "," << y << " is " << Describe(image.at(x, y));
      ++drawn[static_cast<std::size_t>(who)];
    }
  }
  for (int d = 1; d <= e.days; ++d) EXPECT_GT(drawn[static_cast<std::size_t>(d)], 0) << "day " << d;
  for (int c = 0; c < 7; ++c) {
    EXPECT_GT(drawn[static_cast<std::size_t>(100 + c)], 0) << "name " << c;
  }
  if (e.weekColumn) {
    for (int r = 1; r <= rows; ++r) {
      EXPECT_GT(drawn[static_cast<std::size_t>(200 + r)], 0) << "week of row " << r;
    }
  }
}

// The drawn pixels inside a rectangle, counted from its top-left corner.
using Points = std::set<std::pair<int, int>>;
inline Points PointsIn(const PngImage& image, int left, int top, int width, int height) {
  Points points;
  for (int y = std::max(top, 0); y < top + height && y < image.height; ++y) {
    for (int x = std::max(left, 0); x < left + width && x < image.width; ++x) {
      if (!image.Transparent(x, y)) points.insert({x - left, y - top});
    }
  }
  return points;
}

// The same points moved so that their bounding box starts at 0, 0: two texts in one font have
// equal shapes wherever and in whatever colour they are drawn.
inline Points Shape(const Points& points) {
  int minX = 1 << 30, minY = 1 << 30;
  for (const auto& [x, y] : points) minX = std::min(minX, x), minY = std::min(minY, y);
  Points shape;
  for (const auto& [x, y] : points) shape.insert({x - minX, y - minY});
  return shape;
}
inline Points ShapeOf(const PngImage& image) {
  return Shape(PointsIn(image, 0, 0, image.width, image.height));
}

}  // namespace wendalore::testing
