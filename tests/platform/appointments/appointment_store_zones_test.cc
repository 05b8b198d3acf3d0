// A calendar's own zones reach libical only as text rebuilt from what its expansion reads, and
// not at all when that expansion would never end: such a TZID names a system zone or none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/appointments/appointment_store_support.h"
#include "platform/appointments/libical_store.h"
#include "platform/appointments/zones.h"
#include "support/fake_services.h"

namespace wendalore {
namespace {

using appointment_test::ScopedTimeZone;
using appointment_test::ScratchFolder;
using appointment_test::SearchMonth;
using Found = std::vector<std::string>;

// A VTIMEZONE of one observance at `offset` whose rule is `rule`.
std::string Zone(const std::string& tzid, const std::string& rule,
                 const std::string& offset = "+0500") {
  return "BEGIN:VTIMEZONE\r\nTZID:" + tzid +
         "\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
         "TZOFFSETFROM:" +
         offset + "\r\nTZOFFSETTO:" + offset + "\r\nTZNAME:X\r\n" + rule +
         "\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++n;
  }
  return n;
}

TEST(AppointmentZonesTest, ZonesWhoseRulesAreFinerThanMonthlyOrNeverMatchAreDropped) {
  const struct {
    const char* rule;
    bool kept;
  } cases[] = {
      {"RRULE:FREQ=SECONDLY", false},
      {"RRULE:FREQ=MINUTELY;INTERVAL=30", false},
      {"RRULE:FREQ=HOURLY", false},
      {"RRULE:FREQ=DAILY;BYMONTH=3", false},
      {"RRULE:FREQ=WEEKLY;BYDAY=SU", false},
      {"rrule:freq=secondly", false},
      {"RRULE:FREQ=SECON\r\n DLY", false},  // folded
      {"RRULE;X-A=1:FREQ=HOURLY", false},
      {"RRULE:FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=30", false},
      {"RRULE:FREQ=MONTHLY;BYDAY=+6SU", false},
      {"RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU", true},
      {"RRULE:FREQ=MONTHLY;BYDAY=1SU", true},
      {"RDATE:20240331T020000", true},
      // A rule nobody reads is passed over, and the zone kept.
      {"RRULE:FREQ=SOMETIMES", true},
  };
  for (const auto& c : cases) {
    const std::string text = ZoneTextForLibical(Zone("Z", c.rule));
    EXPECT_EQ(!text.empty(), c.kept) << c.rule;
    if (!c.kept) continue;
    EXPECT_EQ(text.find("TZID:Z\r\n"), std::string("BEGIN:VTIMEZONE\r\n").size()) << c.rule;
    EXPECT_NE(text.find("TZOFFSETTO:+0500\r\n"), std::string::npos) << c.rule;
    EXPECT_EQ(text.find("TZNAME"), std::string::npos) << c.rule;
    EXPECT_EQ(text.find("SOMETIMES"), std::string::npos) << c.rule;
  }
  // A finer rule in a second observance drops the zone just the same.
  const std::string both =
      "BEGIN:VTIMEZONE\r\nTZID:Z\r\nBEGIN:STANDARD\r\nDTSTART:16010101T030000"
      "\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\n"
      "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nEND:STANDARD\r\n"
      "BEGIN:DAYLIGHT\r\nDTSTART:16010101T020000\r\nTZOFFSETFROM:+0100\r\n"
      "TZOFFSETTO:+0200\r\nRRULE:FREQ=MINUTELY\r\nEND:DAYLIGHT\r\n"
      "END:VTIMEZONE\r\n";
  EXPECT_EQ(ZoneTextForLibical(both), "");
}

// libical warns on stderr about an END it reads without its BEGIN ("END;STANDARD" is one to it);
// the text it is given closes what it opens, whatever the file held.
TEST(AppointmentZonesTest, RebuiltZonesCloseWhatTheyOpen) {
  const std::string damaged =
      "BEGIN:VTIMEZONE\r\nTZID:Odd\r\nTZID:Second\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
      "TZOFFSETFROM:+0100\r\nTZOFFSETTO:+0100\r\nEND;STANDARD\r\nBEGIN:X-NESTED\r\n"
      "END:X-NESTED\r\nEND:STANDARD\r\nBEGIN:DAYLIGHT\r\nDTSTART:19700101\r\n"
      "TZOFFSETTO:+0200\r\nRDATE:19800101T000000\r\nEND:VTIMEZONE\r\n";
  const std::string text = ZoneTextForLibical(damaged);
  EXPECT_EQ(text,
            "BEGIN:VTIMEZONE\r\nTZID:Odd\r\n"
            "BEGIN:STANDARD\r\nDTSTART:19700101T000000\r\nTZOFFSETFROM:+0100\r\n"
            "TZOFFSETTO:+0100\r\nEND:STANDARD\r\n"
            "BEGIN:DAYLIGHT\r\nDTSTART:19700101\r\nTZOFFSETTO:+0200\r\nRDATE:19800101T000000\r\n"
            "END:DAYLIGHT\r\nEND:VTIMEZONE\r\n");
  EXPECT_EQ(Count(text, "BEGIN:"), Count(text, "END:"));
}

// A dropped zone's TZID resolves as one without a VTIMEZONE: by name, else floating. (libical's
// expansion of the zone of hourly changes takes seconds; of secondly ones, for ever.)
TEST(AppointmentZonesTest, ADroppedZonesNameResolvesAsIfItHadNone) {
  ScopedTimeZone zone("UTC");
  ScratchFolder folder;
  folder.Write("zones.ics", "BEGIN:VCALENDAR\r\n" + Zone("Europe/Berlin", "RRULE:FREQ=HOURLY") +
                                Zone("Hostile/Nowhere", "RRULE:FREQ=HOURLY;INTERVAL=2") +
                                Zone("Custom/Kept", "RRULE:FREQ=YEARLY", "+0300") +
                                "BEGIN:VEVENT\r\nSUMMARY:system zone\r\n"
                                "DTSTART;TZID=Europe/Berlin:20240110T100000\r\nEND:VEVENT\r\n"
                                "BEGIN:VEVENT\r\nSUMMARY:floating\r\n"
                                "DTSTART;TZID=Hostile/Nowhere:20240111T100000\r\nEND:VEVENT\r\n"
                                "BEGIN:VEVENT\r\nSUMMARY:own zone\r\n"
                                "DTSTART;TZID=Custom/Kept:20240112T100000\r\nEND:VEVENT\r\n"
                                "END:VCALENDAR\r\n");
  const std::unique_ptr<FileSystem> files = CreatePosixFileSystem();
  SilentExplain silent;
  auto store = CreateCalendarFolderStore(*files, folder.str(), testing::ProcessZone(), silent);
  EXPECT_EQ(SearchMonth(*store, 2024, 1).found,
            (Found{"2024-01-10 09:00 system zone", "2024-01-11 10:00 floating",
                   "2024-01-12 07:00 own zone"}));
}

}  // namespace
}  // namespace wendalore
