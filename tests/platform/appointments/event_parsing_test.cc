// What an event's block is read into; the parts read without libical must read as libical
// reads them.
#include "platform/appointments/event_parsing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/appointments/appointment_store_support.h"
#include "platform/appointments/calendar_source.h"
#include "platform/appointments/content_line.h"
#include "platform/appointments/ical_recurrence.h"
#include "platform/appointments/ics_scan.h"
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
  // DTSTART is written first so that the event has a start whatever the case adds. The properties
  // are joined on as they are, so each case must end its last line with CR LF, or END:VEVENT would
  // become part of it.
  const std::string block =
      "BEGIN:VEVENT\r\nDTSTART:20240101T100000\r\n" + properties + "END:VEVENT\r\n";
  // The walk budgets are handed over by pointer, so they need variables that outlive the call, and
  // each reading starts with full ones.
  std::int64_t series = kSeriesWalkCandidates;
  std::int64_t run = kRunWalkCandidates;
  const ParsedEvent event = ParseEvent(block, false, nullptr, zones, WalkBudget(&series, &run));
  if (!event.usable) return;
  // libical reads the very same block. The component owns what the check looks at, so strings
  // taken from it are good only until check returns.
  const ComponentPtr component = ParseComponent(block);
  ASSERT_TRUE(component);
  check(event, component.get());
}

// Takes the list by value and sorts the copy, so that two readings that find the same times in
// another order still compare equal.
template <typename T>
std::vector<T> Sorted(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  return values;
}

// The EXDATE times of an event on the local clock, those read as pending placed.
std::vector<LocalKey> Exdates(const ParsedEvent& event) {
  // A pending time that cannot be placed in the process's zone is left out. The placed ones follow
  // the rest, so the result is not in order of time and callers sort it.
  std::vector<LocalKey> keys = event.exdates;
  for (const PendingExdate& exdate : event.pendingExdates) {
    LocalKey key = 0;
    if (PlaceExdate(exdate, testing::ProcessZone(), &key)) keys.push_back(key);
  }
  return keys;
}

TEST(EventParsingTest, ReadsStatusAsLibicalDoes) {
  using namespace std::string_literals;
  // No expected value is written down: libical is asked about the same block, also where a status
  // is repeated, empty or unknown. The s suffix keeps the bytes behind a NUL, where a plain
  // literal would end. The last case gives a status to an alarm, not to the event around it.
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
  // The folded case loses its line end and the one blank after it but keeps the blank before it,
  // which gives "folded over lines". Repeated, empty and escaped summaries show which line is
  // taken and in what form, and libical's answer decides.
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
      // libical gives null when there is no SUMMARY, which must match an empty subject; building a
      // string from null would be undefined.
      const char* expected = icalcomponent_get_summary(libical);
      EXPECT_EQ(event.subject, expected ? Utf8ToUtf16(expected) : std::u16string());
    });
  }
}

// EXDATE lines written plainly are read here; an unknown parameter hands the same line to
// libical. Both readings name the same occurrences, for every kind of series and program zone.
TEST(EventParsingTest, ReadsPlainExdatesAsLibicalDoes) {
  // One start of each kind: in a named zone, in UTC, floating, a whole day, and in a zone the file
  // defines itself. With 15 exdates and 3 process zones that makes 225 pairs of readings.
  const std::string starts[] = {
      "DTSTART;TZID=Europe/Berlin:20240101T100000\r\n",
      "DTSTART:20240101T100000Z\r\n",
      "DTSTART:20240101T100000\r\n",
      "DTSTART;VALUE=DATE:20240101\r\n",
      "DTSTART;TZID=Custom/Own:20240101T100000\r\n",
  };
  // Each entry begins with ':' or ';' because it is set right behind EXDATE and the extra
  // parameter. 04:00 in New York on 2 January is 09:00 UTC and so 10:00 in Berlin, the hour of the
  // Berlin series. The last four hold 30 and 31 February, an hour of 25 and a second of 60, which
  // both readings must take or drop alike.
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
        // params goes in front of the case's own parameters, so the two calls differ in nothing
        // else: an empty one leaves the line plain, the other gives
        // EXDATE;X-READER=libical:20240102T100000.
        auto read = [&](const std::string& params) {
          const std::string text = "BEGIN:VCALENDAR\r\n" + zone + "BEGIN:VEVENT\r\n" + start +
                                   "RRULE:FREQ=DAILY\r\nEXDATE" + params + exdate +
                                   "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
          auto source = CalendarSource::Held(text);
          ScannedCalendar scan = ScanCalendarText(source->text());
          ZoneLibrary library;
          // Only the zones are moved out of the scan; its events are still needed just below. The
          // source is declared before the zones built on it, so it outlives them.
          CalendarZones zones(*source, library, std::move(scan.zones), "", testing::ProcessZone());
          std::int64_t series = kSeriesWalkCandidates;
          std::int64_t run = kRunWalkCandidates;
          const ScannedEvent& e = scan.events.at(0);
          const ParsedEvent event = ParseEvent(source->text().substr(e.begin, e.end - e.begin),
                                               false, nullptr, zones, WalkBudget(&series, &run));
          // Placed while the file's zones live.
          return std::pair{event.usable, std::pair{Sorted(Exdates(event)), event.exdateDays}};
        };
        const auto plain = read("");
        const auto libical = read(";X-READER=libical");
        ASSERT_TRUE(plain.first);
        EXPECT_EQ(plain.second, libical.second);
      }
    }
  }
}

// The same block with ";X-READER=libical" on each line of the properties that are read here
// when written plainly, which hands every one of them to libical.
std::string ForLibical(std::string_view block) {
  // These have to be the properties ParseEvent reads itself when they are plain. One missing here
  // would be read the same way twice, and comparing it would prove nothing.
  static constexpr std::string_view kNames[] = {"DTSTART",       "DTEND",   "DURATION",
                                                "RECURRENCE-ID", "RDATE",   "EXDATE",
                                                "LOCATION",      "SUMMARY", "STATUS"};
  std::string out;
  ContentLineReader reader(block);
  std::string_view line;
  std::size_t start = 0;
  // Depth starts at -1 so that BEGIN:VEVENT brings it to 0, the event's own level. A BEGIN:VALARM
  // makes it 1, so the alarm's DURATION stays untouched, and END:VALARM brings it back to 0.
  int depth = -1;
  while (reader.Next(&line, &start)) {
    std::string_view name;
    std::string_view params;
    std::string_view value;
    std::string text(line);
    if (SplitContentLine(line, &name, &params, &value)) {
      if (EqualsIgnoreCase(name, "BEGIN")) ++depth;
      if (EqualsIgnoreCase(name, "END")) --depth;
      const bool read = std::any_of(std::begin(kNames), std::end(kNames),
                                    [&](std::string_view n) { return EqualsIgnoreCase(name, n); });
      // The name stands at the start of the line, so its length is where the parameters begin:
      // DTSTART;TZID=UTC becomes DTSTART;X-READER=libical;TZID=UTC, with the old parameters kept
      // behind the new one.
      if (depth == 0 && read) text.insert(name.size(), ";X-READER=libical");
    }
    out += text + "\r\n";
  }
  return out;
}

// Lists of times are sorted before they are compared, as only their content counts, and rules are
// compared by their number alone.
void ExpectSameReading(const ParsedEvent& plain, const ParsedEvent& libical) {
  EXPECT_EQ(plain.usable, libical.usable);
  // When neither reading can use the event, that is agreement enough; its other fields are not
  // looked at.
  if (!plain.usable || !libical.usable) return;
  EXPECT_EQ(plain.cancelled, libical.cancelled);
  EXPECT_EQ(plain.subject, libical.subject);
  EXPECT_EQ(plain.location, libical.location);
  EXPECT_EQ(plain.categories, libical.categories);
  EXPECT_EQ(plain.zone.kind, libical.zone.kind);
  EXPECT_EQ(plain.zone.zone, libical.zone.zone);
  EXPECT_EQ(plain.isDate, libical.isDate);
  EXPECT_EQ(plain.startWall, libical.startWall);
  EXPECT_EQ(plain.startKey, libical.startKey);
  EXPECT_EQ(plain.length, libical.length);
  EXPECT_EQ(plain.rules.size(), libical.rules.size());
  EXPECT_EQ(Sorted(plain.rdates), Sorted(libical.rdates));
  EXPECT_EQ(Sorted(Exdates(plain)), Sorted(Exdates(libical)));
  EXPECT_EQ(Sorted(plain.exdateDays), Sorted(libical.exdateDays));
  EXPECT_EQ(plain.hasRecurrenceId, libical.hasRecurrenceId);
  EXPECT_EQ(plain.thisAndFuture, libical.thisAndFuture);
  EXPECT_EQ(plain.recurrenceIdIsDate, libical.recurrenceIdIsDate);
  EXPECT_EQ(plain.recurrenceIdKey, libical.recurrenceIdKey);
  EXPECT_EQ(plain.recurrenceIdDay, libical.recurrenceIdDay);
}

// Reads every event of a calendar as written and with all its properties handed to libical,
// as a series and as a change of a floating one; the readings must agree. The number of
// events read is returned.
std::size_t ExpectCalendarReadAlike(const std::string& text) {
  auto source = CalendarSource::Held(text);
  ScannedCalendar scan = ScanCalendarText(source->text());
  ZoneLibrary library;
  CalendarZones zones(*source, library, std::move(scan.zones), scan.calendarZone,
                      testing::ProcessZone());
  const Zone floating;
  for (const ScannedEvent& e : scan.events) {
    const std::string_view block = source->text().substr(e.begin, e.end - e.begin);
    const std::string handedOver = ForLibical(block);
    SCOPED_TRACE(std::string(block));
    // An event is read once as a series, with no series zone, and once as a change of a series
    // whose zone is a default Zone. With the two writings that makes four calls of ParseEvent for
    // each event.
    for (const bool isChange : {false, true}) {
      std::int64_t series = kSeriesWalkCandidates;
      std::int64_t run = kRunWalkCandidates;
      const Zone* seriesZone = isChange ? &floating : nullptr;
      const ParsedEvent plain =
          ParseEvent(block, isChange, seriesZone, zones, WalkBudget(&series, &run));
      // The first reading may have used up part of the budgets; filled again, they leave the
      // second as much to walk, so a difference cannot come from that.
      series = kSeriesWalkCandidates;
      run = kRunWalkCandidates;
      const ParsedEvent libical =
          ParseEvent(handedOver, isChange, seriesZone, zones, WalkBudget(&series, &run));
      ExpectSameReading(plain, libical);
    }
  }
  // The count lets callers make sure something was compared, as a text in which no event is found
  // would otherwise pass without a check.
  return scan.events.size();
}

// No DTSTART is added, as the cases write their own or leave it out. Properties must end with CR
// LF, and Custom/Own, 5 hours 30 ahead of UTC, is there for the cases that name it.
std::string Calendar(const std::string& properties) {
  return "BEGIN:VCALENDAR\r\nBEGIN:VTIMEZONE\r\nTZID:Custom/Own\r\nBEGIN:STANDARD\r\n"
         "DTSTART:19700101T000000\r\nTZOFFSETFROM:+0530\r\nTZOFFSETTO:+0530\r\nEND:STANDARD\r\n"
         "END:VTIMEZONE\r\nBEGIN:VEVENT\r\n" +
         properties + "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

// Each way of writing the start, end, length, moved occurrence, added dates and place: those
// written plainly are read here, the rest by libical, and both read alike.
TEST(EventParsingTest, ReadsTimesLengthsAndPlacesAsLibicalDoes) {
  using namespace std::string_literals;
  // Some cases need the zones to be right: from 10:00 in Berlin, 09:00 UTC, to 10:00 the next day
  // in Tokyo, 01:00 UTC, is 16 hours, and from 10:00 in Custom/Own, 04:30 UTC, to 10:00 UTC is 5
  // and a half. Others give a property twice, an impossible date, a length with its units out of
  // order, or a NUL, where it matters which line counts and what is dropped.
  const std::string events[] = {
      "DTSTART:20240101T100000\r\nDTEND:20240101T113000\r\n",
      "DTSTART:20240101T100000Z\r\nDTEND:20240101T110000Z\r\n",
      "DTSTART;TZID=Europe/Berlin:20240101T100000\r\nDTEND;TZID=Europe/Berlin:20240101T120000\r\n",
      "DTSTART;TZID=\"Europe/Berlin\":20240101T100000\r\nDTEND;TZID=Asia/Tokyo:20240102T100000\r\n",
      "DTSTART;TZID=Custom/Own:20240101T100000\r\nDTEND:20240101T100000Z\r\n",
      "DTSTART;TZID=Nowhere/Unknown:20240101T100000\r\n",
      "DTSTART;TZID=UTC:20240101T100000\r\n",
      "DTSTART;TZID=Europe/Berlin:20240101T100000Z\r\n",
      "DTSTART;VALUE=DATE:20240101\r\nDTEND;VALUE=DATE:20240103\r\n",
      "DTSTART;VALUE=DATE-TIME:20240101T100000\r\n",
      "DTSTART;VALUE=DATE:20240101T100000\r\n",
      "DTSTART:20240101\r\n",
      "DTSTART;VALUE=DATE;TZID=Europe/Berlin:20240101\r\n",
      "dtstart:20240101t100000\r\n",
      "DTSTART:20240101T100000\r\nDTSTART:20240301T100000\r\n",
      "DTSTART;X-A=1:20240101T100000\r\nDTSTART:20240301T100000\r\n",
      "DTSTART:20240230T100000\r\nDTSTART:20240301T100000\r\n",
      "DTSTART:20240101T250000\r\nRECURRENCE-ID:20240101T100000\r\n",
      "DTSTART:20240101T100000,20240102T100000\r\n",
      "DTSTART:2024010 1T100000\r\n",
      "DTSTART:20240101T10\r\n 0000\r\n",
      "DTSTART:20240101T100000\0\r\nDTEND:20240101T110000\r\n"s,
      "DTSTART:20240101T100000\r\nDTEND:20231231T100000\r\n",
      "DTSTART:20240101T100000\r\nDTEND;VALUE=DATE:20240102\r\n",
      "DTSTART:20240101T100000\r\nDURATION:PT1H30M\r\n",
      "DTSTART:20240101T100000\r\nDURATION:P1W\r\n",
      "DTSTART:20240101T100000\r\nDURATION:P2DT3H4M5S\r\n",
      "DTSTART:20240101T100000\r\nDURATION:PT45S\r\n",
      "DTSTART:20240101T100000\r\nDURATION:P1W2D\r\n",
      "DTSTART:20240101T100000\r\nDURATION:PT1M1H\r\n",
      "DTSTART:20240101T100000\r\nDURATION:P1DT\r\n",
      "DTSTART:20240101T100000\r\nDURATION:-PT1H\r\n",
      "DTSTART:20240101T100000\r\nDURATION:+PT1H\r\n",
      "DTSTART:20240101T100000\r\nDURATION:pt1h\r\n",
      "DTSTART:20240101T100000\r\nDURATION:PT9999999H\r\n",
      "DTSTART:20240101T100000\r\nDURATION:P\r\n",
      "DTSTART:20240101T100000\r\nDURATION;X-A=1:PT1H\r\n",
      "DTSTART:20240101T100000\r\nDURATION:PT1H\r\nDTEND:20240101T120000\r\n",
      "DTSTART:20240101T100000\r\nDTEND:nonsense\r\nDURATION:PT3H\r\n",
      "DTSTART:20240101T100000\r\nDURATION:PT2H\r\nDURATION:PT3H\r\n",
      "RECURRENCE-ID:20240105T100000\r\n",
      "RECURRENCE-ID;VALUE=DATE:20240105\r\n",
      "DTSTART:20240101T100000\r\nRECURRENCE-ID:20240105T100000Z\r\n",
      "DTSTART:20240101T100000\r\nRECURRENCE-ID;TZID=Europe/Berlin:20240105T100000\r\n",
      "DTSTART:20240101T100000\r\nRECURRENCE-ID;RANGE=THISANDFUTURE:20240105T100000\r\n",
      "DTSTART:20240101T100000\r\nRECURRENCE-ID;RANGE=THISANDPRIOR:20240105T100000\r\n",
      "DTSTART:20240101T100000\r\nRECURRENCE-ID;RANGE=thisandfuture:20240105T100000\r\n",
      "DTSTART:20240101T100000\r\nRECURRENCE-ID;TZID=Custom/Own;RANGE=THISANDFUTURE:"
      "20240105T100000\r\n",
      "DTSTART;VALUE=DATE:20240101\r\nRECURRENCE-ID:20240105T000000Z\r\n",
      "DTSTART:20240101T100000\r\nRRULE:FREQ=DAILY\r\nRDATE:20240110T100000,20240111T080000Z\r\n",
      "DTSTART:20240101T100000\r\nRRULE:FREQ=DAILY\r\nRDATE;VALUE=DATE:20240110,20240112\r\n",
      "DTSTART;TZID=Europe/Berlin:20240101T100000\r\nRDATE;TZID=Asia/Tokyo:20240110T100000\r\n"
      "RDATE:20240111T100000\r\n",
      "DTSTART:20240101T100000\r\nRDATE;VALUE=PERIOD:20240110T100000/PT1H\r\n",
      "DTSTART:20240101T100000\r\nRDATE:20240110T100000/20240110T110000\r\n",
      "DTSTART:20240101T100000\r\nRDATE:20240231T100000\r\n",
      "DTSTART:20240101T100000\r\nLOCATION:Room 4\r\n",
      "DTSTART:20240101T100000\r\nLOCATION:Room 4\\, upstairs\r\n",
      "DTSTART:20240101T100000\r\nLOCATION:Room 4, upstairs\r\n",
      "DTSTART:20240101T100000\r\nLOCATION;ALTREP=\"http://x\":Room 4\r\n",
      "DTSTART:20240101T100000\r\nLOCATION:\r\nLOCATION:Second\r\n",
      "DTSTART:20240101T100000\r\nLOCATION:First\r\nLOCATION:Second\r\n",
      "DTSTART:20240101T100000\r\nLOCATION:Caf\xC3\xA9\r\n",
      "DTSTART:20240101T100000\r\nBEGIN:VALARM\r\nDURATION:PT5M\r\nLOCATION:No\r\nEND:VALARM\r\n",
      "DTSTART;TZID=Europe/\r\n Berlin:20240101T1000\r\n 00\r\nDESCRIPTION:a long text\r\n"
      "  folded\r\n DTEND:20240101T120000\r\nX-ALT-DESC;FMTTYPE=text/html:<p>\r\n more</p>\r\n"
      "LOC\r\n ATION:Room\r\n",
      "DTSTART:20240101T100000\r\nRRULE:FREQ=DAILY\r\nDTSTART:2024\0\r\n"
      "EXDATE:20240102T100000\r\n"s,
      "DTSTART:20240101T100000\r\nRRULE:FREQ=DAILY\r\nSUMMARY:a\r\nSUMMARY:b\0c\r\n"
      "EXDATE:20240102T100000\r\n"s,
  };
  // Floating times take their place from the process's zone, so each case runs in UTC, east of it
  // and west of it.
  for (const char* tz : {"UTC", "Asia/Tokyo", "America/Los_Angeles"}) {
    appointment_test::ScopedTimeZone scoped(tz);
    for (const std::string& event : events) {
      SCOPED_TRACE(std::string(tz) + " " + event);
      // Exactly one event must be found, also in the cases without a DTSTART or with a broken one;
      // none would mean that nothing was compared.
      EXPECT_EQ(ExpectCalendarReadAlike(Calendar(event)), 1u);
    }
  }
}

// The same over the events of the real calendars the tests keep.
TEST(EventParsingTest, ReadsTheSampleCalendarsAsLibicalDoes) {
  appointment_test::ScopedTimeZone scoped("Europe/Berlin");
  std::size_t events = 0;
  for (const auto& folder :
       {appointment_test::SamplesFolder(), appointment_test::FixturePath("")}) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (entry.path().extension() != ".ics") continue;
      SCOPED_TRACE(entry.path().string());
      // Read as bytes, so that line ends and folds reach both readings as they are in the file.
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      events += ExpectCalendarReadAlike(text.str());
    }
  }
  // Folders that lost their calendars would leave the loops with nothing to compare and still
  // pass, so more than 500 events must have been read between them.
  EXPECT_GT(events, 500u);
}

}  // namespace
}  // namespace wendalore
