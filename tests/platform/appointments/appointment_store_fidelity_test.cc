// Calendars read as their authors meant them: shapes that real exporters write and that a
// strict or zone-bound reading gets wrong, each searched from several program zones.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/appointments/appointment_store_support.h"
#include "platform/appointments/libical_store.h"
#include "support/fake_services.h"

namespace wendalore {
namespace {

using appointment_test::FixturePath;
using appointment_test::ScopedTimeZone;
using appointment_test::ScratchFolder;
using appointment_test::SearchMonth;
using Found = std::vector<std::string>;

// Zones on both sides of UTC, and the one Outlook wrote the all-day calendars in.
const std::vector<std::string> kEveryZone = {"UTC", "America/New_York", "Asia/Tokyo",
                                             "Europe/London", "Pacific/Auckland"};

struct MonthCase {
  const char* file;
  const char* category;  // nullptr: every appointment
  int year;
  int month;
  Found expected;
  std::vector<std::string> zones = kEveryZone;
};

template <std::size_t N>
void ExpectMonths(const MonthCase (&cases)[N]) {
  const std::unique_ptr<FileSystem> files = CreatePosixFileSystem();
  SilentExplain silent;
  for (const MonthCase& c : cases) {
    ScratchFolder folder;
    folder.Copy(FixturePath(c.file), c.file);
    for (const std::string& zone : c.zones) {
      // A store reads the zone of the process at its first search.
      ScopedTimeZone scoped(zone.c_str());
      auto store = CreateCalendarFolderStore(*files, folder.str(), testing::ProcessZone(), silent);
      const auto result = c.category ? SearchMonth(*store, c.year, c.month, std::string(c.category))
                                     : SearchMonth(*store, c.year, c.month);
      EXPECT_EQ(result.hr, S_OK);
      EXPECT_EQ(result.found, c.expected) << c.file << " [" << (c.category ? c.category : "all")
                                          << "] " << c.year << "-" << c.month << " in " << zone;
    }
  }
}

// Outlook names the occurrences of an all-day series by the start of their day in its own
// zone; the date as written counts, or for a UTC time its date in the calendar's own zone
// (X-WR-TIMEZONE, else its first VTIMEZONE, else UTC), never the program's zone.
TEST(AppointmentStoreFidelityTest, AllDaySeriesNameTheirOccurrencesByDate) {
  const MonthCase cases[] = {
      {"all-day-moved.ics",
       nullptr,
       2020,
       4,
       {"2020-04-02 00:00 series", "2020-04-17 00:00 moved", "2020-04-30 00:00 series"}},
      {"all-day-excluded.ics",
       nullptr,
       2020,
       4,
       {"2020-04-02 00:00 series", "2020-04-30 00:00 series"}},
      {"all-day-value-types.ics",
       "Windows zone",
       2020,
       4,
       {"2020-04-02 00:00 series", "2020-04-17 00:00 moved", "2020-04-30 00:00 series"}},
      {"all-day-value-types.ics",
       "floating",
       2020,
       4,
       {"2020-04-02 00:00 series", "2020-04-17 00:00 moved", "2020-04-30 00:00 series"}},
      // 23:00 UTC on the 15th is midnight of the 16th in London, the calendar's zone.
      {"all-day-value-types.ics",
       "UTC",
       2020,
       4,
       {"2020-04-02 00:00 series", "2020-04-17 00:00 moved", "2020-04-30 00:00 series"}},
      {"all-day-value-types.ics",
       "DATE",
       2020,
       4,
       {"2020-04-02 00:00 series", "2020-04-17 00:00 moved", "2020-04-30 00:00 series"}},
      // The 16th and every later occurrence move a day on.
      {"all-day-value-types.ics",
       "this and future",
       2020,
       4,
       {"2020-04-02 00:00 series", "2020-04-17 00:00 moved on"}},
      {"all-day-value-types.ics", "this and future", 2020, 5, {"2020-05-01 00:00 moved on"}},
      {"all-day-value-types.ics",
       "EXDATE Windows zone",
       2020,
       4,
       {"2020-04-02 00:00 series", "2020-04-30 00:00 series"}},
      {"all-day-value-types.ics",
       "EXDATE floating",
       2020,
       4,
       {"2020-04-02 00:00 series", "2020-04-30 00:00 series"}},
      {"all-day-value-types.ics",
       "EXDATE UTC",
       2020,
       4,
       {"2020-04-02 00:00 series", "2020-04-30 00:00 series"}},
      {"all-day-value-types.ics",
       "EXDATE DATE",
       2020,
       4,
       {"2020-04-02 00:00 series", "2020-04-30 00:00 series"}},
      // An occurrence the series has since dropped takes its change with it.
      {"all-day-value-types.ics",
       "EXDATE drops a change",
       2020,
       4,
       {"2020-04-02 00:00 series", "2020-04-30 00:00 series"}},
      // Without a zone of its own the calendar's zone is UTC: 23:00 UTC on the 15th names the
      // 15th, no occurrence, and the change stands beside the series.
      {"all-day-value-types-utc.ics",
       nullptr,
       2020,
       4,
       {"2020-04-02 00:00 series", "2020-04-16 00:00 series", "2020-04-17 00:00 moved",
        "2020-04-30 00:00 series"}},
  };
  ExpectMonths(cases);
}

// Outlook ends an all-day series with the start of its last day in its own zone, in UTC: the
// series ends on UNTIL's date in the calendar's own zone, inclusive.
TEST(AppointmentStoreFidelityTest, AllDaySeriesEndOnUntilsDate) {
  const Found both = {"2020-09-03 00:00 until", "2020-09-17 00:00 until"};
  const Found first = {"2020-09-03 00:00 until"};
  const MonthCase cases[] = {
      {"all-day-until.ics", nullptr, 2020, 9, both},
      {"all-day-until-vtimezone.ics", nullptr, 2020, 9, both},
      {"all-day-until-no-zone.ics", nullptr, 2020, 9, first},
      // 23:00 UTC is the next morning in Tokyo.
      {"until-value-types.ics", "UTC east", 2020, 9, both},
      // A floating UNTIL's date as written.
      {"until-value-types.ics", "floating before", 2020, 9, first},
      {"until-value-types.ics", "floating on", 2020, 9, both},
      {"until-value-types.ics", "DATE", 2020, 9, both},
  };
  ExpectMonths(cases);
}

// A DATE UNTIL on a timed series (the types should match) ends it before that day, as libical
// and python-dateutil read it: the day's own occurrence is not shown.
TEST(AppointmentStoreFidelityTest, ADateUntilEndsATimedSeriesBeforeItsDay) {
  const MonthCase cases[] = {
      {"until-value-types.ics", "DATE on zoned", 2020, 9, {"2020-09-03 08:00 until"}, {"UTC"}},
      {"until-value-types.ics",
       "DATE on zoned",
       2020,
       9,
       {"2020-09-03 17:00 until"},
       {"Asia/Tokyo"}},
      {"until-value-types.ics",
       "DATE on UTC",
       2020,
       9,
       {"2020-09-03 06:00 until"},
       {"America/New_York"}},
      {"until-value-types.ics",
       "DATE on floating",
       2020,
       9,
       {"2020-09-03 10:00 until"},
       {"UTC", "Asia/Tokyo"}},
  };
  ExpectMonths(cases);
}

// Weeks numbered as ISO 8601 does (from WKST), week 1 holding 4 January; what the rule does not
// say comes from DTSTART. Each day shows in its own month, so week 1 reaches into December.
// The dates were worked out by hand and checked against Python's ISO calendar.
TEST(AppointmentStoreFidelityTest, WeekNumbersGiveTheirWeeksDays) {
  const MonthCase cases[] = {
      {"week-numbers.ics", "week 20", 1997, 5, {"1997-05-12 00:00 week 20"}},
      {"week-numbers.ics", "week 20", 1998, 5, {"1998-05-11 00:00 week 20"}},
      {"week-numbers.ics", "week 20", 1999, 5, {"1999-05-17 00:00 week 20"}},
      {"week-numbers.ics", "week 20", 2001, 5, {"2001-05-14 00:00 week 20"}},
      {"week-numbers.ics", "week 20", 2001, 6, {}},
      {"week-numbers.ics",
       "Mon-Wed of week 1",
       2002,
       1,
       {"2002-01-01 00:00 week 1", "2002-01-02 00:00 week 1"}},
      {"week-numbers.ics",
       "Mon-Wed of week 1",
       2002,
       12,
       {"2002-12-30 00:00 week 1", "2002-12-31 00:00 week 1"}},
      {"week-numbers.ics", "Mon-Wed of week 1", 2003, 1, {"2003-01-01 00:00 week 1"}},
      {"week-numbers.ics",
       "Mon Wed Thu of week 1",
       2003,
       1,
       {"2003-01-01 00:00 week 1", "2003-01-02 00:00 week 1"}},
      {"week-numbers.ics",
       "Mon Wed Thu of week 1",
       2003,
       12,
       {"2003-12-29 00:00 week 1", "2003-12-31 00:00 week 1"}},
      {"week-numbers.ics", "Mon Wed Thu of week 1", 2004, 1, {"2004-01-01 00:00 week 1"}},
      {"week-numbers.ics", "last week", 2019, 12, {"2019-12-27 00:00 last week"}},
      {"week-numbers.ics", "last week", 2020, 12, {}},  // 2020's week 53 ends in January
      {"week-numbers.ics", "last week", 2021, 1, {"2021-01-01 00:00 last week"}},
      {"week-numbers.ics", "last week", 2021, 12, {"2021-12-31 00:00 last week"}},
      {"week-numbers.ics", "week 53", 2020, 12, {"2020-12-31 00:00 week 53"}},
      {"week-numbers.ics", "week 53", 2021, 12, {}},
      {"week-numbers.ics", "week 53", 2026, 12, {"2026-12-31 00:00 week 53"}},
      {"week-numbers.ics", "weeks from Sunday", 2023, 1, {"2023-01-01 00:00 week 1 from Sunday"}},
      {"week-numbers.ics", "weeks from Sunday", 2023, 12, {"2023-12-31 00:00 week 1 from Sunday"}},
      {"week-numbers.ics", "weeks from Sunday", 2024, 12, {"2024-12-29 00:00 week 1 from Sunday"}},
      {"week-numbers.ics", "weeks from Sunday", 2025, 12, {}},
      {"week-numbers.ics", "weeks from Sunday", 2026, 1, {"2026-01-04 00:00 week 1 from Sunday"}},
      {"week-numbers.ics",
       "COUNT",
       1999,
       5,
       {"1999-05-17 09:00 week 20, three times"},
       {"UTC", "Asia/Tokyo"}},
      {"week-numbers.ics", "COUNT", 2000, 5, {}, {"UTC", "Asia/Tokyo"}},
  };
  ExpectMonths(cases);
}

// A COUNT below 1 says nothing: UNTIL ends the series, or it has no end. COUNT and UNTIL
// together end it at whichever comes first.
TEST(AppointmentStoreFidelityTest, CountsBelowOneArePassedOver) {
  const MonthCase cases[] = {
      {"broken-counts.ics",
       "COUNT=-1 with UNTIL",
       2023,
       10,
       {"2023-10-02 00:00 wiki", "2023-10-30 00:00 wiki"}},
      {"broken-counts.ics", "COUNT=-1 with UNTIL", 2023, 11, {"2023-11-27 00:00 wiki"}},
      {"broken-counts.ics", "COUNT=-1 with UNTIL", 2024, 3, {"2024-03-18 00:00 wiki"}},
      {"broken-counts.ics", "COUNT=-1 with UNTIL", 2024, 4, {}},
      {"broken-counts.ics", "COUNT=0", 2024, 2, {"2024-02-03 00:00 no end"}},
      {"broken-counts.ics", "COUNT=0", 2030, 12, {"2030-12-03 00:00 no end"}},
      {"broken-counts.ics", "COUNT=-3 first", 2040, 1, {"2040-01-05 12:00 no end either"}, {"UTC"}},
      {"broken-counts.ics",
       "COUNT before UNTIL",
       2024,
       1,
       {"2024-01-01 00:00 both", "2024-01-02 00:00 both", "2024-01-03 00:00 both",
        "2024-01-04 00:00 both", "2024-01-05 00:00 both"}},
      {"broken-counts.ics",
       "UNTIL before COUNT",
       2024,
       1,
       {"2024-01-01 00:00 both", "2024-01-02 00:00 both", "2024-01-03 00:00 both"}},
  };
  ExpectMonths(cases);
}

// Events stored without a VCALENDAR around them are read as if one held them.
TEST(AppointmentStoreFidelityTest, BareEventsAreReadAsACalendar) {
  const MonthCase cases[] = {
      {"bare-events.ics",
       nullptr,
       2020,
       4,
       {"2020-04-05 10:00 Bare event", "2020-04-06 00:00 Bare weekly",
        "2020-04-13 00:00 Bare weekly"},
       {"UTC"}},
      {"bare-events.ics",
       nullptr,
       2020,
       4,
       {"2020-04-05 19:00 Bare event", "2020-04-06 00:00 Bare weekly",
        "2020-04-13 00:00 Bare weekly"},
       {"Asia/Tokyo"}},
      {"bare-zone-first.ics",
       nullptr,
       2020,
       4,
       {"2020-04-07 07:00 Bare event in its zone"},
       {"UTC"}},
      {"bare-zone-first.ics",
       nullptr,
       2020,
       4,
       {"2020-04-07 16:00 Bare event in its zone"},
       {"Asia/Tokyo"}},
  };
  ExpectMonths(cases);
}

// Exchange escapes the TZID of its VTIMEZONE as TEXT (\, \; \\) and quotes the parameter that
// names it: the zone is the one of that name, not a floating time.
TEST(AppointmentStoreFidelityTest, EscapedTzidsNameTheirZones) {
  const MonthCase cases[] = {
      {"tzid-escaped.ics", "comma", 2004, 10, {"2004-10-12 05:30 comma"}, {"UTC"}},
      {"tzid-escaped.ics", "comma", 2004, 10, {"2004-10-12 07:30 comma"}, {"Europe/Berlin"}},
      {"tzid-escaped.ics", "comma", 2004, 10, {"2004-10-12 01:30 comma"}, {"America/New_York"}},
      {"tzid-escaped.ics", "comma", 2004, 10, {"2004-10-12 14:30 comma"}, {"Asia/Tokyo"}},
      {"tzid-escaped.ics", "comma", 2004, 10, {"2004-10-12 18:30 comma"}, {"Pacific/Auckland"}},
      {"tzid-escaped.ics", "semicolon", 2004, 10, {"2004-10-19 22:00 semicolon"}, {"UTC"}},
      {"tzid-escaped.ics",
       "semicolon",
       2004,
       10,
       {"2004-10-20 00:00 semicolon"},
       {"Europe/Berlin"}},
      {"tzid-escaped.ics",
       "semicolon",
       2004,
       10,
       {"2004-10-19 18:00 semicolon"},
       {"America/New_York"}},
      {"tzid-escaped.ics", "semicolon", 2004, 10, {"2004-10-20 07:00 semicolon"}, {"Asia/Tokyo"}},
  };
  ExpectMonths(cases);
}

// An EXDATE or RECURRENCE-ID in UTC of a floating series names the occurrence of that
// wall-clock time, in every zone of the program; of a zoned series the instant.
TEST(AppointmentStoreFidelityTest, UtcExceptionsOfAFloatingSeriesNameItsWallClock) {
  const std::vector<std::string> zones = {"UTC",           "America/New_York", "Asia/Tokyo",
                                          "Europe/Berlin", "Pacific/Auckland", "Europe/London"};
  const MonthCase cases[] = {
      {"floating-utc-exceptions.ics",
       "EXDATE",
       1996,
       4,
       {"1996-04-01 01:00 daily", "1996-04-05 01:00 daily", "1996-04-06 01:00 daily",
        "1996-04-07 01:00 daily", "1996-04-08 01:00 daily", "1996-04-09 01:00 daily",
        "1996-04-10 01:00 daily"},
       zones},
      {"floating-utc-exceptions.ics",
       "RECURRENCE-ID",
       1996,
       4,
       {"1996-04-01 09:00 weekly", "1996-04-09 15:00 moved", "1996-04-15 09:00 weekly"},
       zones},
      {"floating-utc-exceptions.ics",
       "zoned",
       1996,
       4,
       {"1996-04-01 08:00 zoned", "1996-04-03 08:00 zoned"},
       {"UTC"}},
      {"floating-utc-exceptions.ics",
       "zoned",
       1996,
       4,
       {"1996-04-01 03:00 zoned", "1996-04-03 03:00 zoned"},
       {"America/New_York"}},
      {"floating-utc-exceptions.ics",
       "zoned",
       1996,
       4,
       {"1996-04-01 20:00 zoned", "1996-04-03 20:00 zoned"},
       {"Pacific/Auckland"}},
  };
  ExpectMonths(cases);
}

// Some generators give every event one UID: each distinct event of the highest SEQUENCE counts,
// an exact copy once; a higher SEQUENCE still replaces every lower one and a RECURRENCE-ID its
// occurrence.
TEST(AppointmentStoreFidelityTest, DistinctEventsSharingAUidAreEachKept) {
  const MonthCase cases[] = {
      {"shared-uid.ics", "distinct", 2017, 3, {"2017-03-25 00:00 spring"}},
      {"shared-uid.ics", "distinct", 2017, 6, {"2017-06-24 00:00 midsummer"}},
      {"shared-uid.ics", "sequence", 2017, 3, {"2017-03-14 00:00 second version"}},
      {"shared-uid.ics",
       "mixed",
       2017,
       6,
       {"2017-06-05 00:00 weekly", "2017-06-07 00:00 single", "2017-06-13 00:00 moved",
        "2017-06-19 00:00 weekly"}},
  };
  ExpectMonths(cases);
}

// A change of one occurrence counts where that occurrence is, however far from the others; a
// change of it and all later ones moves them months on.
TEST(AppointmentStoreFidelityTest, ChangesCountWhereverTheirOccurrenceIs) {
  const MonthCase cases[] = {
      {"distant-changes.ics",
       "one change",
       2020,
       1,
       {"2020-01-06 10:00 weekly", "2020-01-14 10:00 moved early", "2020-01-20 10:00 weekly",
        "2020-01-27 10:00 weekly"}},
      {"distant-changes.ics",
       "one change",
       2020,
       6,
       {"2020-06-01 10:00 weekly", "2020-06-08 10:00 weekly", "2020-06-16 12:00 moved",
        "2020-06-22 10:00 weekly", "2020-06-29 10:00 weekly"}},
      {"distant-changes.ics",
       "this and future",
       2020,
       6,
       {"2020-06-02 09:00 moved on", "2020-06-09 09:00 moved on", "2020-06-16 09:00 moved on",
        "2020-06-23 09:00 moved on", "2020-06-30 09:00 moved on"}},
  };
  ExpectMonths(cases);
}

// Clients that resend a change leave several of one occurrence: the last of the highest
// SEQUENCE counts, whatever order they come in; a change of another UID stays its own.
TEST(AppointmentStoreFidelityTest, OfRepeatedChangesTheLastOfTheNewestCounts) {
  const MonthCase cases[] = {
      {"repeated-changes.ics",
       nullptr,
       2024,
       1,
       {"2024-01-02 10:00 weekly", "2024-01-09 13:00 last of the newest",
        "2024-01-16 14:00 newest first", "2024-01-16 16:00 another UID's change",
        "2024-01-23 10:00 weekly"},
       {"UTC", "Asia/Tokyo"}},
  };
  ExpectMonths(cases);
}

}  // namespace
}  // namespace wendalore
