/*
 * Checks how icon rules mark the days of a month grid with pictures of the appointments they
 * match. Two tests call the text match and the month query directly. The others share a fixture: a
 * test puts appointments into the fake store and rules into `spec_`, renders the grid for a fixed
 * "now", then compares pixels, the queries and calls the store recorded, and the explain lines.
 * Store, spec and explain lines live on between renders within one test, so a test that renders
 * repeatedly must clear or allow for what earlier renders left there.
 */
#include "render/appointment_icons.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "image/png_writer.h"
#include "platform/pictures/encoders.h"
#include "render/calendar_renderer.h"
#include "render/rule_query.h"
#include "support/dates.h"
#include "support/grid_rendering.h"
#include "support/recording_explain.h"
#include "support/scratch_folder.h"

namespace wendalore {
namespace {

using testing::RecordingExplain;
using testing::ScratchFolder;

// Turns each byte into one UTF-16 unit without decoding, so it suits ASCII only; a path or name
// with UTF-8 sequences of several bytes would come out wrong.
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

using testing::At;

// The match is by case and by plain substring: "Meeting at noon" does not contain "meeting". An
// empty pattern is contained in every text, the empty one included, which is why a rule with an
// empty subject filters nothing.
TEST(AppointmentIconsTest, ContainsText) {
  struct {
    std::u16string text, pattern;
    bool expected;
  } cases[] = {
      {u"Weekly meeting", u"meeting", true},
      {u"Meeting at noon", u"meeting", false},
      {u"anything", u"", true},
      {u"", u"", true},
      {u"", u"x", false},
      {u"\u4F1A\u8B70\u5BA4", u"\u8B70", true},
  };
  for (const auto& c : cases) EXPECT_EQ(ContainsText(c.text, c.pattern), c.expected);
}

// `shown` may be any day of the month, yet the query starts at midnight of the 1st. The years
// cover both century rules (2100 has 28 days in February, 2400 has 29) and the ends of the range,
// 1583 and 9999.
TEST(AppointmentIconsTest, MonthQueryCoversTheWholeMonthInEveryYear) {
  struct {
    CivilDate shown;
    int days;
  } cases[] = {
      {testing::Day(2008, 2, 17), 29}, {testing::Day(2031, 12, 31), 31},
      {testing::Day(2032, 1, 1), 31},  {testing::Day(2032, 2, 29), 29},
      {testing::Day(2100, 2, 5), 28},  {testing::Day(2400, 2, 5), 29},
      {testing::Day(1583, 1, 5), 31},  {testing::Day(9999, 12, 31), 31},
  };
  for (const auto& c : cases) {
    for (const bool covering : {false, true}) {
      const AppointmentQuery query = MonthQuery(c.shown, covering);
      const LocalKey first = MakeLocalKey(c.shown.Year(), c.shown.Month(), 1, 0, 0, 0);
      EXPECT_EQ(query.from, first) << c.shown.Year() << "-" << c.shown.Month();
      // `until` is the first second after the month, so for December 9999 it already lies in the
      // year 10000. Keys count seconds, which lets whole days be added by multiplication.
      EXPECT_EQ(query.until, first + c.days * kSecondsPerDay)
          << c.shown.Year() << "-" << c.shown.Month();
      EXPECT_EQ(query.covering, covering);
      EXPECT_FALSE(query.category || query.subject);
    }
  }
}

// Gives every test a scratch folder with a red and a blue icon and a small calendar. Cells are 20
// x 16 behind margins of 2 and 3, so column c, row r starts at (2 + 20c, 3 + 16r), with the first
// week in row 1. A 4 x 4 icon centred in a cell lies 8 right of and 6 below that corner; the pixel
// positions in the tests rest on these numbers.
class IconPassTest : public testing::GridRendering {
 protected:
  IconPassTest() {
    // The slash at the end belongs to the directory: rules name their pictures by bare file name,
    // and these are looked up below this folder.
    paths_.baseDirectory = Wide(folder_.path().string() + "/");
    WriteIcon("red.png", 0x00FF0000);
    WriteIcon("blue.png", 0x000000FF);
    spec_.kind = ElementKind::kCalendar;
    spec_.marginx = 2;
    spec_.marginy = 3;
    CalendarFields fields;
    fields.rasterx = 20;
    fields.rastery = 16;
    spec_.fields = fields;
  }
  // Fills all 16 pixels with one colour, so each icon that is wholly visible adds exactly 16 to
  // `Count`.
  void WriteIcon(const std::string& name, std::uint32_t pixel) {
    std::unique_ptr<Surface> icon = Surface::Create(4, 4);
    for (int i = 0; i < 16; ++i) icon->Bits()[i] = pixel;
    WritePng(*icon, Wide(folder_ / name), *encoders_);
  }
  // A null `image` leaves the rule without a picture, which is different from naming a file that
  // does not exist: the first is skipped unsearched, the second is still searched and counted.
  // Likewise `std::nullopt` leaves a filter unset, while `u""` sets an empty one.
  void AddRule(const char16_t* image, OwnedString category, OwnedString subject, int cx = 0,
               int cy = 0) {
    IconRule rule;
    if (image) rule.image = image;
    rule.category = std::move(category);
    rule.subject = std::move(subject);
    rule.centerx = cx;
    rule.centery = cy;
    spec_.icons.push_back(rule);
  }
  std::unique_ptr<Surface> Render(SYSTEMTIME now) { return RenderGrid(spec_, now); }
  // Whether the 4 x 4 block at (x, y), counted from the picture's top, holds `pixel` throughout.
  static bool IconAt(const Surface& s, int x, int y, std::uint32_t pixel) {
    for (int dy = 0; dy < 4; ++dy) {
      for (int dx = 0; dx < 4; ++dx) {
        if (s.At(x + dx, y + dy) != pixel) return false;
      }
    }
    return true;
  }
  // Looks at the whole picture, so together with `IconAt` an exact count shows that no further
  // icon landed in some other cell.
  static int Count(const Surface& s, std::uint32_t pixel) {
    int n = 0;
    for (int i = 0; i < s.Width() * s.Height(); ++i) n += s.Bits()[i] == pixel;
    return n;
  }

  ScratchFolder folder_;
  // Needs `files_` of the base class, which is built before this member; the constructor body then
  // uses both the folder and the encoders to write the icons.
  std::unique_ptr<ImageEncoderRegistry> encoders_ = CreateEncoderRegistry(*files_);
  ElementSpec spec_;
};

TEST_F(IconPassTest, IconsLandInTheCellsOfTheirDays) {
  // Only the first of these gives an icon: the second differs from the subject in case, and the
  // third lies on the day after the month searched.
  store_.appointments = {{u"Weekly meeting", At(2008, 3, 1, 9), {u"Work"}},
                         {u"Meeting at noon", At(2008, 3, 31, 12), {u"Work"}},
                         {u"Weekly meeting", At(2008, 4, 1, 9), {u"Work"}}};
  AddRule(u"red.png", u"Work", u"meeting", 5, -3);
  const auto surface = Render(At(2008, 3, 5));
  ASSERT_TRUE(surface);
  // 1 March 2008 is in column 6, row 1: cell (122, 19); centred and moved by (5, -3).
  EXPECT_TRUE(IconAt(*surface, 122 + 8 + 5, 19 + 6 - 3, 0x00FF0000));
  EXPECT_EQ(Count(*surface, 0x00FF0000), 16) << "'Meeting at noon' does not contain 'meeting'";
  AppointmentQuery expected = DaysQuery(2008, 3, 1, 31, false);
  expected.category = u"Work";
  expected.subject = u"meeting";
  EXPECT_EQ(store_.findQueries.at(0), expected);
}

TEST_F(IconPassTest, IconsAndTodaysPictureFollowTheColumns) {
  store_.appointments = {{u"a", At(2008, 3, 1, 9), {}}, {u"b", At(2008, 3, 31, 9), {}}};
  AddRule(u"red.png", std::nullopt, std::nullopt);
  // Today's picture is centred like a rule's icon. The 5th holds no appointment, so red and blue
  // never share a cell and both counts stay whole.
  spec_.calendar().todayimage = u"blue.png";
  struct {
    FirstWeekday firstday;
    bool weeknumbers;
    int firstX, firstY, lastX, lastY, todayX, todayY;  // cells of the 1st, the 31st and the 5th
  } cases[] = {
      {0, false, 122, 19, 22, 99, 62, 35},
      // Monday first: 1 March in column 5, 31 March (a Monday) in column 0 of the sixth row.
      {1, false, 102, 19, 2, 99, 42, 35},
      // Saturday first with week numbers: everything one column to the right.
      {6, true, 22, 19, 62, 83, 102, 19},
  };
  // Positions follow from the day's index in the grid. Sunday first, the 31st has index 6 + 30 =
  // 36: column 36 % 7 = 1, row 36 / 7 + 1 = 6, so (22, 99). Saturday first, it has index 30:
  // column 2, row 5, and the week number column shifts it to (62, 83).
  for (const auto& c : cases) {
    spec_.calendar().firstday = c.firstday;
    spec_.calendar().weeknumbers = c.weeknumbers;
    const auto surface = Render(At(2008, 3, 5));
    ASSERT_TRUE(surface);
    EXPECT_EQ(surface->Width(), c.weeknumbers ? 164 : 144);
    EXPECT_TRUE(IconAt(*surface, c.firstX + 8, c.firstY + 6, 0x00FF0000)) << c.firstday;
    EXPECT_TRUE(IconAt(*surface, c.lastX + 8, c.lastY + 6, 0x00FF0000)) << c.firstday;
    EXPECT_TRUE(IconAt(*surface, c.todayX + 8, c.todayY + 6, 0x000000FF)) << c.firstday;
    EXPECT_EQ(Count(*surface, 0x00FF0000), 32);
    EXPECT_EQ(Count(*surface, 0x000000FF), 16);
  }
}

TEST_F(IconPassTest, EveryRuleSearchesAnewAndCategoriesFilter) {
  // Both appointments fall on the 31st, so the icons of both rules land on the same spot and the
  // order of the rules decides which colour is left.
  store_.appointments = {{u"Birthday", At(2008, 3, 31, 0), {u"Family"}},
                         {u"Dentist", At(2008, 3, 31, 15), {u"All"}}};
  AddRule(u"blue.png", u"all", std::nullopt);    // every category
  AddRule(u"red.png", u"All", u"");              // only the category "All"
  AddRule(nullptr, std::nullopt, std::nullopt);  // no picture: not searched
  const auto surface = Render(At(2008, 3, 5));
  ASSERT_TRUE(surface);
  // 31 March 2008 is in column 1, row 6: cell (22, 99).
  EXPECT_TRUE(IconAt(*surface, 22 + 8, 99 + 6, 0x00FF0000)) << "the later rule covers the earlier";
  EXPECT_EQ(Count(*surface, 0x000000FF), 0);
  EXPECT_EQ(store_.findCount, 2);
  // The lower-case "all" is a keyword that leaves the query without a category, whereas "All" is
  // passed on as an ordinary category name.
  EXPECT_FALSE(store_.findQueries[0].category);
  EXPECT_EQ(store_.findQueries[1].category, u"All");
}

TEST_F(IconPassTest, SaysWhatEachRuleMatchedAndWhichPicturesAreMissing) {
  store_.appointments = {{u"Weekly meeting", At(2008, 3, 4, 9), {u"Work"}},
                         {u"Weekly meeting", At(2008, 3, 11, 9), {u"Work"}},
                         {u"Lunch", At(2008, 3, 12, 12), {u"Work"}}};
  AddRule(u"missing.png", u"Work", u"meeting");
  AddRule(nullptr, u"Work", std::nullopt);
  AddRule(u"red.png", std::nullopt, std::nullopt);
  AddRule(u"red.png", u"Family", std::nullopt);
  // All four rules are reported in one render: the one whose file does not exist gets a line for
  // the picture and still its count, and the one without an image gets only the note that it is
  // skipped.
  ASSERT_TRUE(Render(At(2008, 3, 5)));
  const std::string rule1 = "<Icon> 1 category \"Work\", subject \"meeting\"";
  const std::vector<std::string> expected = {
      "no <Font>: the default font, 16 pixels, drawn with IPAGothic, weight 400",
      "holidays: the built-in table of Japan's national holidays as they were in 2003-2006, used "
      "for every year from 1904 to 2099; in 2008-03 it marks day 20 (holidays=\"none\" marks "
      "Sundays alone, holidays=\"FILE.ics\" takes a calendar of your country's public holidays)",
      rule1 + ": image " + folder_.path().string() +
          "/missing.png not drawn: No such file or directory",
      rule1 + ": 2 appointments this month",
      "<Icon> 2 category \"Work\", subject (any) has no image: skipped",
      "<Icon> 3 category (any), subject (any): 3 appointments this month",
      "<Icon> 4 category \"Family\", subject (any): 0 appointments this month",
  };
  EXPECT_EQ(explain_.lines, expected) << explain_.All();

  explain_.lines.clear();
  // The store numbers its searches from 0 and keeps counting across renders, so `findCount` is the
  // number of the next one. Adding 1 fails the second search of the coming render, which is rule
  // 3's, since rule 2 has no image and does not search.
  store_.failFindAt = store_.findCount + 1;
  Render(At(2008, 3, 5));
  EXPECT_TRUE(explain_.Heard(
      "<Icon> 3 category (any), subject (any): the calendar cannot be searched, no further icons "
      "are drawn"))
      << explain_.All();
}

// An offset of 1 from 31 January shows February, which has no 31st; the query must still be the 29
// days from 1 February 2008. With neither category nor subject there is no case to ignore, so
// finding nothing leads to no second search.
TEST_F(IconPassTest, ShiftedGridSearchesTheShownMonth) {
  spec_.calendar().offset = 1;
  AddRule(u"red.png", std::nullopt, std::nullopt);
  Render(At(2008, 1, 31));
  ASSERT_EQ(store_.findQueries.size(), 1u);
  EXPECT_EQ(store_.findQueries[0], DaysQuery(2008, 2, 1, 29, false));
}

// An error at any stage ends the pass, keeps the icons already drawn and still leads to `Logoff`,
// even when `Logon` itself failed. With two appointments, an undisturbed rule costs one `Find` and
// two `FindNext`, the last of which finds nothing more.
TEST_F(IconPassTest, FailuresEndThePassAndTheStoreIsAlwaysClosed) {
  store_.appointments = {{u"a", At(2008, 3, 10), {}}, {u"b", At(2008, 3, 11), {}}};
  struct {
    HRESULT logon;
    int failFindAt, failFindNextAt;
    std::vector<std::string> calls;
    int icons;
  } cases[] = {
      {S_OK,
       -1,
       -1,
       {"Logon", "Find", "FindNext", "FindNext", "Find", "FindNext", "FindNext", "Logoff"},
       4},
      {S_OK, 0, -1, {"Logon", "Find", "Logoff"}, 0},
      {S_OK, -1, 0, {"Logon", "Find", "FindNext", "Logoff"}, 1},
      {S_OK, 1, -1, {"Logon", "Find", "FindNext", "FindNext", "Find", "Logoff"}, 2},
      {E_FAIL, -1, -1, {"Logon", "Logoff"}, 0},
  };
  AddRule(u"red.png", std::nullopt, std::nullopt);
  // Moved 8 to the left, the blue icon starts at the cell's edge and ends before the red one
  // begins, so neither hides the other and every icon drawn can be counted.
  AddRule(u"blue.png", std::nullopt, std::nullopt, -8, 0);
  for (const auto& c : cases) {
    store_.calls.clear();
    // `failFindAt` and `failFindNextAt` are compared with these running counters, so they must
    // start from 0 again for each case.
    store_.findCount = store_.findNextCount = 0;
    store_.logonResult = c.logon;
    store_.failFindAt = c.failFindAt;
    store_.failFindNextAt = c.failFindNextAt;
    const auto surface = Render(At(2008, 3, 5));
    ASSERT_TRUE(surface) << "the grid is returned in every case";
    EXPECT_EQ(store_.calls, c.calls);
    EXPECT_EQ((Count(*surface, 0x00FF0000) + Count(*surface, 0x000000FF)) / 16, c.icons);
  }
}

// A rule that matches nothing says what it would match were case not compared.
TEST_F(IconPassTest, SaysWhatARuleWouldMatchIgnoringCase) {
  store_.appointments = {{u"Weekly Meeting", At(2008, 3, 4, 9), {u"Work"}},
                         {u"Weekly Meeting", At(2008, 3, 11, 9), {u"Work"}},
                         {u"Lunch", At(2008, 3, 12, 12), {u"Family"}}};
  AddRule(u"red.png", u"work", std::nullopt);
  AddRule(u"red.png", std::nullopt, u"meeting");
  // Ignoring case, the category fits the two meetings and the subject fits the lunch, but no
  // single appointment fits both, so this rule must get its plain count without a hint.
  AddRule(u"red.png", u"WORK", u"lunch");
  AddRule(u"red.png", u"Family", u"LUNCH");
  ASSERT_TRUE(Render(At(2008, 3, 5)));
  const std::string rest =
      " (categories and subjects are compared with case: write them as the calendar does)";
  for (const std::string& line : {
           "<Icon> 1 category \"work\", subject (any): 0 appointments this month; ignoring case 2 "
           "would match, the first of category \"Work\"" +
               rest,
           "<Icon> 2 category (any), subject \"meeting\": 0 appointments this month; ignoring "
           "case 2 would match, the first with subject \"Weekly Meeting\"" +
               rest,
           "<Icon> 4 category \"Family\", subject \"LUNCH\": 0 appointments this month; ignoring "
           "case 1 would match of category \"Family\" with subject \"Lunch\"" +
               rest,
       }) {
    EXPECT_TRUE(explain_.Heard(line)) << line << "\n" << explain_.All();
  }
  // Lunch is a Family appointment, whatever the case: no hint.
  EXPECT_NE(std::find(explain_.lines.begin(), explain_.lines.end(),
                      "<Icon> 3 category \"WORK\", subject \"lunch\": 0 appointments this month"),
            explain_.lines.end())
      << explain_.All();
}

TEST_F(IconPassTest, ACategoryTooLongForTheClauseEndsThePass) {
  // The appointment carries the category of 42 characters, so the second rule would match it if it
  // were searched, and the blue rule, which takes any category, would mark it too. Having no blue
  // pixel therefore shows that the pass ended at the second rule.
  store_.appointments = {{u"a", At(2008, 3, 10), {std::u16string(42, u'x')}}};
  AddRule(u"red.png", std::u16string(41, u'x'), std::nullopt);
  AddRule(u"red.png", std::u16string(42, u'x'), std::nullopt);
  AddRule(u"blue.png", std::nullopt, std::nullopt);
  const auto surface = Render(At(2008, 3, 5));
  ASSERT_TRUE(surface);
  // The first rule searches twice: for its category, and (matching nothing) for the explain
  // mode's look at the same category ignoring case.
  EXPECT_EQ(store_.findCount, 2) << "neither the long category nor the rules after it search";
  EXPECT_EQ(Count(*surface, 0x000000FF), 0);
  EXPECT_TRUE(explain_.Heard("<Icon> 2 category \"" + std::string(42, 'x') +
                             "\", subject (any): the calendar cannot be searched, no further "
                             "icons are drawn"))
      << explain_.All();
  EXPECT_EQ(store_.calls.back(), "Logoff");
}

// Compares a rule that marks every day an appointment covers with a plain one that marks the day
// it starts. An end at midnight is exclusive: the trip ending on 3 March marks the 1st and 2nd,
// and the one ending at midnight after the 20th marks only the 20th.
TEST_F(IconPassTest, MultidayEveryMarksEachDayOfTheMonthCovered) {
  // March 2008: the 1st is a Saturday (column 6, row 1), cells 20 x 16 from (2, 19).
  const auto cellOf = [](int day) {
    // The 1st has index 6 because it is a Saturday in a week starting on Sunday. The 10th gives
    // 15: column 1, row 3, so (22, 51).
    const int index = 6 + day - 1;
    return std::pair{2 + (index % 7) * 20, 3 + (index / 7 + 1) * 16};
  };
  store_.appointments = {
      // Begun in February: the starting search of a plain rule does not see it.
      {u"Trip", At(2008, 2, 28), {u"Family"}, At(2008, 3, 3), true},
      {u"Night", At(2008, 3, 10, 23), {u"Family"}, At(2008, 3, 11, 1)},
      {u"To midnight", At(2008, 3, 20, 22), {u"Family"}, At(2008, 3, 21)},
      // Runs into April: marked to the month's last day.
      {u"Easter", At(2008, 3, 30), {u"Family"}, At(2008, 4, 2), true},
  };
  struct {
    bool every;
    std::vector<int> days;
  } cases[] = {
      {true, {1, 2, 10, 11, 20, 30, 31}},
      {false, {10, 20, 30}},
  };
  for (const auto& c : cases) {
    spec_.icons.clear();
    AddRule(u"red.png", u"Family", std::nullopt);
    spec_.icons.back().everyDay = c.every;
    store_.findQueries.clear();
    explain_.lines.clear();
    const auto surface = Render(At(2008, 3, 5));
    ASSERT_TRUE(surface);
    std::vector<int> marked;
    for (int day = 1; day <= 31; ++day) {
      const auto [x, y] = cellOf(day);
      if (IconAt(*surface, x + 8, y + 6, 0x00FF0000)) marked.push_back(day);
    }
    EXPECT_EQ(marked, c.days) << (c.every ? "every" : "first");
    // Holds the total to the cells found above, so an icon off centre or drawn outside the days of
    // March would be noticed.
    EXPECT_EQ(Count(*surface, 0x00FF0000), 16 * static_cast<int>(c.days.size()));
    ASSERT_EQ(store_.findQueries.size(), 1u);
    // The covering query is what brings in the trip begun in February, which is why the explain
    // line counts 4 appointments in one case and 3 in the other, though 7 and 3 days are marked.
    EXPECT_EQ(store_.findQueries[0].covering, c.every);
    EXPECT_TRUE(explain_.Heard(c.every
                                   ? "<Icon> 1 category \"Family\", subject (any), every day it "
                                     "covers: 4 appointments this month"
                                   : "<Icon> 1 category \"Family\", subject (any): 3 "
                                     "appointments this month"))
        << explain_.All();
  }
}

// A faint icon drawn over a day's number for each of many appointments darkens it draw by
// draw until its pixels settle; the grid is what drawing it for every one of them gives.
TEST_F(IconPassTest, ADayOfManyAppointmentsLooksAsIfEachWereDrawn) {
  // The icon is as large as a cell, so centring moves it by nothing and it is drawn at the cell's
  // own corner. Its alpha of 0x40 out of 0xFF lays on about a quarter of its colour at each draw.
  std::unique_ptr<Surface> icon = Surface::Create(20, 16);
  icon->UseRealAlpha();
  for (int i = 0; i < 20 * 16; ++i) icon->Bits()[i] = 0x40FF2000;
  WritePng(*icon, Wide(folder_ / "faint.png"), *encoders_);
  const auto loaded = pictures_->Load(Wide(folder_ / "faint.png"));
  ASSERT_TRUE(loaded.ok());
  const Picture& picture = *loaded.value().picture;
  for (int i = 0; i < 40; ++i) store_.appointments.push_back({u"Talk", At(2008, 3, 1, 9), {}});
  // Without a rule, then the icon drawn by hand on the 1st's cell (122, 19) once per
  // appointment.
  const auto bare = Render(At(2008, 3, 5));
  ASSERT_TRUE(bare);
  // Works on a copy of the bare grid, so each call starts from the same pixels. The surface is
  // deselected before it is returned, because it outlives the device context.
  auto drawnEach = [&](int times) {
    auto surface = Surface::Create(bare->Width(), bare->Height());
    std::copy(bare->Bits(), bare->Bits() + bare->Width() * bare->Height(), surface->Bits());
    auto dc = graphics_->CreateCompatibleDC();
    dc->SelectSurface(surface.get());
    for (int i = 0; i < times; ++i) dc->DrawPicture(picture, 122, 19);
    dc->SelectSurface(nullptr);
    return surface;
  };
  const auto expected = drawnEach(40);
  const auto fewer = drawnEach(3);
  auto same = [](const Surface& a, const Surface& b) {
    return std::equal(a.Bits(), a.Bits() + a.Width() * a.Height(), b.Bits());
  };
  // Guards the test itself: if 3 draws already looked like 40, a pass that stopped drawing too
  // early would go unnoticed in the comparison below.
  ASSERT_FALSE(same(*expected, *fewer)) << "the icon settles only after several draws";
  AddRule(u"faint.png", std::nullopt, std::nullopt);
  const auto surface = Render(At(2008, 3, 5));
  ASSERT_TRUE(surface);
  EXPECT_TRUE(same(*surface, *expected));
}

// The store is opened and closed once for each grid even when nothing is searched, be it for want
// of rules or because the only rule has no image; no `Find` may appear between the two calls.
TEST_F(IconPassTest, StoreIsOpenedOncePerGridAlsoWithoutRules) {
  Render(At(2008, 3, 5));
  AddRule(nullptr, u"Work", std::nullopt);
  Render(At(2008, 3, 5));
  EXPECT_EQ(store_.calls, (std::vector<std::string>{"Logon", "Logoff", "Logon", "Logoff"}));
}

}  // namespace
}  // namespace wendalore
