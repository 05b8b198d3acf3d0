// The real binary renders real layouts; the pictures it wrote are read back pixel by pixel.
#include <gtest/gtest.h>

#include <set>

#include "platform/drawing/drawing.h"
#include "render/render_frame.h"
#include "support/grid_check.h"
#include "support/layout_rendering.h"
#include "support/png_file.h"
#include "support/run_program.h"

namespace wendalore {
namespace {

using testing::Installation;
using testing::PngImage;
using testing::ReadPng;
using testing::Rgba;

// Adds nothing to the base class. The empty subclass gives these tests a suite name of their own,
// while Render, Picture and install_ are inherited.
class RenderEndToEnd : public testing::LayoutRendering {};

// The grid shared by the month tests. ShiftedGridHasNoTodayMark finds the word todaycolor in it to
// splice in another attribute, so that name must stay and must not appear earlier in the text.
const char kGrid[] =
    R"xml(<Calendar file="grid.png" rasterx="20" rastery="16" marginx="2" marginy="3"
        color="RGB(10, 20, 30)" saturdaycolor="RGB(0, 0, 200)" sundaycolor="RGB(200, 0, 0)"
        todaycolor="RGB(0, 150, 0)"><Font font="DejaVu Sans" size="10"/></Calendar>)xml";

// Checks every day cell of a month: each holds pixels, all in the day's colour, and nothing is
// drawn outside the weekday row and the cells of the month's days.
void CheckMonth(const PngImage& image, int firstWeekday, int days, int today,
                const std::set<int>& holidays, int expectedRows) {
  // Weekdays count from Sunday as 0, so 6 is a Saturday. A today of 0 matches no day, which is how
  // a month without a today mark is expressed.
  testing::GridExpectation expected =
      testing::GridExpectation::Month(firstWeekday, days, expectedRows, today);
  expected.holidays = holidays;
  // Seven columns of 20 plus two margins of 2 make 144. The height is 7 * 16 + 2 * 3 = 118, the
  // weekday row and six week rows, and it is the same for a month that fills only four. A failed
  // ASSERT leaves this helper only; the calling test goes on.
  ASSERT_EQ(expected.Width(), 144);
  ASSERT_EQ(expected.Height(), 118);
  testing::CheckGrid(image, expected);
}

// Six empty cells before the 1st and 31 days take 37 cells, two more than five rows hold, so a
// sixth row is needed.
TEST_F(RenderEndToEnd, March2008FillsSixRowsInItsColours) {
  Render(kGrid, "2008-03-05 12:00:00");
  // 1 March 2008 is a Saturday; 20 March is the vernal equinox.
  CheckMonth(Picture("grid.png"), 6, 31, 5, {20}, 6);
}

// The opposite extreme: no empty cells before the 1st and 28 days fill exactly four rows.
TEST_F(RenderEndToEnd, February2009FillsFourRows) {
  Render(kGrid, "2009-02-10 08:00:00");
  // 1 February 2009 is a Sunday; 11 February is National Foundation Day.
  CheckMonth(Picture("grid.png"), 0, 28, 10, {11}, 4);
}

TEST_F(RenderEndToEnd, ShiftedGridHasNoTodayMark) {
  std::string grid = kGrid;
  // The text goes in front of the attribute name, and its trailing space keeps the two attributes
  // apart.
  grid.insert(grid.find("todaycolor"), "offset=\"1\" ");
  // The clock says 10 January but the grid shows February. The 10th exists there too, so matching
  // on the day number alone would wrongly mark it.
  Render(grid, "2009-01-10 08:00:00");
  CheckMonth(Picture("grid.png"), 0, 28, /*today=*/0, {11}, 4);
}

TEST_F(RenderEndToEnd, HeaderOffsetsShowTheMovedMonth) {
  const std::string header =
      R"xml(<CalendarHeader file="h.png" format="MMMM d yyyy" offset="%"><Font font="DejaVu Sans" size="12"/></CalendarHeader>)xml";
  // Each call overwrites h.png, so the picture is read back before the next call and returned for
  // the later comparisons.
  const auto render = [&](const std::string& offset, const std::string& when) {
    std::string text = header;
    text.replace(text.find('%'), 1, offset);
    Render(text, when);
    return Picture("h.png");
  };
  // 31 January moved by one month is the last day of February.
  const PngImage expected = render("0", "2008-02-29 09:00:00");
  const PngImage forward = render("1", "2008-01-31 09:00:00");
  EXPECT_EQ(forward.width, expected.width);
  EXPECT_TRUE(forward.pixels == expected.pixels);
  // The 29th exists in February 2008, a leap year, so this step back needs no shortening of the
  // day, unlike the step forward from the 31st.
  const PngImage back = render("-1", "2008-03-29 09:00:00");
  EXPECT_TRUE(back.pixels == expected.pixels);
  // A control: the same date without an offset must look different, or the equalities above would
  // prove nothing.
  const PngImage march = render("0", "2008-03-29 09:00:00");
  EXPECT_FALSE(march.pixels == expected.pixels);
}

TEST_F(RenderEndToEnd, SurfaceSizesFollowTheMarginsAndTheText) {
  Render(
      R"xml(<CalendarHeader file="fixed.png" format="MMMM" width="100" marginx="5" alignment="right"
              color="RGB(1, 2, 3)"><Font font="DejaVu Sans" size="12"/></CalendarHeader>
            <CalendarHeader file="fit.png" format="yyyy" marginx="4" marginy="3">
              <Font font="DejaVu Sans" size="12"/></CalendarHeader>
            <CalendarHeader file="tall.png" format="yyyy" height="40" marginy="6">
              <Font font="DejaVu Sans" size="12"/></CalendarHeader>)xml",
      "2008-02-24 10:00:00");
  const PngImage fixed = Picture("fixed.png");
  // The width attribute covers the text area only: 100 + 2 * 5 = 110.
  EXPECT_EQ(fixed.width, 110);
  // The bounds start inverted, so a picture without any drawn pixel leaves maxX at -1 and fails
  // the last check on it.
  int minX = fixed.width, maxX = -1;
  for (int y = 0; y < fixed.height; ++y) {
    for (int x = 0; x < fixed.width; ++x) {
      if (fixed.Transparent(x, y)) continue;
      EXPECT_EQ(fixed.at(x, y), (Rgba{1, 2, 3, 255}));
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
    }
  }
  EXPECT_GE(minX, 5);
  EXPECT_LT(maxX, 105);
  EXPECT_GT(maxX, 95) << "right-aligned text ends near the right margin";

  // Without width and height the picture is the measured text plus the margins.
  const std::unique_ptr<Graphics> graphics = CreateGraphics();
  const std::unique_ptr<DrawingContext> dc = graphics->CreateCompatibleDC();
  // Must describe the same font as the layout's Font element of size 12, which gives no weight;
  // 700 is what that has to amount to for the sizes to agree.
  FontSpec spec{u"DejaVu Sans", 700, 12};
  const std::unique_ptr<Font> font = graphics->CreateFontIndirect(ElementLogFont(spec));
  dc->SelectFont(font.get());
  RECT extent{0, 0, 0, 0};
  // DT_CALCRECT only measures: it sets the right and bottom of extent and draws nothing.
  dc->DrawText(u"2008", &extent, DT_CALCRECT | DT_SINGLELINE);
  const PngImage fit = Picture("fit.png");
  EXPECT_EQ(fit.width, extent.right + 8);
  EXPECT_EQ(fit.height, extent.bottom + 6);
  // A height larger than the text puts it at the bottom, marginy above the lower edge.
  const PngImage tall = Picture("tall.png");
  // As with the width, the margins come on top: 40 + 2 * 6 = 52. The text area therefore ends at
  // row 46.
  EXPECT_EQ(tall.height, 52);
  int lowest = -1, highest = tall.height;
  for (int y = 0; y < tall.height; ++y) {
    for (int x = 0; x < tall.width; ++x) {
      if (!tall.Transparent(x, y)) lowest = std::max(lowest, y), highest = std::min(highest, y);
    }
  }
  EXPECT_LT(lowest, 52 - 6);
  EXPECT_GT(highest, 46 - extent.bottom - 1);
  // The font is declared after dc and so destroyed before it; deselecting it keeps dc from holding
  // a destroyed font.
  dc->SelectFont(nullptr);
}

TEST_F(RenderEndToEnd, DateWidthIsFixedByTheMeasuringDate) {
  // The header's format has no date letters, so it draws the literal digits 23 and serves as a
  // two-digit reference for the 5th.
  Render(
      R"xml(<Date file="d.png" format="d" alignment="right"><Font font="DejaVu Sans" size="12"/></Date>
            <CalendarHeader file="ref.png" format="23"><Font font="DejaVu Sans" size="12"/></CalendarHeader>)xml",
      "2008-03-05 10:00:00");
  const PngImage date = Picture("d.png");
  const PngImage reference = Picture("ref.png");
  EXPECT_EQ(date.width, reference.width);
  EXPECT_EQ(date.height, reference.height);
  // The single digit sits at the right of the two-digit width.
  EXPECT_TRUE(date.Transparent(0, date.height - 3) || date.Transparent(1, date.height - 3));
  bool rightmostColumnDrawn = false;
  for (int y = 0; y < date.height; ++y)
    rightmostColumnDrawn |= !date.Transparent(date.width - 2, y);
  EXPECT_TRUE(rightmostColumnDrawn || !date.Transparent(date.width - 1, date.height / 2));
}

TEST_F(RenderEndToEnd, MergedColoursStayInForceForLaterElements) {
  Render(R"xml(<Date file="first.png" format="yyyy" color="RGB(1, 200, 1)"/>
            <Date file="second.png" format="yyyy"/>
            <Calendar file="c.png" rasterx="20" rastery="16" sundaycolor="RGB(9, 9, 9)"/>
            <Date file="third.png" format="yyyy"/>
            <CalendarHeader file="header.png" format="yyyy"/>
            <Date format="yyyy"/>)xml",
         "2008-03-08 10:00:00");  // a Saturday
  // Only first.png names a colour. The Calendar before third.png sets just sundaycolor, which must
  // not disturb the inherited text colour on a Saturday.
  for (const char* name : {"first.png", "second.png", "third.png"}) {
    const PngImage image = Picture(name);
    int drawn = 0;
    for (const Rgba& p : image.pixels) {
      if (p.a == 0) continue;
      ++drawn;
      ASSERT_EQ(p, (Rgba{1, 200, 1, 255})) << name;
    }
    // Without this count a blank picture would pass, since the loop skips transparent pixels.
    EXPECT_GT(drawn, 0) << name;
  }
  // A header reads none of the text colours: without color it draws black.
  for (const Rgba& p : Picture("header.png").pixels) {
    if (p.a != 0) {
      ASSERT_EQ(p, (Rgba{0, 0, 0, 255}));
    }
  }
  // The element without file is rendered and writes nothing.
  const auto files = install_.OtherFiles();
  // Six elements, of which five name a file: three dates, the grid and the header.
  EXPECT_EQ(files.size(), 5u);
}

}  // namespace
}  // namespace wendalore

namespace wendalore {
namespace {

// Uses its own Installation and calls Run directly, because the exit code and the output are what
// is being checked.
TEST(HostileLayoutEndToEnd, AbsurdValuesNeitherCrashNorHang) {
  testing::Installation install;
  install.folder.Write("tiny.png", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\x7f\xff\xff\xff\x7f\xff\xff\xff");
  // Sizes, margins and offsets at the limits of a 32-bit int, where adding or multiplying would
  // overflow, along with a lone surrogate, an overlong format and targets that cannot be written.
  const std::string elements[] = {
      R"xml(<Calendar file="a.png" rasterx="-2147483648" rastery="2147483647" marginx="2147483647" width="10" height="10" offset="-2147483648"/>)xml",
      R"xml(<Calendar file="b.png" rasterx="3000" rastery="3000" todayimage="tiny.png"><Icon image="tiny.png" centerx="2147483647" centery="-2147483648"/><Date align="center" valign="center"/></Calendar>)xml",
      R"xml(<CalendarHeader file="c.png" format="dddd MMMM yyyy" offset="2147483647" marginx="-2147483648" marginy="-3"><Font size="2147483647"/></CalendarHeader>)xml",
      R"xml(<Date file="d.png" format="ddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd" width="-1"><Font size="-2147483648" font=""/></Date>)xml",
      R"xml(<Date file="e.png" format="&#xD800;&#x1F600;M" marginx="1000000" marginy="1000000"/>)xml",
      R"xml(<CalendarHeader file="/nonexistent-folder/f.png" format="y"/><Date file="" path="/proc/" format="d"/>)xml",
  };
  // One run per element, so a failure points at the element that caused it and cannot hide the
  // ones after it.
  for (const std::string& element : elements) {
    install.folder.Write("layout.xml", "<wendalore>" + element + "</wendalore>");
    const auto result = install.Run({"layout.xml"}, "2031-12-31 23:59:59");
    EXPECT_EQ(result.exitCode, 0) << element;
    // Even the element with an unwritable target has to end quietly, with no message.
    EXPECT_EQ(result.output, "") << element;
  }
}

}  // namespace
}  // namespace wendalore
