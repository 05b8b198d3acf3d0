// What an agenda lists for a window, worked out by hand over a small real calendar, and how
// its lines are laid out within `lines`.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/appointments/appointment_store_support.h"
#include "platform/appointments/libical_store.h"
#include "platform/local_time.h"
#include "platform/text.h"
#include "render/agenda_renderer.h"
#include "support/dates.h"
#include "support/fake_appointment_store.h"
#include "support/fake_services.h"

namespace wendalore {
namespace {

using appointment_test::ScopedTimeZone;
using testing::At;
using Lines = std::vector<std::string>;

// "yyyy-mm-dd hh:mm summary" for a timed line, "yyyy-mm-dd all-day summary" for an all-day one,
// with the day counter after the summary.
std::string Describe(const AgendaEntry& entry) {
  const int year = entry.day.Year();
  const int month = entry.day.Month();
  const int day = entry.day.Day();
  char when[40];
  if (entry.allDayLine) {
    std::snprintf(when, sizeof when, "%04d-%02d-%02d all-day", year, month, day);
  } else {
    std::snprintf(when, sizeof when, "%04d-%02d-%02d %02d:%02d", year, month, day, entry.hour,
                  entry.minute);
  }
  std::string text = std::string(when) + " " + Utf16ToUtf8(entry.texts->summary);
  if (entry.dayOfSpan > 1) {
    text += " (" + std::to_string(entry.dayOfSpan) + "/" + std::to_string(entry.spanDays) + ")";
  }
  return text;
}

Lines Describe(const AgendaSearch& search) {
  Lines lines;
  for (const AgendaEntry& entry : search.entries) lines.push_back(Describe(entry));
  return lines;
}

class AgendaWindowTest : public ::testing::Test {
 protected:
  AgendaWindowTest() {
    store_ = CreateNamedCalendarStore(*files_, appointment_test::FixturePath("agenda.ics").string(),
                                      testing::ProcessZone(), silent_);
  }
  ScopedTimeZone zone_{"Europe/Berlin"};
  const std::unique_ptr<FileSystem> files_ = CreatePosixFileSystem();
  SilentExplain silent_;
  std::unique_ptr<AppointmentStore> store_;
};

TEST_F(AgendaWindowTest, ListsWhatHasNotEndedOnEveryDayItCovers) {
  const struct {
    const char* what;
    SYSTEMTIME now;
    int days;
    Lines expected;
  } cases[] = {
      {"ten days from Tuesday 10:00",
       At(2027, 3, 30, 10),
       10,
       {
           // The trip began yesterday: its later days carry the counter.
           "2027-03-30 all-day Trip to the coast (2/4)",
           // Breakfast ended an hour ago; the workshop is running.
           "2027-03-30 09:30 Workshop",
           "2027-03-30 14:00 Weekly meeting",
           "2027-03-31 all-day Trip to the coast (3/4)",
           "2027-03-31 22:00 Late show",
           // Thursday's meeting is cancelled; the late show ends at midnight and stays away.
           "2027-04-01 all-day Trip to the coast (4/4)",
           "2027-04-02 all-day Anna's birthday",
           "2027-04-02 23:00 Night drive",
           "2027-04-03 all-day Night drive (2/2)",
           // 09:00 in New York is 15:00 in Berlin.
           "2027-04-05 15:00 Call with New York",
           // Tuesday's meeting moved to Wednesday morning.
           "2027-04-07 09:00 Weekly meeting (moved)",
           "2027-04-08 14:00 Weekly meeting",
       }},
      {"the rest of Tuesday",
       At(2027, 3, 30, 23, 30),
       1,
       {"2027-03-30 all-day Trip to the coast (2/4)"}},
      {"Wednesday noon for two days",
       At(2027, 3, 31, 12),
       2,
       {"2027-03-31 all-day Trip to the coast (3/4)", "2027-03-31 22:00 Late show",
        "2027-04-01 all-day Trip to the coast (4/4)"}},
      {"during the night drive",
       At(2027, 4, 2, 23, 30),
       2,
       {"2027-04-02 all-day Anna's birthday", "2027-04-02 23:00 Night drive",
        "2027-04-03 all-day Night drive (2/2)"}},
      {"after the drive, before the call", At(2027, 4, 3, 2), 2, {}},
      {"the birthday a year on", At(2028, 4, 1, 12), 2, {"2028-04-02 all-day Anna's birthday"}},
  };
  for (const auto& c : cases) {
    const AgendaSearch search = SearchAgenda(*store_, AgendaWindowAt(c.now, c.days), {});
    EXPECT_TRUE(search.searched) << c.what;
    EXPECT_EQ(Describe(search), c.expected) << c.what;
  }
}

TEST_F(AgendaWindowTest, FiltersAsAnIconRuleDoes) {
  AppointmentQuery work;
  work.category = u"Work";
  EXPECT_EQ(Describe(SearchAgenda(*store_, AgendaWindowAt(At(2027, 3, 30, 10), 10), work)),
            (Lines{"2027-03-30 14:00 Weekly meeting", "2027-04-07 09:00 Weekly meeting (moved)",
                   "2027-04-08 14:00 Weekly meeting"}));
  AppointmentQuery drive;
  drive.subject = u"drive";
  EXPECT_EQ(Describe(SearchAgenda(*store_, AgendaWindowAt(At(2027, 3, 30, 10), 10), drive)),
            (Lines{"2027-04-02 23:00 Night drive", "2027-04-03 all-day Night drive (2/2)"}));
}

TEST_F(AgendaWindowTest, OccurrencesCarryTheirPlaceAndCalendar) {
  const AgendaSearch search = SearchAgenda(*store_, AgendaWindowAt(At(2027, 3, 30, 10), 1), {});
  ASSERT_EQ(search.entries.size(), 3u);
  EXPECT_EQ(search.occurrences, 3);
  const AgendaEntry& meeting = search.entries[2];
  EXPECT_EQ(meeting.texts->location, u"Room 4");
  EXPECT_EQ(meeting.texts->calendarName, u"Family");
  AgendaFields fields;
  EXPECT_EQ(AgendaEntryText(meeting, fields), u"Weekly meeting");
  fields.showLocation = true;
  fields.showCalendarName = true;
  EXPECT_EQ(AgendaEntryText(meeting, fields), u"Family: Weekly meeting \u2014 Room 4");
  EXPECT_EQ(AgendaEntryText(search.entries[0], fields), u"Family: Trip to the coast (2/4)");
}

TEST_F(AgendaWindowTest, AnOccurrenceOverManyDaysHoldsItsTextsOnce) {
  // A summary of megabytes or thousands of categories must not be copied once a day.
  const AgendaSearch search = SearchAgenda(*store_, AgendaWindowAt(At(2027, 3, 30, 10), 3), {});
  std::vector<const AgendaEntry*> trip;
  for (const AgendaEntry& entry : search.entries) {
    if (entry.texts->summary == u"Trip to the coast") trip.push_back(&entry);
  }
  ASSERT_EQ(trip.size(), 3u);
  EXPECT_EQ(trip[0]->texts.get(), trip[1]->texts.get());
  EXPECT_EQ(trip[0]->texts.get(), trip[2]->texts.get());
  EXPECT_NE(trip[0]->day, trip[2]->day);
}

TEST(AgendaWindowEdgeTest, StaysWithinTheSupportedYears) {
  const struct {
    const char* what;
    SYSTEMTIME now;
    int days;
    CivilDate today;
    int expectedDays;
  } cases[] = {
      {"an ordinary week", At(2027, 3, 30, 10), 7, *CivilDate::Of(2027, 3, 30), 7},
      {"the last day of 9999", At(9999, 12, 31, 20), 7, *CivilDate::Of(9999, 12, 31), 1},
      {"three days before the end", At(9999, 12, 29, 10), 366, *CivilDate::Of(9999, 12, 29), 3},
      {"the first day of 1583", At(1583, 1, 1, 0), 366, *CivilDate::Of(1583, 1, 1), 366},
      {"a clock before 1583", At(1400, 3, 1, 10), 7, *CivilDate::Of(1583, 3, 1), 7},
  };
  for (const auto& c : cases) {
    const AgendaWindow window = AgendaWindowAt(c.now, c.days);
    EXPECT_EQ(window.today, c.today) << c.what;
    EXPECT_EQ(window.days, c.expectedDays) << c.what;
    const CivilTime now = CivilFromLocalKey(window.now);
    EXPECT_EQ(CivilDate::Of(now.year, now.month, now.day), c.today) << c.what;
    EXPECT_EQ(now.hour, c.now.wHour) << c.what;
  }
}

TEST(AgendaWindowEdgeTest, ListsTheLastDayOf9999) {
  FakeAppointmentStore store;
  store.appointments = {
      {u"Last day", At(9999, 12, 31), {}, At(10000, 1, 1), true},
      {u"Evening", At(9999, 12, 31, 21), {}, At(9999, 12, 31, 22)},
      {u"Late", At(9999, 12, 31, 23), {}, At(10000, 1, 1, 1)},
  };
  const AgendaSearch search = SearchAgenda(store, AgendaWindowAt(At(9999, 12, 31, 10), 7), {});
  EXPECT_EQ(Describe(search), (Lines{"9999-12-31 all-day Last day", "9999-12-31 21:00 Evening",
                                     "9999-12-31 23:00 Late"}));
  ASSERT_EQ(store.findQueries.size(), 1u);
  EXPECT_EQ(store.findQueries[0].until, MakeLocalKey(10000, 1, 1, 0, 0, 0));
}

TEST(AgendaOrderTest, AllDayLinesFirstThenByStartThenBySummary) {
  FakeAppointmentStore store;
  store.appointments = {
      {u"Zebra", At(2027, 3, 30, 9), {}, At(2027, 3, 30, 10)},
      {u"Apple", At(2027, 3, 30, 9), {}, At(2027, 3, 30, 10)},
      {u"Early", At(2027, 3, 30, 8, 30), {}, At(2027, 3, 30, 9)},
      {u"Holiday", At(2027, 3, 30), {}, std::nullopt, true},
      {u"Conference", At(2027, 3, 29), {}, At(2027, 4, 1), true},
      {u"Tomorrow", At(2027, 3, 31, 7), {}, At(2027, 3, 31, 8)},
      // Lasts no time: listed until its start has passed.
      {u"Reminder", At(2027, 3, 30, 8), {}},
      {u"Passed reminder", At(2027, 3, 30, 7, 59), {}},
      // Ends exactly now: ended.
      {u"Just ended", At(2027, 3, 30, 7), {}, At(2027, 3, 30, 8)},
  };
  const AgendaSearch search = SearchAgenda(store, AgendaWindowAt(At(2027, 3, 30, 8), 2), {});
  EXPECT_EQ(Describe(search),
            (Lines{"2027-03-30 all-day Conference (2/3)", "2027-03-30 all-day Holiday",
                   "2027-03-30 08:00 Reminder", "2027-03-30 08:30 Early", "2027-03-30 09:00 Apple",
                   "2027-03-30 09:00 Zebra", "2027-03-31 all-day Conference (3/3)",
                   "2027-03-31 07:00 Tomorrow"}));
  EXPECT_EQ(search.occurrences, 7);
  // One search covering the window, opened and closed.
  ASSERT_EQ(store.findQueries.size(), 1u);
  EXPECT_TRUE(store.findQueries[0].covering);
  EXPECT_EQ(store.findQueries[0].from, MakeLocalKey(2027, 3, 30, 8, 0, 0));
  EXPECT_EQ(store.findQueries[0].until, MakeLocalKey(2027, 4, 1, 0, 0, 0));
  EXPECT_EQ(store.calls.front(), "Logon");
  EXPECT_EQ(store.calls.back(), "Logoff");
}

TEST(AgendaOrderTest, KeepsOnlyTheFirstEntriesOfALongList) {
  FakeAppointmentStore store;
  // Two hundred all-day appointments over the whole window, and one timed one each day.
  for (int i = 0; i < 200; ++i) {
    store.appointments.push_back({u"Long " + Utf8ToUtf16(std::to_string(1000 + i)),
                                  At(2027, 1, 1),
                                  {},
                                  At(2028, 1, 1),
                                  true});
  }
  for (int day = 1; day <= 30; ++day) {
    store.appointments.push_back({u"Daily", At(2027, 4, day, 7), {}, At(2027, 4, day, 8)});
  }
  const AgendaWindow window = AgendaWindowAt(At(2027, 4, 1, 6), 30);
  const AgendaSearch all = SearchAgenda(store, window, {});
  const AgendaSearch kept = SearchAgenda(store, window, {}, 10);
  EXPECT_EQ(all.entries.size(), 30u * 201u);
  EXPECT_EQ(all.dropped, 0u);
  ASSERT_EQ(kept.entries.size(), 10u);
  EXPECT_EQ(kept.dropped, 30u * 201u - 10u);
  EXPECT_EQ(kept.occurrences, all.occurrences);
  for (std::size_t i = 0; i < kept.entries.size(); ++i) {
    EXPECT_EQ(Describe(kept.entries[i]), Describe(all.entries[i])) << i;
  }
}

TEST(AgendaOrderTest, AStoreThatFailsListsNothing) {
  FakeAppointmentStore store;
  store.appointments = {{u"a", At(2027, 3, 30, 9), {}}};
  for (int failing = 0; failing < 3; ++failing) {
    store.logonResult = failing == 0 ? E_FAIL : S_OK;
    store.failFindAt = failing == 1 ? store.findCount : -1;
    store.failFindNextAt = failing == 2 ? store.findNextCount : -1;
    const AgendaSearch search = SearchAgenda(store, AgendaWindowAt(At(2027, 3, 30, 8), 1), {});
    EXPECT_FALSE(search.searched) << failing;
    EXPECT_EQ(store.calls.back(), "Logoff") << failing;
  }
}

// A series of every minute in an agenda of 100 lines: the store is asked for what the lines can
// show, the lines are full from the first minute still to come, and the count of what follows
// is a floor the layout is told of.
TEST(AgendaOrderTest, AMinutelySeriesFillsTheLinesFromNow) {
  ScopedTimeZone zone("Europe/Berlin");
  appointment_test::ScratchFolder folder;
  const std::string path = folder.Write(
      "minutes.ics",
      "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:m\r\nSUMMARY:Tick\r\n"
      "DTSTART:20270101T000000Z\r\nRRULE:FREQ=MINUTELY\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
  const std::unique_ptr<FileSystem> files = CreatePosixFileSystem();
  SilentExplain silent;
  const std::unique_ptr<AppointmentStore> store =
      CreateNamedCalendarStore(*files, path, testing::ProcessZone(), silent);
  ASSERT_NE(store, nullptr);
  const struct {
    SYSTEMTIME now;
    int days;
    const char* first;  // the first entry line
    const char* last;   // the last one drawn
  } cases[] = {
      // One that lasts no time has passed once its minute has begun.
      {At(2027, 3, 30, 10, 0, 30), 1, "2027-03-30 10:01 Tick", "2027-03-30 11:38 Tick"},
      // Late in the day the lines go on into the next.
      {At(2027, 3, 30, 23, 30), 2, "2027-03-30 23:30 Tick", "2027-03-31 01:06 Tick"},
  };
  for (const auto& c : cases) {
    const AgendaSearch search = SearchAgenda(*store, AgendaWindowAt(c.now, c.days), {}, 100);
    ASSERT_TRUE(search.searched);
    EXPECT_TRUE(search.atLeast) << c.first;
    std::int32_t cut = 0;
    const std::vector<AgendaLine> lines =
        LayOutAgenda(search.entries, 100, true, &cut, search.dropped);
    ASSERT_EQ(lines.size(), 100u) << c.first;
    std::vector<std::string> drawn;
    for (const AgendaLine& line : lines) {
      if (line.kind == AgendaLineKind::kEntry) drawn.push_back(Describe(search.entries[line.entry]));
    }
    EXPECT_EQ(lines.back().kind, AgendaLineKind::kMore);
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.front(), c.first);
    EXPECT_EQ(drawn.back(), c.last);
    // Every minute in between, once.
    for (std::size_t i = 1; i < drawn.size(); ++i) {
      EXPECT_LT(drawn[i - 1], drawn[i]) << c.first << " line " << i;
    }
    const std::size_t headings = lines.size() - 1 - drawn.size();
    EXPECT_EQ(headings, static_cast<std::size_t>(c.days)) << c.first;
    // Of the minutes left (741 and 1,373 of them) the count says at least those the store
    // listed past the lines: it lists the first 101 of a series, of which 98 (97 after
    // tomorrow's heading) are drawn and 100 kept.
    EXPECT_EQ(cut, c.days == 1 ? 101 - 98 : 101 - 97) << c.first;
  }
}

// Entries on the days of March 2027 given, one per number, as the layout sees them.
std::vector<AgendaEntry> EntriesOn(const std::vector<int>& days) {
  std::vector<AgendaEntry> entries;
  for (const int day : days) {
    AgendaEntry entry;
    entry.day = *CivilDate::Of(2027, 3, day);
    entries.push_back(entry);
  }
  return entries;
}

// "H3" for the heading of day 3, "E0" for entry 0, "+2" for a line telling of two more.
std::string Shape(const std::vector<AgendaLine>& lines) {
  std::string text;
  for (const AgendaLine& line : lines) {
    if (!text.empty()) text += ' ';
    switch (line.kind) {
      case AgendaLineKind::kHeading:
        text += "H" + std::to_string(line.day.Day());
        break;
      case AgendaLineKind::kEntry:
        text += "E" + std::to_string(line.entry);
        break;
      case AgendaLineKind::kMore:
        text += "+" + std::to_string(line.hidden);
        break;
    }
  }
  return text;
}

TEST(AgendaLayoutTest, LinesCapEveryLineAndMoreTellsWhatIsLeftOut) {
  const struct {
    std::vector<int> days;
    int lines;
    bool more;
    const char* shape;
    int cut;
    std::size_t dropped = 0;  // entries the search counted but did not keep
  } cases[] = {
      {{1, 1, 2}, 8, false, "H1 E0 E1 H2 E2", 0},
      {{1, 1, 2}, 5, true, "H1 E0 E1 H2 E2", 0},  // exactly fits: no more line
      {{1, 1, 2}, 4, false, "H1 E0 E1", 1},       // a heading never ends a cut list
      {{1, 1, 2}, 4, true, "H1 E0 E1 +1", 1},
      {{1, 1, 2}, 3, true, "H1 E0 +2", 2},
      {{1, 1, 2}, 2, true, "+3", 3},  // the heading alone would end the list
      {{1, 1, 2}, 1, true, "+3", 3},
      {{1, 1, 2}, 1, false, "", 3},
      {{}, 8, true, "", 0},
      {{1, 2, 3}, 5, false, "H1 E0 H2 E1", 1},
      // More were found than kept: the list counts them, though what was kept would fit.
      {{1, 1, 2}, 5, true, "H1 E0 E1 +3", 3, 2},
      {{1, 1, 2}, 6, true, "H1 E0 E1 H2 E2 +2", 2, 2},
      {{1, 1, 2}, 5, false, "H1 E0 E1 H2 E2", 2, 2},
  };
  for (const auto& c : cases) {
    std::int32_t cut = -1;
    const auto lines = LayOutAgenda(EntriesOn(c.days), c.lines, c.more, &cut, c.dropped);
    EXPECT_EQ(Shape(lines), c.shape) << c.lines << (c.more ? " with more" : "");
    EXPECT_EQ(cut, c.cut) << c.lines << (c.more ? " with more" : "");
    EXPECT_LE(lines.size(), static_cast<std::size_t>(c.lines));
  }
}

}  // namespace
}  // namespace wendalore
