// What an event's block is read into; the parts read without libical must read as libical
// reads them.
#include "platform/appointments/event_parsing.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/appointments/appointment_store_support.h"
#include "platform/appointments/calendar_source.h"
#include "platform/appointments/ics_scan.h"
#include "platform/appointments/ical_recurrence.h"
#include "platform/appointments/libical_handles.h"
#include "platform/appointments/zones.h"
#include "platform/text.h"
#include "support/fake_services.h"

namespace wendalore {
namespace {

// Reads an event of the given properties both ways and hands each reading to `check`; an event
// that libical reads as none (up to a NUL in its last line) is passed over.
template <typename Check>
void ReadBothWays(const std::string& properties, Check check) {
  SCOPED_TRACE(properties);
  auto source = CalendarSource::Held("");
  ZoneLibrary library;
  CalendarZones zones(*source, library, {}, "", testing::ProcessZone());
  const std::string block =
      "BEGIN:VEVENT\r\nDTSTART:20240101T100000\r\n" + properties + "END:VEVENT\r\n";
  std::int64_t series = kSeriesWalkCandidates;
  std::int64_t run = kRunWalkCandidates;
  const ParsedEvent event = ParseEvent(block, false, nullptr, zones, WalkBudget(&series, &run));
  if (!event.usable) return;
  const ComponentPtr component = ParseComponent(block);
  ASSERT_TRUE(component);
  check(event, component.get());
}

TEST(EventParsingTest, ReadsStatusAsLibicalDoes) {
  using namespace std::string_literals;
  const std::string statuses[] = {
      "STATUS:CANCELLED\r\n",
      "status:cancelled\r\n",
      "STATUS:Cancelled\r\n",
      "STATUS:CANCELLED \r\n",
      "STATUS: CANCELLED\r\n",
      "STATUS;X-A=1:CANCELLED\r\n",
      "STATUS;X-A=\"a:b\":CANCELLED\r\n",
      "STATUS:CANCEL\r\n LED\r\n",
      "STATUS:CANCELLED,CONFIRMED\r\n",
      "STATUS:TENTATIVE\r\n",
      "STATUS:CONFIRMED\r\nSTATUS:CANCELLED\r\n",
      "STATUS:CANCELLED\r\nSTATUS:CONFIRMED\r\n",
      "STATUS:NONSENSE\r\nSTATUS:CANCELLED\r\n",
      "STATUS:\r\nSTATUS:CANCELLED\r\n",
      "STATUS:CANCELLED\0x\r\n"s,
      "STATUS:CANC\0ELLED\r\n"s,
      "STATUS;X=\0:CANCELLED\r\n"s,
      "SUMMARY:a\0b\r\nSTATUS:CANCELLED\r\n"s,
      "BEGIN:VALARM\r\nSTATUS:CANCELLED\r\nEND:VALARM\r\n",
  };
  for (const std::string& status : statuses) {
    ReadBothWays(status, [](const ParsedEvent& event, icalcomponent* libical) {
      EXPECT_EQ(event.cancelled, icalcomponent_get_status(libical) == ICAL_STATUS_CANCELLED);
    });
  }
}

TEST(EventParsingTest, ReadsTheSubjectAsLibicalDoes) {
  using namespace std::string_literals;
  const std::string summaries[] = {
      "SUMMARY:Weekly meeting\r\n",
      "summary:lower case name\r\n",
      "SUMMARY: leading blank\r\n",
      "SUMMARY:trailing blank \r\n",
      "SUMMARY:tab\tinside\r\n",
      "SUMMARY:escaped\\, comma\\; semicolon\\nnewline\\\\\r\n",
      "SUMMARY:bare, comma; semicolon\r\n",
      "SUMMARY;LANGUAGE=en:with a parameter\r\n",
      "SUMMARY:folded \r\n over lines\r\n",
      "SUMMARY:\xE4\xBC\x9A\xE8\xAD\xB0 Japanese\r\n",
      "SUMMARY:\r\nSUMMARY:second after an empty one\r\n",
      "SUMMARY:first\r\nSUMMARY:second\r\n",
      "SUMMARY:with \\, first\r\nSUMMARY:plain second\r\n",
      "SUMMARY:cut\0off\r\n"s,
      "DESCRIPTION:no summary at all\r\n",
  };
  for (const std::string& summary : summaries) {
    ReadBothWays(summary, [](const ParsedEvent& event, icalcomponent* libical) {
      const char* expected = icalcomponent_get_summary(libical);
      EXPECT_EQ(event.subject, expected ? Utf8ToUtf16(expected) : std::u16string());
    });
  }
}

// EXDATE lines written plainly are read here; an unknown parameter hands the same line to
// libical. Both readings name the same occurrences, for every kind of series and program zone.
TEST(EventParsingTest, ReadsPlainExdatesAsLibicalDoes) {
  const std::string starts[] = {
      "DTSTART;TZID=Europe/Berlin:20240101T100000\r\n",
      "DTSTART:20240101T100000Z\r\n",
      "DTSTART:20240101T100000\r\n",
      "DTSTART;VALUE=DATE:20240101\r\n",
      "DTSTART;TZID=Custom/Own:20240101T100000\r\n",
  };
  const std::string exdates[] = {
      ":20240102T100000",
      ":20240102T090000Z",
      ":20240102T100000,20240103T100000Z",
      ";TZID=Europe/Berlin:20240102T100000,20240105T100000",
      ";TZID=\"Europe/Berlin\":20240102T100000",
      ";TZID=America/New_York:20240102T040000",
      ";TZID=Custom/Own:20240102T100000",
      ";TZID=Nowhere/Unknown:20240102T100000",
      ";VALUE=DATE:20240102,20240104",
      ";VALUE=DATE-TIME:20240102T100000",
      ";VALUE=DATE-TIME;TZID=Europe/Berlin:20240102T100000",
      ":20240230T100000",
      ":20240102T250000",
      ":20240131T235960Z",
      ";VALUE=DATE:20240231",
  };
  const std::string zone =
      "BEGIN:VTIMEZONE\r\nTZID:Custom/Own\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
      "TZOFFSETFROM:+0530\r\nTZOFFSETTO:+0530\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";
  for (const char* tz : {"UTC", "Asia/Tokyo", "America/Los_Angeles"}) {
    appointment_test::ScopedTimeZone scoped(tz);
    for (const std::string& start : starts) {
      for (const std::string& exdate : exdates) {
        SCOPED_TRACE(std::string(tz) + " " + start + "EXDATE" + exdate);
        auto read = [&](const std::string& params) {
          const std::string text = "BEGIN:VCALENDAR\r\n" + zone + "BEGIN:VEVENT\r\n" + start +
                                   "RRULE:FREQ=DAILY\r\nEXDATE" + params + exdate +
                                   "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
          auto source = CalendarSource::Held(text);
          ScannedCalendar scan = ScanCalendarText(source->text());
          ZoneLibrary library;
          CalendarZones zones(*source, library, std::move(scan.zones), "", testing::ProcessZone());
          std::int64_t series = kSeriesWalkCandidates;
          std::int64_t run = kRunWalkCandidates;
          const ScannedEvent& e = scan.events.at(0);
          return ParseEvent(source->text().substr(e.begin, e.end - e.begin), false, nullptr,
                            zones, WalkBudget(&series, &run));
        };
        const ParsedEvent plain = read("");
        const ParsedEvent libical = read(";X-READER=libical");
        ASSERT_TRUE(plain.usable);
        EXPECT_EQ(plain.exdates, libical.exdates);
        EXPECT_EQ(plain.exdateDays, libical.exdateDays);
      }
    }
  }
}

}  // namespace
}  // namespace wendalore
