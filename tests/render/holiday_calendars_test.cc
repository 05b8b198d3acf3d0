/*
 * Checks how appointments become the holidays of a month, from the single appointment up to the
 * choice a layout makes. MarkedDays turns one appointment into a mask of days;
 * StoreHolidayCalendars opens a store per calendar, searches it for the month and combines the
 * masks; ChooseHolidays picks the built-in table, nothing or a file, and explains the choice. The
 * store tests run on a fixture whose opener hands out fake stores and keeps pointers to them, so
 * that a test can count openings, sessions and searches afterwards.
 */
#include "render/holiday_calendars.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/text.h"
#include "support/dates.h"
#include "support/fake_appointment_store.h"
#include "support/fake_holiday_calendars.h"
#include "support/memory_files.h"
#include "support/recording_explain.h"

namespace wendalore {
namespace {

using testing::At;
using testing::Day;

// Builds the expected mask with bit d for day d, so Days({1, 15}) is 0x8002. The shifted 1 is 32
// bits wide and unsigned, which keeps day 31 in range.
std::uint32_t Days(std::initializer_list<int> days) {
  std::uint32_t bits = 0;
  for (const int d : days) bits |= std::uint32_t{1} << d;
  return bits;
}

TEST(HolidayCalendars, MarkedDays) {
  struct {
    // An all-day end is exclusive: 27 February to 2 March leaves only day 1 in March. An end on or
    // before the start still counts as one day. A timed appointment marks the day it starts and no
    // other, even if it runs past midnight.
    SYSTEMTIME start, end;
    bool allDay;
    std::uint32_t march2027;
    const char* why;
  } cases[] = {
      {At(2027, 2, 27), At(2027, 3, 2), true, Days({1}), "began in February"},
      {At(2027, 3, 10), At(2027, 3, 13), true, Days({10, 11, 12}), "three days"},
      {At(2027, 3, 30), At(2027, 4, 5), true, Days({30, 31}), "runs into April"},
      {At(2027, 2, 28), At(2027, 3, 1), true, 0, "ends as March begins"},
      {At(2026, 1, 1), At(2028, 1, 1), true,
       Days({1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
             17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31}),
       "covers the month"},
      {At(2027, 3, 10), At(2027, 3, 10), true, Days({10}), "ends where it starts"},
      {At(2027, 3, 10), At(2027, 3, 8), true, Days({10}), "ends before it starts"},
      {At(2027, 3, 12, 20), At(2027, 3, 14, 2), false, Days({12}), "timed: its start day only"},
      {At(2027, 2, 28, 20), At(2027, 3, 2, 2), false, 0, "timed, began in February"},
      {At(2027, 3, 31, 23), At(2027, 3, 31, 23), false, Days({31}), "timed, last day"},
  };
  for (const auto& c : cases) {
    Appointment a;
    a.start = c.start;
    a.end = c.end;
    a.allDay = c.allDay;
    // The 17th lies in none of the shorter cases: the date only names the month, and its day must
    // not affect the mask.
    EXPECT_EQ(MarkedDays(a, Day(2027, 3, 17)), c.march2027) << c.why;
  }
}

class StoreHolidayCalendarsTest : public ::testing::Test {
 protected:
  // Paths it holds nothing for are told apart by their spelling.
  testing::MemoryFileSystem files_;
  // The opener uses members declared further down, so it must not run until the fixture is fully
  // built. It first runs when a test asks for holidays.
  StoreHolidayCalendars calendars_{files_,
                                   [this](const std::u16string& path) { return Open(path); }};
  // One appointment of each sort: begun in the month before, without an end, timed, and ending as
  // April begins. March gets days 1, 15, 20, 30 and 31, February 27 and 28, April none.
  std::vector<FakeAppointment> appointments_{
      {u"Festival", At(2027, 2, 27), {}, At(2027, 3, 2), true},
      {u"Founders' Day", At(2027, 3, 15), {}, std::nullopt, true},
      {u"Parade", At(2027, 3, 20, 10), {}},
      {u"Spring break", At(2027, 3, 30), {}, At(2027, 4, 1), true},
  };
  std::vector<std::u16string> opened_;
  // Not owned. The store belongs to whoever called the opener, so these pointers are good only
  // while calendars_ keeps its stores open.
  std::map<std::u16string, FakeAppointmentStore*> stores_;

 private:
  std::unique_ptr<AppointmentStore> Open(const std::u16string& path) {
    // Recorded before anything can fail, so opened_ counts attempts, including the one for /none
    // that yields no store.
    opened_.push_back(path);
    auto store = std::make_unique<FakeAppointmentStore>();
    if (path == u"/none") return nullptr;
    // Handed over at opening time, so a test that wants other appointments must replace
    // appointments_ before its first question about a path.
    store->appointments = appointments_;
    if (path == u"/failing") store->failFindAt = 0;
    if (path == u"/closed") store->logonResult = E_FAIL;
    stores_[path] = store.get();
    return store;
  }
};

TEST_F(StoreHolidayCalendarsTest, MarksTheDaysOfTheMonthAndOpensEachPathOnce) {
  std::uint32_t days = 0;
  ASSERT_TRUE(calendars_.HolidaysIn(u"/a.ics", Day(2027, 3, 1), &days));
  EXPECT_EQ(days, Days({1, 15, 20, 30, 31}));
  ASSERT_TRUE(calendars_.HolidaysIn(u"/a.ics", Day(2027, 2, 1), &days));
  EXPECT_EQ(days, Days({27, 28}));
  ASSERT_TRUE(calendars_.HolidaysIn(u"/b", Day(2027, 4, 1), &days));
  // A month without holidays is still a success; only the mask is empty.
  EXPECT_EQ(days, 0u);
  ASSERT_TRUE(calendars_.HolidaysIn(u"/a.ics", Day(2027, 3, 1), &days));
  EXPECT_EQ(opened_, (std::vector<std::u16string>{u"/a.ics", u"/b"}));
  // Every question is a search for what covers the month, in a session of its own.
  const FakeAppointmentStore& a = *stores_.at(u"/a.ics");
  const AppointmentQuery& march = a.findQueries.at(0);
  EXPECT_TRUE(march.covering);
  // The search runs from the first midnight of the month to the first midnight of the next,
  // whatever day was asked about.
  EXPECT_EQ(march.from, MakeLocalKey(2027, 3, 1, 0, 0, 0));
  EXPECT_EQ(march.until, MakeLocalKey(2027, 4, 1, 0, 0, 0));
  EXPECT_FALSE(march.category || march.subject);
  // Three questions about /a.ics make three sessions on one store: the store is kept, the logon is
  // not.
  EXPECT_EQ(a.logonCount, 3);
  EXPECT_EQ(a.logoffCount, 3);
}

// However a file or folder is named, it is one calendar, opened once; files apart stay apart.
TEST_F(StoreHolidayCalendarsTest, OneStorePerFileOrFolderHoweverItIsNamed) {
  files_.files["/cal/h.ics"] = "";
  files_.files["/other.ics"] = "";
  files_.folders["/h"] = {};
  // The two identities share their first number and differ in the second, so comparing just one
  // half would merge the file with the folder.
  const FileIdentity file{7, 1};
  const FileIdentity folder{7, 2};
  for (const char* name : {"/cal/h.ics", "/cal/./h.ics", "/cal//h.ics", "/link.ics",
                           "/cal/../cal/h.ics", "/CAL-link/h.ics"}) {
    files_.files[name] = "";
    files_.identities[name] = file;
  }
  for (const char* name : {"/h", "/h/", "/h/."}) {
    files_.folders[name] = {};
    files_.identities[name] = folder;
  }
  const char16_t* asked[] = {
      u"/cal/h.ics",      u"/cal/./h.ics", u"/cal//h.ics", u"/link.ics", u"/cal/../cal/h.ics",
      u"/CAL-link/h.ics", u"/h",           u"/h/",         u"/h/.",      u"/other.ics",
      u"/cal/h.ics"};
  for (const char16_t* path : asked) {
    std::uint32_t days = 0;
    EXPECT_TRUE(calendars_.HolidaysIn(path, Day(2027, 3, 1), &days)) << Utf16ToUtf8(path);
    EXPECT_EQ(days, Days({1, 15, 20, 30, 31})) << Utf16ToUtf8(path);
  }
  // Each store is opened under the first spelling asked for. /other.ics was given no identity and
  // still gets a store of its own.
  EXPECT_EQ(opened_, (std::vector<std::u16string>{u"/cal/h.ics", u"/h", u"/other.ics"}));
  // Six spellings of the file plus the repeated first one make seven searches. Sharing a store
  // does not mean reusing an earlier answer.
  EXPECT_EQ(stores_.at(u"/cal/h.ics")->findQueries.size(), 7u) << "every question still asked";
}

TEST_F(StoreHolidayCalendarsTest, CalendarsThatCannotBeSearchedMarkNothing) {
  for (const char16_t* path : {u"/none", u"/failing", u"/closed"}) {
    // Starts with junk so that the check below proves the mask is cleared on failure, not merely
    // left alone.
    std::uint32_t days = 123;
    // Prints the character code after the slash, which tells the three paths apart: 110 for /none,
    // 102 for /failing, 99 for /closed.
    EXPECT_FALSE(calendars_.HolidaysIn(path, Day(2027, 3, 1), &days)) << static_cast<int>(path[1]);
    EXPECT_EQ(days, 0u);
    calendars_.HolidaysIn(path, Day(2027, 3, 1), &days);  // asked again: not opened again
  }
  // Six questions, three openings: a path that gave no store at all is remembered just like one
  // whose store fails later.
  EXPECT_EQ(opened_.size(), 3u);
  EXPECT_EQ(stores_.at(u"/closed")->logoffCount, 2) << "closed after a failed logon too";
}

TEST_F(StoreHolidayCalendarsTest, MonthsPast2031AreSearchedAsAnyOther) {
  // Set before any path is opened, as the stores receive them then. 2100 is not a leap year, so
  // its February search must end on 1 March, right after the 28th.
  appointments_ = {
      {u"Leap day", At(2032, 2, 29), {}, At(2032, 3, 1), true},
      {u"New Year", At(2099, 12, 31), {}, At(2100, 1, 2), true},
      {u"Not a leap day", At(2100, 2, 28, 9), {}},
  };
  struct {
    CivilDate month;
    std::uint32_t days;
    LocalKey from, until;
  } cases[] = {
      {Day(2032, 2, 1), Days({29}), MakeLocalKey(2032, 2, 1, 0, 0, 0),
       MakeLocalKey(2032, 3, 1, 0, 0, 0)},
      {Day(2100, 1, 1), Days({1}), MakeLocalKey(2100, 1, 1, 0, 0, 0),
       MakeLocalKey(2100, 2, 1, 0, 0, 0)},
      {Day(2100, 2, 1), Days({28}), MakeLocalKey(2100, 2, 1, 0, 0, 0),
       MakeLocalKey(2100, 3, 1, 0, 0, 0)},
  };
  char16_t calendar = u'a';
  for (const auto& c : cases) {
    std::uint32_t days = 0;
    // A calendar of its own for each month, so that its first search is the month's.
    std::u16string path = u"/m";
    path += calendar++;
    ASSERT_TRUE(calendars_.HolidaysIn(path, c.month, &days)) << c.month.Year();
    EXPECT_EQ(days, c.days) << c.month.Year() << "-" << c.month.Month();
    const AppointmentQuery& query = stores_.at(path)->findQueries.at(0);
    EXPECT_TRUE(query.covering);
    EXPECT_EQ(query.from, c.from) << c.month.Year() << "-" << c.month.Month();
    EXPECT_EQ(query.until, c.until) << c.month.Year() << "-" << c.month.Month();
  }
}

TEST(HolidayCalendars, ChooseHolidaysAndSayWhy) {
  testing::FakeHolidayCalendars calendars;
  const std::u16string base = u"/base/";
  const HolidayFiles files{calendars, base};
  calendars.Mark(u"/base/at.ics", 2008, 3, 24);
  // Marked after the 24th but reported before it: the explanation lists days in calendar order.
  calendars.Mark(u"/base/at.ics", 2008, 3, 17);
  calendars.Mark(u"/abs/holidays", 2008, 3, 1);
  // An April mark that must not show up when March is asked for.
  calendars.Mark(u"/abs/holidays", 2008, 4, 2);
  // Looking the key up creates an entry without marks, which makes this calendar readable but
  // empty. /base/missing.ics has no entry and counts as unreadable.
  calendars.calendars[u"/base/empty.ics"];
  const std::string tooLong(300, 'a');
  const std::u16string tooLongPath(tooLong.begin(), tooLong.end());
  struct Case {
    HolidayKind kind;
    std::u16string_view path;
    // True only for the built-in kind. Its case expects days to be 0 although 20 March is a
    // holiday, because the table's days are not copied into the mask.
    bool builtin;
    std::uint32_t days;
    std::vector<std::u16string> asked;
    std::vector<std::string> said;
  };
  const Case cases[] = {
      // The built-in table says whose it is, and what it marks this month (the vernal equinox
      // day, 20 March 2008).
      {HolidayKind::kBuiltin,
       u"",
       true,
       0,
       {},
       {"holidays: the built-in table of Japan's national holidays as they were in 2003-2006, "
        "used for every year from 1904 to 2099; in 2008-03 it marks day 20 (holidays=\"none\" "
        "marks Sundays alone, holidays=\"FILE.ics\" takes a calendar of your country's public "
        "holidays)"}},
      {HolidayKind::kNone, u"", false, 0, {}, {}},
      {HolidayKind::kFile,
       u"at.ics",
       false,
       (1u << 17) | (1u << 24),
       {u"/base/at.ics"},
       {"holidays \"at.ics\" (/base/at.ics) in 2008-03: days 17, 24"}},
      {HolidayKind::kFile,
       u"/abs/holidays",
       false,
       1u << 1,
       {u"/abs/holidays"},
       {"holidays \"/abs/holidays\" (/abs/holidays) in 2008-03: days 1"}},
      {HolidayKind::kFile,
       u"empty.ics",
       false,
       0,
       {u"/base/empty.ics"},
       {"holidays \"empty.ics\" (/base/empty.ics) in 2008-03: no day besides Sundays"}},
      {HolidayKind::kFile,
       u"missing.ics",
       false,
       0,
       {u"/base/missing.ics"},
       {"holidays \"missing.ics\": no calendar file or folder can be read at /base/missing.ics, "
        "only Sundays are holidays"}},
      // No path at all, or one too long for a path: nothing is asked.
      {HolidayKind::kFile,
       u"",
       false,
       0,
       {},
       {"holidays \"\" names no calendar: only Sundays are holidays"}},
      {HolidayKind::kFile,
       tooLongPath,
       false,
       0,
       {},
       {"holidays " + Quoted(tooLong) +
        ": the path is longer than 259 characters, only Sundays are holidays"}},
  };
  for (const auto& c : cases) {
    // The fake is shared by all cases, so paths left from the one before would spoil the
    // comparison.
    calendars.asked.clear();
    testing::RecordingExplain explain;
    const HolidaySource source{c.kind, std::u16string(c.path)};
    const MonthHolidays chosen = ChooseHolidays(source, Day(2008, 3, 10), files, explain);
    EXPECT_EQ(chosen.builtin, c.builtin) << c.path.size();
    EXPECT_EQ(chosen.days, c.days) << c.path.size();
    EXPECT_EQ(calendars.asked, c.asked) << c.path.size();
    EXPECT_EQ(explain.lines, c.said) << c.path.size();
  }
}

TEST(HolidayCalendars, TheBuiltInTableSaysWhenAMonthIsPastItsYears) {
  testing::FakeHolidayCalendars calendars;
  const std::u16string base = u"/base/";
  const HolidayFiles files{calendars, base};
  const std::string past = "the built-in holidays cover the years 1904 to 2099: in ";
  // Inside its years the table says what it marks.
  const auto marks = [](const std::string& what) {
    return "holidays: the built-in table of Japan's national holidays as they were in 2003-2006, "
           "used for every year from 1904 to 2099; in " +
           what +
           " (holidays=\"none\" marks Sundays alone, holidays=\"FILE.ics\" takes a calendar of "
           "your country's public holidays)";
  };
  struct {
    // The cases sit on both sides of each limit: December 1903 and January 1904, December 2099 and
    // January 2100.
    CivilDate month;
    std::vector<std::string> said;
  } cases[] = {
      {Day(2099, 12, 31), {marks("2099-12 it marks day 23")}},
      {Day(1904, 1, 1), {marks("1904-01 it marks days 1, 11")}},
      {Day(2032, 3, 1), {marks("2032-03 it marks day 20")}},
      {Day(2100, 1, 1), {past + "2100-01 only Sundays are holidays"}},
      {Day(1903, 12, 31), {past + "1903-12 only Sundays are holidays"}},
      {Day(9999, 12, 31), {past + "9999-12 only Sundays are holidays"}},
  };
  for (const auto& c : cases) {
    testing::RecordingExplain explain;
    const MonthHolidays chosen =
        ChooseHolidays(HolidaySource{HolidayKind::kBuiltin, u""}, c.month, files, explain);
    // Stays true even outside the table's years. Only the explanation changes there, so callers
    // cannot tell from this flag whether the table has anything for the month.
    EXPECT_TRUE(chosen.builtin) << c.month.Year();
    EXPECT_EQ(explain.lines, c.said) << c.month.Year();
  }
  // The built-in choice never consults a calendar file, not even for months beyond the table.
  EXPECT_TRUE(calendars.asked.empty());
}

}  // namespace
}  // namespace wendalore
