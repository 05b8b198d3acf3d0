// A calendar's own zones reach libical only as text rebuilt from what its expansion reads, and
// not at all when that expansion would never end: such a TZID names a system zone or none.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include <string>
#include <vector>

#include "platform/appointments/appointment_store_support.h"
#include "platform/appointments/libical_store.h"
#include "platform/appointments/ics_scan.h"
#include "platform/appointments/libical_handles.h"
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

// Files that carry the same zone share it; a zone of the same name with other rules, in another
// file, stays that file's own.
TEST(AppointmentZonesTest, EachFileReadsItsOwnDefinitionOfAZone) {
  ScopedTimeZone zone("UTC");
  ScratchFolder folder;
  auto calendar = [](const std::string& zoneText, const std::string& summary) {
    return "BEGIN:VCALENDAR\r\n" + zoneText + "BEGIN:VEVENT\r\nUID:" + summary +
           "\r\nSUMMARY:" + summary +
           "\r\nDTSTART;TZID=Custom/Zone:20240110T120000\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
  };
  const std::string plus5 = Zone("Custom/Zone", "RRULE:FREQ=YEARLY", "+0500");
  folder.Write("a.ics", calendar(plus5, "a"));
  folder.Write("b.ics", calendar(Zone("Custom/Zone", "RRULE:FREQ=YEARLY", "-0300"), "b"));
  folder.Write("c.ics", calendar(plus5, "c"));
  folder.Write("d.ics", calendar(Zone("Custom/Zone", "RRULE:FREQ=HOURLY", "+0100"), "d"));
  const std::unique_ptr<FileSystem> files = CreatePosixFileSystem();
  SilentExplain silent;
  auto store = CreateCalendarFolderStore(*files, folder.str(), testing::ProcessZone(), silent);
  EXPECT_EQ(SearchMonth(*store, 2024, 1).found,
            (Found{"2024-01-10 07:00 a", "2024-01-10 07:00 c", "2024-01-10 12:00 d",
                   "2024-01-10 15:00 b"}));
}

// Offsets worked out from a zone's yearly rules are libical's, at every change and between
// them, for every zone libical carries (as its own VTIMEZONEs write them), every zone of the
// sample calendars and the shapes exporters write; a zone they do not fit is left to libical.
TEST(AppointmentZonesTest, RuleOffsetsAreLibicalsForEveryZone) {
  std::vector<std::pair<std::string, std::string>> texts;
  std::vector<icaltimezone*> systemZones;  // beside their texts, and compared as they are
  icalarray* builtin = icaltimezone_get_builtin_timezones();
  for (std::size_t i = 0; i < builtin->num_elements; ++i) {
    auto* zone = static_cast<icaltimezone*>(icalarray_element_at(builtin, i));
    icalcomponent* component = icaltimezone_get_component(zone);
    if (component == nullptr) continue;
    texts.push_back({icaltimezone_get_location(zone), icalcomponent_as_ical_string(component)});
    systemZones.push_back(zone);
  }
  const std::unique_ptr<FileSystem> files = CreatePosixFileSystem();
  for (const auto& entry : std::filesystem::directory_iterator(appointment_test::SamplesFolder())) {
    if (entry.path().extension() != ".ics") continue;
    FileBytes bytes;
    ASSERT_TRUE(files->ReadWhole(entry.path().string(), 64u << 20, &bytes).ok());
    const std::string text(bytes.view());
    for (const ScannedZone& z : ScanCalendarText(text).zones) {
      texts.push_back({entry.path().filename().string() + " " + z.tzid,
                       text.substr(z.begin, z.end - z.begin)});
    }
  }
  texts.push_back({"Exchange", std::string(
      "BEGIN:VTIMEZONE\r\nTZID:W. Europe Standard Time\r\nBEGIN:STANDARD\r\n"
      "DTSTART:16010101T030000\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\n"
      "RRULE:FREQ=YEARLY;INTERVAL=1;BYDAY=-1SU;BYMONTH=10\r\nEND:STANDARD\r\nBEGIN:DAYLIGHT\r\n"
      "DTSTART:16010101T020000\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\n"
      "RRULE:FREQ=YEARLY;INTERVAL=1;BYDAY=-1SU;BYMONTH=3\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n")});
  texts.push_back({"southern", std::string(
      "BEGIN:VTIMEZONE\r\nTZID:South\r\nBEGIN:STANDARD\r\nDTSTART:19700405T030000\r\n"
      "TZOFFSETFROM:+1300\r\nTZOFFSETTO:+1200\r\nRRULE:FREQ=YEARLY;BYMONTH=4;BYDAY=1SU\r\n"
      "END:STANDARD\r\nBEGIN:DAYLIGHT\r\nDTSTART:19700927T020000\r\nTZOFFSETFROM:+1200\r\n"
      "TZOFFSETTO:+1300\r\nRRULE:FREQ=YEARLY;BYMONTH=9;BYDAY=-1SU\r\nEND:DAYLIGHT\r\n"
      "END:VTIMEZONE\r\n")});
  int worked = 0;
  int compared = 0;
  ZoneLibrary library;
  for (std::size_t index = 0; index < texts.size() + systemZones.size(); ++index) {
    // The texts rebuilt as a file's own zone, then libical's own zones as they are.
    const bool system = index >= texts.size();
    const std::string& name = texts[system ? index - texts.size() : index].first;
    const std::string vetted = ZoneTextForLibical(texts[system ? index - texts.size() : index].second);
    if (vetted.empty()) continue;
    std::unique_ptr<ZoneRules> own = system ? nullptr : ZoneRules::Read(vetted);
    const ZoneRules* rules = system ? library.SystemRules(systemZones[index - texts.size()])
                                    : own.get();
    if (!rules) continue;
    ZonePtr owned;
    icaltimezone* zone_ = nullptr;
    if (system) {
      zone_ = systemZones[index - texts.size()];
    } else {
      ComponentPtr component = ParseComponent(vetted);
      ASSERT_TRUE(component) << name;
      owned.reset(icaltimezone_new());
      ASSERT_TRUE(icaltimezone_set_component(owned.get(), component.release())) << name;
      zone_ = owned.get();
    }
    struct {
      icaltimezone* get() const { return z; }
      icaltimezone* z;
    } zone{zone_};
    ++worked;
    auto compare = [&](int year, int month, int day, int hour, int minute) {
      icaltimetype t = icaltime_null_time();
      t.year = year;
      t.month = month;
      t.day = day;
      t.hour = hour;
      t.minute = minute;
      int mine = 0;
      int isDaylight = 0;
      if (rules->OffsetOfLocal(t, &mine)) {
        ++compared;
        icaltimetype local = t;
        EXPECT_EQ(mine, icaltimezone_get_utc_offset(zone.get(), &local, &isDaylight))
            << name << " local " << icaltime_as_ical_string(t);
      }
      if (rules->OffsetOfUtc(t, &mine)) {
        ++compared;
        icaltimetype utc = t;
        utc.zone = icaltimezone_get_utc_timezone();
        EXPECT_EQ(mine, icaltimezone_get_utc_offset_of_utc_time(zone.get(), &utc, &isDaylight))
            << name << " UTC " << icaltime_as_ical_string(t);
      }
    };
    // Noon of every day, and every quarter hour of the two days around each change.
    int previous = 0;
    for (std::int64_t days = DaysFromCivil(1999, 12, 31); days <= DaysFromCivil(2040, 12, 31);
         ++days) {
      std::int64_t year = 0;
      int month = 0;
      int day = 0;
      CivilFromDays(days, &year, &month, &day);
      icaltimetype noon = icaltime_null_time();
      noon.year = static_cast<int>(year);
      noon.month = month;
      noon.day = day;
      noon.hour = 12;
      int isDaylight = 0;
      const int offset = icaltimezone_get_utc_offset(zone.get(), &noon, &isDaylight);
      compare(noon.year, month, day, 12, 0);
      if (offset != previous) {
        for (const std::int64_t around : {days - 1, days}) {
          CivilFromDays(around, &year, &month, &day);
          for (int quarter = 0; quarter < 96; ++quarter) {
            compare(static_cast<int>(year), month, day, quarter / 4, quarter % 4 * 15);
          }
        }
      }
      previous = offset;
    }
    if (::testing::Test::HasFailure()) break;
  }
  std::printf("zones worked out: %d of %zu, offsets compared: %d\n", worked,
              texts.size() + systemZones.size(), compared);
  // The common shapes are among them.
  EXPECT_GT(worked, 100);
}

}  // namespace
}  // namespace wendalore
