// What the first pass over a calendar reads itself: dates and times as written, and which
// lines it reads, however they are folded.
#include <gtest/gtest.h>

#include <string>

#include "platform/appointments/ics_scan.h"
#include "platform/local_time.h"

namespace wendalore {
namespace {

TEST(IcsScanValuesTest, ReadsDatesAndTimesOfTheirOwnForms) {
  struct {
    std::string value;
    bool read;
    bool isDate;
    LocalKey wall;
  } cases[] = {
      {"20240229", true, true, MakeLocalKey(2024, 2, 29, 0, 0, 0)},
      {"20240231", true, true, MakeLocalKey(2024, 2, 31, 0, 0, 0)},  // the day checked later
      {"20240101T100000", true, false, MakeLocalKey(2024, 1, 1, 10, 0, 0)},
      {"20240101T235960Z", true, false, MakeLocalKey(2024, 1, 1, 23, 59, 60)},
      {"20240101t100000z", true, false, MakeLocalKey(2024, 1, 1, 10, 0, 0)},
      {"20240101T250000", true, false, MakeLocalKey(2024, 1, 1, 25, 0, 0)},
      {"20241301", false, false, 0},
      {"20240001", false, false, 0},
      {"20240100", false, false, 0},
      {"20240132", false, false, 0},
      {"2024010", false, false, 0},
      {"20240101T", false, false, 0},
      {"20240101T1000", false, false, 0},
      {"20240101T100000Q", false, false, 0},
      {"20240101T100000ZZ", false, false, 0},
      {"20240101X100000", false, false, 0},
      {"20240101T10a000", false, false, 0},
      {"2024-1-01", false, false, 0},
      {" 0240101", false, false, 0},
      {"", false, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    WallSeconds wall = -1;
    bool isDate = !c.isDate;
    ASSERT_EQ(ParseWallTime(c.value, &wall, &isDate), c.read);
    if (!c.read) continue;
    EXPECT_EQ(isDate, c.isDate);
    EXPECT_EQ(wall, c.wall);
  }
}

// Lines are told by their names wherever the scan is: a fold continues the line before it,
// an empty one too, and nothing inside an alarm or another component counts for the event.
TEST(IcsScanValuesTest, ReadsTheLinesItNeedsHoweverTheyAreFolded) {
  const std::string text =
      "BEGIN:VCALENDAR\r\n"
      "X-WR-CALNAME:Mine\r\n"
      "CALSCALE:GREGORIAN\r\n"
      " X-WR-CALNAME:a fold, no line of its own\r\n"
      "BEGIN:VTIMEZONE\r\n"
      "TZID:Zone/One\r\n"
      "LAST-MODIFIED:20200101T000000Z\r\n"
      " TZID:Zone/Two\r\n"
      "END:VTIMEZONE\r\n"
      "BEGIN:VEVENT\r\n"
      "CATEGORIES:a\r\n"
      " DTSTART:19990101T000000\r\n"
      "uid:lower-case-uid\r\n"
      "LOCATION:x\r\n"
      "\tRRULE:FREQ=DAILY\r\n"
      "\r\n"
      " DTSTART:20240305T100000\r\n"
      "DTEND:20240305T1\r\n"
      " 10000\r\n"
      "BEGIN:VALARM\r\n"
      "DTSTART:20000101T000000\r\n"
      "RRULE:FREQ=DAILY\r\n"
      "END:VALARM\r\n"
      "END:VEVENT\r\n"
      "X-WR-TIMEZONE:Zone/One\r\n"
      "END:VCALENDAR\r\n";
  const ScannedCalendar scan = ScanCalendarText(text);
  EXPECT_TRUE(scan.isCalendar);
  EXPECT_EQ(scan.calendarName, "Mine");
  EXPECT_EQ(scan.calendarZone, "Zone/One");
  ASSERT_EQ(scan.zones.size(), 1u);
  EXPECT_EQ(scan.zones[0].tzid, "Zone/One");
  ASSERT_EQ(scan.events.size(), 1u);
  const ScannedEvent& event = scan.events[0];
  EXPECT_EQ(scan.Uid(event), "lower-case-uid");
  EXPECT_FALSE(event.recurring);
  EXPECT_EQ(event.first, MakeLocalKey(2024, 3, 5, 10, 0, 0));
  EXPECT_EQ(event.last, MakeLocalKey(2024, 3, 5, 10, 0, 0));
  EXPECT_GE(scan.longestSeconds, 3600);
}

}  // namespace
}  // namespace wendalore
