/*
 * Checks which month a calendar shows for a given offset, and which colours holiday files give to
 * calendar cells and to a date element. The fixture prepares one calendar spec with cells of 20 by
 * 16 pixels. A test marks days in the fake holiday calendars first, then renders for a fixed
 * SYSTEMTIME and reads the pixels back. Colours are compared as sets, so a stray second colour in
 * a cell fails as surely as a wrong one.
 */
#include "render/calendar_renderer.h"

#include <gtest/gtest.h>

#include <set>

#include "render/header_renderer.h"
#include "support/dates.h"
#include "support/grid_rendering.h"
#include "support/recording_explain.h"

namespace wendalore {
namespace {

constexpr COLORREF kNormal = RGB(10, 20, 30);
constexpr COLORREF kHoliday = RGB(200, 0, 0);

// Surface words are 0x00RRGGBB.
constexpr std::uint32_t Word(COLORREF c) {
  // COLORREF keeps red in its low byte, so red and blue trade places and green stays put:
  // kHoliday, 0x000000C8, becomes 0x00C80000.
  return (c & 0xFFu) << 16 | (c & 0xFF00u) | (c >> 16 & 0xFFu);
}

TEST(ShownDate, OffsetsCrossEveryYearAndStopAtTheCalendarsEnds) {
  using testing::Day;
  const std::string past = " reaches past the years 1583 to 9999: ";
  struct {
    CivilDate today;
    // Counted in months. From December 2026 to December 9999 there are 7973 * 12 = 95676, the
    // largest offset that still fits.
    std::int32_t offset;
    // A day the shown month lacks is cut to that month's last: 31 December 2031 plus two months
    // gives 29 February 2032.
    CivilDate shown;
    // Stays empty while the offset is in range: -5327 reaches January 1583 silently, -5328 stops
    // there and says so.
    std::vector<std::string> said;
  } cases[] = {
      {Day(2031, 12, 31), 0, Day(2031, 12, 31), {}},
      {Day(2031, 12, 31), 1, Day(2032, 1, 31), {}},
      {Day(2031, 12, 31), 2, Day(2032, 2, 29), {}},
      {Day(2032, 1, 31), -1, Day(2031, 12, 31), {}},
      {Day(2099, 12, 31), 2, Day(2100, 2, 28), {}},
      {Day(2026, 12, 24), 95675, Day(9999, 11, 24), {}},
      {Day(2026, 12, 24), 95676, Day(9999, 12, 24), {}},
      {Day(2026, 12, 24), 95677, Day(9999, 12, 24), {"offset 95677" + past + "December 9999 is shown"}},
      {Day(2026, 12, 24), 2147483647, Day(9999, 12, 24),
       {"offset 2147483647" + past + "December 9999 is shown"}},
      {Day(2026, 12, 24), -5327, Day(1583, 1, 24), {}},
      {Day(2026, 12, 24), -5328, Day(1583, 1, 24), {"offset -5328" + past + "January 1583 is shown"}},
      {Day(2026, 12, 24), -2147483647 - 1, Day(1583, 1, 24),
       {"offset -2147483648" + past + "January 1583 is shown"}},
  };
  for (const auto& c : cases) {
    testing::RecordingExplain explain;
    EXPECT_EQ(ShownDate(c.today, c.offset, explain), c.shown) << c.offset;
    EXPECT_EQ(explain.lines, c.said) << c.offset;
  }
}

class HolidayCalendarGridTest : public testing::GridRendering {
 protected:
  HolidayCalendarGridTest() {
    paths_.baseDirectory = u"/layouts/";
    spec_.kind = ElementKind::kCalendar;
    spec_.font = FontSpec{u"DejaVu Sans", 700, 10};
    CalendarFields fields;
    fields.rasterx = 20;
    fields.rastery = 16;
    fields.color = kNormal;
    // Saturdays share the normal colour, so a red Saturday can only come from the holiday
    // calendar.
    fields.saturdaycolor = kNormal;
    fields.sundaycolor = kHoliday;
    fields.todaycolor = std::nullopt;
    fields.weeknumbercolor = std::nullopt;
    // Relative, so it has to be joined to baseDirectory before it matches the path the tests mark.
    fields.holidays = {HolidayKind::kFile, u"holidays/at.ics"};
    spec_.fields = fields;
  }
  // The colours drawn in the cell of day `day` of March 2008 (1 March is in column 6).
  std::set<std::uint32_t> DayColours(const Surface& surface, int day) const {
    // Counts cells from the left end of the first week row. Day 24 gives 29, so column 1 of week
    // row 4; the 1 added below skips the row above the weeks, and the cell starts at x 20, y 80.
    const int index = 6 + day - 1;
    std::set<std::uint32_t> colours;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 20; ++x) {
        const std::uint32_t pixel = surface.At(index % 7 * 20 + x, (index / 7 + 1) * 16 + y);
        if (pixel != 0x00FF00FFu) colours.insert(pixel);
      }
    }
    return colours;
  }

  ElementSpec spec_;
};

TEST_F(HolidayCalendarGridTest, CalendarDaysTakeTheHolidayColourInsteadOfTheTable) {
  holidays_.Mark(u"/layouts/holidays/at.ics", 2008, 3, 24);
  holidays_.Mark(u"/layouts/holidays/at.ics", 2008, 3, 29);
  SYSTEMTIME now{2008, 3, 0, 5, 12, 0, 0, 0};
  const auto surface = RenderGrid(spec_, now);
  ASSERT_TRUE(surface);
  EXPECT_EQ(holidays_.asked, (std::vector<std::u16string>{u"/layouts/holidays/at.ics"}));
  const std::set<std::uint32_t> holiday{Word(kHoliday)};
  const std::set<std::uint32_t> normal{Word(kNormal)};
  EXPECT_EQ(DayColours(*surface, 24), holiday) << "a marked Monday";
  EXPECT_EQ(DayColours(*surface, 29), holiday) << "a marked Saturday";
  EXPECT_EQ(DayColours(*surface, 23), holiday) << "a Sunday";
  EXPECT_EQ(DayColours(*surface, 20), normal) << "the built-in equinox";
  EXPECT_EQ(DayColours(*surface, 25), normal);
}

TEST_F(HolidayCalendarGridTest, ShiftedGridAsksForTheShownMonth) {
  holidays_.Mark(u"/layouts/holidays/at.ics", 2008, 3, 24);
  holidays_.Mark(u"/layouts/holidays/at.ics", 2008, 2, 25);
  // Moves the shown month from February to March. The mark on 25 February must not colour 25
  // March, a plain Tuesday.
  spec_.calendar().offset = 1;
  SYSTEMTIME now{2008, 2, 0, 25, 12, 0, 0, 0};
  const auto surface = RenderGrid(spec_, now);
  ASSERT_TRUE(surface);
  EXPECT_EQ(DayColours(*surface, 24), std::set<std::uint32_t>{Word(kHoliday)});
  EXPECT_EQ(DayColours(*surface, 25), std::set<std::uint32_t>{Word(kNormal)});
}

TEST_F(HolidayCalendarGridTest, UnreadableCalendarLeavesSundaysOnly) {
  SYSTEMTIME now{2008, 3, 0, 5, 12, 0, 0, 0};
  const auto surface = RenderGrid(spec_, now);
  ASSERT_TRUE(surface);
  EXPECT_EQ(holidays_.asked.size(), 1u);
  // A calendar that fails does not bring the built-in table back, or the equinox would be red
  // here.
  EXPECT_EQ(DayColours(*surface, 20), std::set<std::uint32_t>{Word(kNormal)});
  EXPECT_EQ(DayColours(*surface, 23), std::set<std::uint32_t>{Word(kHoliday)});
}

TEST_F(HolidayCalendarGridTest, DateTakesTheHolidayColourOfItsDay) {
  holidays_.Mark(u"/layouts/holidays/at.ics", 2008, 3, 24);
  ElementSpec date;
  date.kind = ElementKind::kDate;
  DateFields fields;
  fields.format = u"d";
  fields.color = kNormal;
  fields.saturdaycolor = std::nullopt;
  fields.sundaycolor = kHoliday;
  fields.holidays = {HolidayKind::kFile, u"/layouts/holidays/at.ics"};
  date.fields = fields;
  for (const auto& [day, colour] : {std::pair{24, kHoliday}, std::pair{20, kNormal}}) {
    // The weekday field stays 0, which means Sunday, for both dates. Day 20, a Thursday, must
    // still come out normal, so the weekday has to follow from the date itself.
    SYSTEMTIME now{2008, 3, 0, static_cast<std::uint16_t>(day), 12, 0, 0, 0};
    const auto surface = RenderDate(date, text_, holidayFiles_, LocalDateOf(now), explain_);
    ASSERT_TRUE(surface);
    std::set<std::uint32_t> colours;
    for (int y = 0; y < surface->Height(); ++y) {
      for (int x = 0; x < surface->Width(); ++x) {
        if (surface->At(x, y) != 0x00FF00FFu) colours.insert(surface->At(x, y));
      }
    }
    EXPECT_EQ(colours, std::set<std::uint32_t>{Word(colour)}) << day;
  }
}

}  // namespace
}  // namespace wendalore
