// The appointment store over iCalendar files: zones, categories, bounds, folders, order.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/appointments/appointment_store_support.h"
#include "platform/appointments/appointments.h"
#include "platform/appointments/libical_store.h"
#include "platform/appointments/series_expansion.h"
#include "platform/text.h"
#include "support/fake_services.h"

namespace wendalore {
namespace {

using appointment_test::Restriction;
using appointment_test::ScopedTimeZone;
using appointment_test::ScratchFolder;
using appointment_test::Search;
using appointment_test::SearchMonth;
using Found = std::vector<std::string>;

// Writes calendar files into a scratch folder, opens a store over it and compares what searches
// find, as text of local start and subject, with lists worked out beforehand. A store reads its
// folder and the process's time zone at its first search and keeps them, so files and zone must be
// in place by then, and a test that changes either makes a new store. The later tests feed
// damaged, endless or deeply nested input and ask that searches still succeed and that the parser
// prints nothing.
class AppointmentStoreTest : public ::testing::Test {
 protected:
  // Copies the named fixtures and opens a store over the whole folder, so files a test wrote there
  // earlier are read as well. Nothing is parsed yet; that waits for the first search.
  std::unique_ptr<AppointmentStore> StoreWith(std::initializer_list<const char*> fixtures) {
    for (const char* name : fixtures) folder_.Copy(appointment_test::FixturePath(name), name);
    return CreateCalendarFolderStore(*files_, folder_.str(), testing::ProcessZone(), silent_);
  }

  ScratchFolder folder_;
  // Stores get this and silent_ by reference. They are locals of the test bodies, so they are gone
  // before the fixture's members are.
  const std::unique_ptr<FileSystem> files_ = CreatePosixFileSystem();
  SilentExplain silent_;
};

TEST_F(AppointmentStoreTest, ConvertsEveryKindOfStartToLocalTime) {
  // The same file is expected to read differently in each zone: 17:00 UTC on 17 January is 12:00
  // in New York and 02:00 on the 18th in Tokyo. Floating and all-day starts keep their written
  // time, so the order can change too: in Tokyo "Floating" at 07:00 comes before "UTC" at 08:00.
  const struct {
    const char* zone;
    int month;
    Found expected;
  } cases[] = {
      {"UTC",
       1,
       {"2024-01-15 08:00 Berlin winter by Windows name", "2024-01-16 00:00 Tokyo by Windows name",
        "2024-01-17 04:00 Los Angeles by Windows name", "2024-01-17 17:00 New York by system zone",
        "2024-01-18 11:00 Berlin by prefixed name", "2024-01-19 12:00 Unknown zone is floating",
        "2024-01-20 23:00 UTC", "2024-01-21 07:00 Floating", "2024-01-22 00:00 All day",
        "2024-01-23 00:00 Timed midnight UTC"}},
      {"UTC", 7, {"2024-07-15 07:00 Berlin summer by Windows name"}},
      {"Asia/Tokyo",
       1,
       {"2024-01-15 17:00 Berlin winter by Windows name", "2024-01-16 09:00 Tokyo by Windows name",
        "2024-01-17 13:00 Los Angeles by Windows name", "2024-01-18 02:00 New York by system zone",
        "2024-01-18 20:00 Berlin by prefixed name", "2024-01-19 12:00 Unknown zone is floating",
        "2024-01-21 07:00 Floating", "2024-01-21 08:00 UTC", "2024-01-22 00:00 All day",
        "2024-01-23 09:00 Timed midnight UTC"}},
      // West of UTC a timed midnight moves to the evening before; an all-day date does not.
      {"America/New_York",
       1,
       {"2024-01-15 03:00 Berlin winter by Windows name", "2024-01-15 19:00 Tokyo by Windows name",
        "2024-01-16 23:00 Los Angeles by Windows name", "2024-01-17 12:00 New York by system zone",
        "2024-01-18 06:00 Berlin by prefixed name", "2024-01-19 12:00 Unknown zone is floating",
        "2024-01-20 18:00 UTC", "2024-01-21 07:00 Floating", "2024-01-22 00:00 All day",
        "2024-01-22 19:00 Timed midnight UTC"}},
  };
  // Called only to copy the fixture; the store it returns is dropped, as each zone below needs one
  // of its own.
  StoreWith({"zones.ics"});
  for (const auto& c : cases) {
    // A store reads the zone of the process at its first search.
    ScopedTimeZone zone(c.zone);
    auto fresh = CreateCalendarFolderStore(*files_, folder_.str(), testing::ProcessZone(), silent_);
    const auto result = SearchMonth(*fresh, 2024, c.month);
    EXPECT_EQ(result.hr, S_OK) << c.zone;
    EXPECT_EQ(result.found, c.expected) << c.zone << " month " << c.month;
  }
}

TEST_F(AppointmentStoreTest, MatchesOneOfTheCategoriesExactly) {
  ScopedTimeZone zone("UTC");
  auto store = StoreWith({"categories.ics"});
  // Names are compared whole, with case and spaces: "work" and " Work" find an event that "Work"
  // does not, and "WORK" finds none. An escaped comma belongs to the name, so "Work, late" is one
  // category and its event is not found under "Work".
  const struct {
    const char* category;
    Found expected;
  } cases[] = {
      {"Work", {"2008-02-05 10:00 Two properties", "2008-02-10 10:00 Folded"}},
      {"Private", {"2008-02-05 10:00 Two properties"}},
      {"Home", {"2008-02-05 10:00 Two properties"}},
      {"Work, late", {"2008-02-06 10:00 Escaped comma"}},
      {"Blue", {"2008-02-06 10:00 Escaped comma"}},
      {"仕事", {"2008-02-07 10:00 週次会議 über Café"}},
      {"Say \"hi\"", {"2008-02-07 10:00 週次会議 über Café"}},
      {"work", {"2008-02-09 10:00 Case differs"}},
      {" Work", {"2008-02-09 10:00 Case differs"}},
      {"WORK", {}},
      {"", {}},
      {"all", {}},
  };
  for (const auto& c : cases) {
    // The std::string makes the category part of the query; the search after the loop passes none
    // and so is not filtered.
    const auto result = SearchMonth(*store, 2008, 2, std::string(c.category));
    EXPECT_EQ(result.hr, S_OK) << c.category;
    EXPECT_EQ(result.found, c.expected) << "category [" << c.category << "]";
  }
  const auto all = SearchMonth(*store, 2008, 2);
  EXPECT_EQ(all.found, (Found{"2008-02-05 10:00 Two properties", "2008-02-06 10:00 Escaped comma",
                              "2008-02-07 10:00 週次会議 über Café",
                              "2008-02-09 10:00 Case differs", "2008-02-10 10:00 Folded"}));
  // Stops the test here if the count is wrong, since the next check reads the third item.
  ASSERT_EQ(all.items.size(), 5u);
  EXPECT_EQ(all.items[2].subject, u"週次会議 über Café");
}

// The series falls on the nine Mondays from 1 January to 26 February. The 8th shows as the change
// on the 9th and the 29th under its new name, while 15 and 22 January and 5 February are gone,
// matching the three kinds of deletion listed below.
TEST_F(AppointmentStoreTest, ChangesOfOccurrencesReplaceTheirSeriesOccurrence) {
  StoreWith({"changes.ics"});
  // The newer series version counts; a change named in UTC still finds its Berlin occurrence;
  // DATE and zone-less EXDATEs delete that day's and that Berlin time's occurrence; a cancelled
  // change deletes its occurrence; a change without DTSTART keeps the occurrence's start; the
  // UTC UNTIL includes 26 February.
  const struct {
    const char* zone;
    // Both lists hold the same instants, an hour apart because Berlin is at +01:00 in winter. The
    // two "No UID" entries both stay: events without a UID are not taken for versions of one
    // another.
    Found expected;
  } cases[] = {
      {"Europe/Berlin",
       {"2024-01-01 10:00 Weekly", "2024-01-09 10:00 Moved by a change named in UTC",
        "2024-01-10 13:00 Change without its series", "2024-01-11 13:00 No UID",
        "2024-01-11 13:00 No UID", "2024-01-29 10:00 Renamed, start kept",
        "2024-02-12 10:00 Weekly", "2024-02-19 10:00 Weekly", "2024-02-26 10:00 Weekly"}},
      {"UTC",
       {"2024-01-01 09:00 Weekly", "2024-01-09 09:00 Moved by a change named in UTC",
        "2024-01-10 12:00 Change without its series", "2024-01-11 12:00 No UID",
        "2024-01-11 12:00 No UID", "2024-01-29 09:00 Renamed, start kept",
        "2024-02-12 09:00 Weekly", "2024-02-19 09:00 Weekly", "2024-02-26 09:00 Weekly"}},
  };
  for (const auto& c : cases) {
    ScopedTimeZone zone(c.zone);
    auto store = CreateCalendarFolderStore(*files_, folder_.str(), testing::ProcessZone(), silent_);
    EXPECT_EQ(Search(*store, Restriction("2024/01/01 0:00", "2024/02/29 23:59")).found, c.expected)
        << c.zone;
  }
}

// Bounds are given in minutes but starts have seconds. A search from 23:59 to 23:59 therefore
// covers 23:59:00 to 23:59:59, while one that stops at 23:58 misses an appointment at 23:59:30.
TEST_F(AppointmentStoreTest, BoundsHoldTheirWholeMinutes) {
  ScopedTimeZone zone("UTC");
  auto store = StoreWith({"bounds.ics"});
  const struct {
    const char* from;
    const char* to;
    Found expected;
  } cases[] = {
      {"2008/02/01 0:00",
       "2008/02/29 23:59",
       {"2008-02-01 00:00 First second of February", "2008-02-15 12:00 Midday",
        "2008-02-29 23:59 Inside the last minute"}},
      {"2008/01/31 23:59", "2008/01/31 23:59", {"2008-01-31 23:59 Last second of January"}},
      {"2008/02/15 12:00", "2008/02/15 12:00", {"2008-02-15 12:00 Midday"}},
      {"2008/02/15 12:01", "2008/02/29 23:58", {}},
      {"2008/03/01 0:00", "2008/03/01 0:00", {"2008-03-01 00:00 First second of March"}},
      {"2008/02/29 23:59", "2008/02/01 0:00", {}},  // the wrong way round: nothing inside
  };
  for (const auto& c : cases) {
    const auto result = Search(*store, Restriction(c.from, c.to));
    EXPECT_EQ(result.hr, S_OK) << c.from << " - " << c.to;
    EXPECT_EQ(result.found, c.expected) << c.from << " - " << c.to;
  }
  // Makes sure there is an item before the next check reads the first one.
  ASSERT_EQ(Search(*store, Restriction("2008/02/29 23:59", "2008/02/29 23:59")).items.size(), 1u);
  // The start is delivered with its seconds, although the query and the texts compared above go
  // only to the minute.
  EXPECT_EQ(
      Search(*store, Restriction("2008/02/29 23:59", "2008/02/29 23:59")).items[0].start.wSecond,
      30);
}

// A month search finds every occurrence the whole series has in that month: the first pass's
// bound and its one-date-a-year shortcut may not hide any.
TEST_F(AppointmentStoreTest, MonthSearchesFindWhatTheSeriesHasThere) {
  ScopedTimeZone zone("UTC");
  auto store = StoreWith({"series-spans.ics"});
  // 13 September 2021 is a Monday too, yet nothing is expected there, so the first series must
  // have ended by then. The yearly one shows its own start on 6 October 2020 once and then follows
  // its rule's date, 17 March, which leaves October 2021 empty.
  const struct {
    int year, month;
    Found expected;
  } cases[] = {
      {2020, 1, {"2020-01-13 10:00 Monday the 13th"}},
      {2020, 4, {"2020-04-13 10:00 Monday the 13th"}},
      {2020, 7, {"2020-07-13 10:00 Monday the 13th"}},  // the third, half a year on
      {2021, 9, {}},
      {2020, 10, {"2020-10-06 10:00 Yearly, begun off its date"}},
      {2021, 3, {"2021-03-17 10:00 Yearly, begun off its date"}},
      {2021, 10, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SearchMonth(*store, c.year, c.month).found, c.expected) << c.year << "-" << c.month;
  }
}

TEST_F(AppointmentStoreTest, SearchesWithoutRoomForTheResultFail) {
  auto store = StoreWith({"bounds.ics"});
  Appointment item;
  bool found = true;
  // Both out pointers are required. The same bounds find three appointments in this fixture, so
  // the failure comes from the null pointer and not from an empty result.
  EXPECT_EQ(store->Find(Restriction("2008/02/01 0:00", "2008/02/29 23:59"), nullptr, &found),
            E_FAIL);
  EXPECT_EQ(store->Find(Restriction("2008/02/01 0:00", "2008/02/29 23:59"), &item, nullptr),
            E_FAIL);
}

TEST_F(AppointmentStoreTest, ReadsTheFolderOnceAtTheFirstSearch) {
  ScopedTimeZone zone("UTC");
  folder_.Write("a.ics",
                "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nSUMMARY:Before\r\n"
                "DTSTART:20080210T100000Z\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
  auto store = CreateCalendarFolderStore(*files_, folder_.str(), testing::ProcessZone(), silent_);
  // Logging on does not read the folder: the file is rewritten after this call, and the first
  // search finds the new text.
  EXPECT_EQ(store->Logon(), S_OK);
  folder_.Write("a.ics",
                "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nSUMMARY:Changed before use\r\n"
                "DTSTART:20080210T100000Z\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
  EXPECT_EQ(SearchMonth(*store, 2008, 2).found, Found{"2008-02-10 10:00 Changed before use"});
  store->Logoff();
  // Added after the folder was read, so this store does not show it, not even after logging off
  // and on again. Seeing it would take a new store.
  folder_.Write("b.ics",
                "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nSUMMARY:Too late\r\n"
                "DTSTART:20080211T100000Z\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
  EXPECT_EQ(store->Logon(), S_OK);
  EXPECT_EQ(SearchMonth(*store, 2008, 2).found, Found{"2008-02-10 10:00 Changed before use"});
  store->Logoff();
}

TEST_F(AppointmentStoreTest, NoFolderIsAnEmptyCalendar) {
  // A path that does not exist and a path that names a file both count as a calendar without
  // appointments, not as an error.
  for (const std::string& path :
       {folder_.str() + "/missing", std::string(), folder_.str() + "/file.ics"}) {
    // Written only when its turn comes, so that the folder path given to the store is that of a
    // regular file.
    if (path.ends_with("file.ics")) folder_.Write("file.ics", "BEGIN:VCALENDAR\r\n");
    auto store = CreateCalendarFolderStore(*files_, path, testing::ProcessZone(), silent_);
    const auto result = SearchMonth(*store, 2008, 2);
    EXPECT_EQ(result.hr, S_OK) << path;
    EXPECT_TRUE(result.found.empty()) << path;
  }
}

// Gives a calendar with a single event and no UID. Both arguments go in as they are, so the caller
// must escape the summary where iCalendar needs it and end the start with Z for UTC.
std::string OneEvent(const std::string& summary, const std::string& start) {
  return "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nSUMMARY:" + summary + "\r\nDTSTART:" + start +
         "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

TEST_F(AppointmentStoreTest, WalksSubfoldersAndLinksOnceAndKeepsFileOrderOnTies) {
  ScopedTimeZone zone("UTC");
  // Written before a.ics, so that the expected order, a before b, cannot come from the order of
  // writing.
  folder_.Write("b.ics", OneEvent("b", "20080210T100000Z") + "");
  // a1 and a2 tie and must keep their order in the file. "a0 earlier" is last in the file but
  // starts one second sooner, at 09:59:59, so it sorts first.
  folder_.Write("a.ics",
                "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nSUMMARY:a1\r\nDTSTART:20080210T100000Z\r\n"
                "END:VEVENT\r\nBEGIN:VEVENT\r\nSUMMARY:a2\r\nDTSTART:20080210T100000Z\r\n"
                "END:VEVENT\r\nBEGIN:VEVENT\r\nSUMMARY:a0 earlier\r\nDTSTART:20080210T095959Z\r\n"
                "END:VEVENT\r\nEND:VCALENDAR\r\n");
  folder_.Write("sub/c.ics", OneEvent("c", "20080210T100000Z"));
  folder_.Write("sub/deeper/d.ics", OneEvent("d", "20080211T100000Z"));
  folder_.Write("sub/not-a-calendar.txt", OneEvent("txt", "20080212T100000Z"));
  // The extension is matched with its case: this event on 12 February is missing from the expected
  // list.
  folder_.Write("sub/upper.ICS", OneEvent("upper", "20080212T100000Z"));
  // A folder whose name ends in .ics must not be opened as a calendar.
  std::filesystem::create_directories(folder_.path() / "folder.ics");
  const auto& root = folder_.path();
  // Reaches sub by a second path; c and d must still show once.
  std::filesystem::create_directory_symlink(root / "sub", root / "linked");
  // Leads back to the root. A walk that did not remember the folders it had visited would go round
  // through sub and loop again and again.
  std::filesystem::create_directory_symlink(root, root / "sub" / "loop");
  std::filesystem::create_directory_symlink(root / "sub", root / "sub" / "deeper" / "up");
  // A second name for b.ics, whose event must not be doubled.
  std::filesystem::create_symlink(root / "b.ics", root / "sub" / "same-as-b.ics");
  std::filesystem::create_symlink(root / "gone.ics", root / "dangling.ics");
  // Opening a pipe to read blocks until something writes to it, so a store that opened each .ics
  // name without looking at its type would hang here.
  ASSERT_EQ(mkfifo((root / "pipe.ics").c_str(), 0600), 0);

  auto store = CreateCalendarFolderStore(*files_, folder_.str(), testing::ProcessZone(), silent_);
  // Ties at 10:00 are settled by the file's path and then by the place in the file: a1, a2, b, c.
  EXPECT_EQ(SearchMonth(*store, 2008, 2).found,
            (Found{"2008-02-10 09:59 a0 earlier", "2008-02-10 10:00 a1", "2008-02-10 10:00 a2",
                   "2008-02-10 10:00 b", "2008-02-10 10:00 c", "2008-02-11 10:00 d"}));
}

TEST_F(AppointmentStoreTest, SkipsFilesThatAreNotCalendarsAndReadsTheRest) {
  ScopedTimeZone zone("UTC");
  // The length is passed because the bytes contain NULs; without it the string would end at the
  // first of them.
  folder_.Write("1-binary.ics", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
  // The event in it is well formed, but the file starts with prose, so the whole file is skipped.
  folder_.Write("2-text.ics", "Dear diary,\nBEGIN:VEVENT\nDTSTART:20080210T100000Z\nEND:VEVENT\n");
  folder_.Write("3-empty.ics", "");
  // The event that was closed before the cut is kept; the one cut off inside its DTSTART is
  // dropped.
  folder_.Write("4-truncated.ics",
                "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nSUMMARY:complete\r\nDTSTART:20080212T100000Z"
                "\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nSUMMARY:cut off\r\nDTSTART:20080213T1000");
  // A bad value costs only what depends on it. Events with a missing, malformed or impossible
  // start are dropped. An empty zone block leaves its event at the written 10:00, and a broken
  // rule leaves a single event on the 15th.
  folder_.Write("5-broken-values.ics",
                "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nSUMMARY:no start\r\nEND:VEVENT\r\n"
                "BEGIN:VEVENT\r\nSUMMARY:bad start\r\nDTSTART:2008021\r\nEND:VEVENT\r\n"
                "BEGIN:VEVENT\r\nSUMMARY:30 February\r\nDTSTART:20080230T100000Z\r\nEND:VEVENT\r\n"
                "BEGIN:VEVENT\r\nSUMMARY:bad zone block\r\nDTSTART;TZID=X:20080214T100000\r\n"
                "END:VEVENT\r\nBEGIN:VTIMEZONE\r\nTZID:X\r\nEND:VTIMEZONE\r\n"
                "BEGIN:VEVENT\r\nSUMMARY:bad rule\r\nDTSTART:20080215T100000Z\r\n"
                "RRULE:FREQ=SOMETIMES;COUNT=x\r\nEXDATE:garbage\r\nRDATE:also garbage\r\n"
                "END:VEVENT\r\nEND:VCALENDAR\r\n");
  folder_.Write("6-good.ics", OneEvent("good", "20080216T100000Z"));
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  auto store = CreateCalendarFolderStore(*files_, folder_.str(), testing::ProcessZone(), silent_);
  const auto result = SearchMonth(*store, 2008, 2);
  // Fetching the text also ends the capture, so it comes before the checks on the result, whose
  // failure messages gtest prints to stdout.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(result.hr, S_OK);
  EXPECT_EQ(result.found, (Found{"2008-02-12 10:00 complete", "2008-02-14 10:00 bad zone block",
                                 "2008-02-15 10:00 bad rule", "2008-02-16 10:00 good"}));
}

TEST_F(AppointmentStoreTest, SurvivesDeepNestingEndlessRulesAndAbsurdDates) {
  ScopedTimeZone zone("UTC");
  std::string nested =
      "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nSUMMARY:deep\r\n"
      "DTSTART:20300210T100000Z\r\n";
  // A parser that calls itself for each level could run out of stack at this depth.
  for (int i = 0; i < 100000; ++i) nested += "BEGIN:X-NEST\r\n";
  for (int i = 0; i < 100000; ++i) nested += "END:X-NEST\r\n";
  nested += "END:VEVENT\r\nEND:VCALENDAR\r\n";
  folder_.Write("nested.ics", nested);
  // Each event strains a different limit. "forever daily" is over 700,000 days old by 2030, so
  // counting it up from its start is slow; "never" has no date to find; and "far" begins in the
  // last second of 9999, with a rule that runs past that year.
  folder_.Write("z-endless.ics",
                "BEGIN:VCALENDAR\r\n"
                "BEGIN:VEVENT\r\nSUMMARY:every minute\r\nDTSTART:20000101T000000Z\r\n"
                "RRULE:FREQ=MINUTELY\r\nEND:VEVENT\r\n"
                "BEGIN:VEVENT\r\nSUMMARY:forever daily\r\nDTSTART:00010101T120000Z\r\n"
                "RRULE:FREQ=DAILY;COUNT=2000000000\r\nEND:VEVENT\r\n"
                "BEGIN:VEVENT\r\nSUMMARY:never\r\nDTSTART:20000101T000000Z\r\n"
                "RRULE:FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=30\r\nEND:VEVENT\r\n"
                "BEGIN:VEVENT\r\nSUMMARY:far\r\nDTSTART:99991231T235959Z\r\n"
                "RRULE:FREQ=SECONDLY\r\nEND:VEVENT\r\n"
                "BEGIN:VEVENT\r\nSUMMARY:zero\r\nDTSTART:00000000T000000\r\nEND:VEVENT\r\n"
                "END:VCALENDAR\r\n");
  auto store = CreateCalendarFolderStore(*files_, folder_.str(), testing::ProcessZone(), silent_);
  const auto feb = SearchMonth(*store, 2030, 2);
  ASSERT_EQ(feb.hr, S_OK);
  // Every day of the month with the minutes a day can show (its first ones and its last), and
  // one daily start, none lost to the series' age.
  EXPECT_EQ(feb.found.size(), 28u * (kStartsPerSeriesDay + 1) + 28);
  // Once and not twice, and still present after two thousand years of daily starts.
  EXPECT_EQ(std::count(feb.found.begin(), feb.found.end(), "2030-02-10 12:00 forever daily"), 1);
  EXPECT_EQ(feb.found.front(), "2030-02-01 00:00 every minute");
  for (int day = 1; day <= 28; ++day) {
    char first[40];
    char last[40];
    std::snprintf(first, sizeof first, "2030-02-%02d 00:00 every minute", day);
    std::snprintf(last, sizeof last, "2030-02-%02d 23:59 every minute", day);
    EXPECT_EQ(std::count(feb.found.begin(), feb.found.end(), first), 1) << day;
    EXPECT_EQ(std::count(feb.found.begin(), feb.found.end(), last), 1) << day;
  }
  // 1601 and 30827 are the first and last years a SYSTEMTIME can hold. Only success is asked for
  // here, as date arithmetic at these edges could overflow or fail.
  for (const auto& [from, to] : std::vector<std::pair<const char*, const char*>>{
           {"1601/01/01 0:00", "1601/12/31 23:59"},
           {"9999/12/31 0:00", "9999/12/31 23:59"},
           {"30827/12/01 0:00", "30827/12/31 23:59"}}) {
    EXPECT_EQ(Search(*store, Restriction(from, to)).hr, S_OK) << from;
  }
  // The event's own start, at 23:59:59, lies within the last minute of 9999 and must be found
  // although its rule has nowhere to go after it.
  EXPECT_EQ(Search(*store, Restriction("9999/12/31 23:59", "9999/12/31 23:59")).found.front(),
            "9999-12-31 23:59 far");
}

TEST_F(AppointmentStoreTest, RulesThatRarelyOrNeverMatchEndTheirSearch) {
  ScopedTimeZone zone("Europe/Berlin");
  // "never" would have a plain search try every second without end. "leap day" does match, but
  // only at 09:00 on 29 February, so from its start in 2020 over two million minutes pass before
  // the occurrence of 2024.
  folder_.Write("rare.ics",
                "BEGIN:VCALENDAR\r\n"
                "BEGIN:VEVENT\r\nSUMMARY:never\r\nDTSTART:20240102T100000Z\r\n"
                "RRULE:FREQ=SECONDLY;BYMONTH=2;BYMONTHDAY=30\r\nEND:VEVENT\r\n"
                "BEGIN:VEVENT\r\nSUMMARY:leap day\r\nDTSTART:20200101T090000\r\n"
                "RRULE:FREQ=MINUTELY;BYMONTH=2;BYMONTHDAY=29;BYHOUR=9;BYMINUTE=0\r\n"
                "END:VEVENT\r\n"
                "BEGIN:VEVENT\r\nSUMMARY:weekly\r\nDTSTART:20240105T120000\r\n"
                "RRULE:FREQ=WEEKLY\r\nEND:VEVENT\r\n"
                "END:VCALENDAR\r\n");
  auto store = CreateCalendarFolderStore(*files_, folder_.str(), testing::ProcessZone(), silent_);
  const auto feb = SearchMonth(*store, 2024, 2);
  ASSERT_EQ(feb.hr, S_OK);
  // The weekly series falls on Fridays. It must come out whole beside the two costly rules, and
  // the leap day must be found as well.
  EXPECT_EQ(feb.found,
            (Found{"2024-02-02 12:00 weekly", "2024-02-09 12:00 weekly", "2024-02-16 12:00 weekly",
                   "2024-02-23 12:00 weekly", "2024-02-29 09:00 leap day"}));
  const auto march = SearchMonth(*store, 2024, 3);
  ASSERT_EQ(march.hr, S_OK);
  // The five Fridays of March 2024: 1, 8, 15, 22 and 29. The costly rules add nothing and do not
  // use up the second search on the same store.
  EXPECT_EQ(march.found.size(), 5u);
}

TEST_F(AppointmentStoreTest, EndLinesWithoutTheirBeginStaySilent) {
  ScopedTimeZone zone("UTC");
  // libical reads "END;..." as an END line where the first pass sees a property, and warns on
  // stderr about the END it then finds without a BEGIN.
  folder_.Write("ends.ics",
                "BEGIN:VCALENDAR\r\n"
                "BEGIN:VTIMEZONE\r\nTZID:Odd\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
                "TZOFFSETFROM:+0100\r\nTZOFFSETTO:+0100\r\nEND;STANDARD\r\nEND:STANDARD\r\n"
                "END:VTIMEZONE\r\n"
                "BEGIN:VEVENT\r\nSUMMARY:damaged\r\nDTSTART;TZID=Odd:20300210T100000\r\n"
                "END;X-A=1:VEVENT\r\nEND:VEVENT\r\n"
                "BEGIN:VEVENT\r\nSUMMARY:whole\r\nDTSTART:20300211T100000Z\r\nEND:VEVENT\r\n"
                "END:VCALENDAR\r\n");
  auto store = CreateCalendarFolderStore(*files_, folder_.str(), testing::ProcessZone(), silent_);
  ::testing::internal::CaptureStderr();
  // The file is parsed inside this call, so the capture has to be running already.
  const auto feb = SearchMonth(*store, 2030, 2);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  ASSERT_EQ(feb.hr, S_OK);
  // Looks only for the intact event. Whether "damaged" is delivered is left open, so the test does
  // not depend on how its odd END lines are read.
  EXPECT_NE(std::find(feb.found.begin(), feb.found.end(), "2030-02-11 10:00 whole"),
            feb.found.end());
}

// Damaged copies of real calendars: bytes flipped, lines dropped, doubled or cut short.
TEST_F(AppointmentStoreTest, DamagedCalendarsNeverBreakASearch) {
  ScopedTimeZone zone("Europe/Berlin");
  std::string original;
  for (const char* name : {"issue_75_range_parameter.ics", "issue_113_period_in_rdate.ics",
                           "issue_62_moved_event.ics", "recurrence_sequence_number.ics"}) {
    std::ifstream in(appointment_test::SamplePath(name), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    original += text.str();
  }
  // A sample that cannot be opened adds no text and raises no error. Without this check the rounds
  // could damage little more than the line added below and pass without testing anything.
  ASSERT_GT(original.size(), 1000u) << appointment_test::SamplesFolder();
  // Puts the line the store looks for at the very start; a file that begins otherwise is skipped
  // without being parsed.
  original = "BEGIN:VCALENDAR\r\n" + original;
  // The fixed seed makes a build repeat the same damage on each run, so the round number in a
  // failure message leads back to the same file.
  std::mt19937 random(42);
  // Gives 0 to n - 1. n must not be 0, as the remainder would then be undefined.
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  // Mostly characters with a meaning in iCalendar text, such as separators, line ends, digits and
  // letters of dates and durations, so that a changed byte often alters the structure and not just
  // a word.
  const char noise[] = ":;,=\"\\\r\n \t0123456789TZ-+/PWDHMSXa\xC3\xA9\xFF";
  for (int round = 0; round < 150; ++round) {
    // Every round starts again from the whole text, so damage does not pile up from one round to
    // the next.
    std::string damaged = original;
    // One to twelve edits. The number is drawn once, before the loop, and the position is drawn
    // anew for each edit because the length changes.
    for (int edit = 0, edits = 1 + static_cast<int>(pick(12)); edit < edits; ++edit) {
      const std::size_t at = pick(damaged.size());
      switch (pick(4)) {
        case 0:
          // The - 1 leaves out the literal's closing NUL.
          damaged[at] = noise[pick(sizeof noise - 1)];
          break;
        case 1:
          // Removes up to 79 bytes, fewer near the end, where erase stops by itself.
          damaged.erase(at, pick(80));
          break;
        case 2:
          // Doubles a stretch of up to 199 bytes at another place. substr makes a copy first, so
          // inserting into the same string does not disturb it.
          damaged.insert(at, damaged.substr(pick(damaged.size()), pick(200)));
          break;
        default:
          // Cuts the end off but keeps at least half: of 1000 bytes, a position of 200 leaves 500
          // and one of 700 leaves 700.
          damaged.resize(std::max<std::size_t>(at, damaged.size() / 2));
          break;
      }
    }
    folder_.Write("damaged.ics", damaged);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // A new store for each round, since one that has searched would go on answering from the file
    // it read before.
    auto store = CreateCalendarFolderStore(*files_, folder_.str(), testing::ProcessZone(), silent_);
    const auto month = SearchMonth(*store, 2024, 9);
    // Seven years after the single month: the wider bounds have the damaged rules expanded over a
    // far longer stretch, using what the first search already read.
    const auto years = Search(*store, Restriction("2019/01/01 0:00", "2025/12/31 23:59"));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << round;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << round;
    // Only success and silence are checked. What a damaged file still yields depends on the
    // damage, so the appointments found are not compared.
    EXPECT_EQ(month.hr, S_OK) << round;
    EXPECT_EQ(years.hr, S_OK) << round;
  }
}

}  // namespace
}  // namespace wendalore
