// The calendar the benchmarks search and scan: events as calendar programs export them.
#pragma once

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>

namespace bench {

// Builds an iCalendar text in memory, sized by the caller's event count: a header with one time
// zone, then event blocks, then the closing line. Random draws from one generator with a constant
// seed choose dates, rules and categories, which the tables and the time formatter turn into text.
// The draws form one sequence, so adding, dropping or moving one changes the events after it.
inline const char* const kCategories[] = {"Work", "Home", "Birthday", "Sport", "Travel"};
// Monday comes first: the rules below take indexes 0 to 4 as working days and 5 to 6 as the
// weekend.
inline const char* const kDays[] = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};

// Prints the numbers as given, without carrying: hour 24 would stay 24. The result names no zone,
// so callers append Z for UTC or put a TZID before it.
inline std::string Stamp(int y, int mo, int d, int h, int mi) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d00", y, mo, d, h, mi);
  return text;
}

// A calendar as calendar programs export it: zones, timed, all-day and recurring events with
// descriptions, alarms, exceptions and changed occurrences, over the years 2006 to 2026.
inline std::string GenerateCalendar(int events) {
  std::mt19937 random(20080229);
  // Gives 0 to n - 1; n must be above zero.
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  std::string out =
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Wendalore//Benchmark//EN\r\n"
      "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\nBEGIN:DAYLIGHT\r\nTZOFFSETFROM:+0100\r\n"
      "TZOFFSETTO:+0200\r\nTZNAME:CEST\r\nDTSTART:19700329T020000\r\n"
      "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\nEND:DAYLIGHT\r\nBEGIN:STANDARD\r\n"
      "TZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nTZNAME:CET\r\nDTSTART:19701025T030000\r\n"
      "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";
  for (int i = 0; i < events; ++i) {
    const int year = 2006 + pick(20);
    const int month = 1 + pick(12);
    // Stopping at 28 keeps the date valid in February and in the later years that UNTIL reaches.
    const int day = 1 + pick(28);
    // Starts run from 7 to 19, so the ends one hour later and the moves by two hours stay on the
    // same day, at 21 at the latest.
    const int hour = 7 + pick(13);
    const int minute = 15 * pick(4);
    const bool recurring = i % 2 == 1;
    const bool allDay = !recurring && pick(6) == 0;
    const std::string uid = "event-" + std::to_string(i) + "-b6c8f2@example.com";
    std::string e = "BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTAMP:20250101T120000Z\r\n";
    e += "CREATED:20200101T120000Z\r\nLAST-MODIFIED:20240301T080000Z\r\nSEQUENCE:1\r\n";
    if (allDay) {
      char date[16];
      std::snprintf(date, sizeof date, "%04d%02d%02d", year, month, day);
      e += std::string("DTSTART;VALUE=DATE:") + date + "\r\nDTEND;VALUE=DATE:" + date + "\r\n";
    } else if (pick(3) == 0) {
      e += "DTSTART:" + Stamp(year, month, day, hour, minute) + "Z\r\n";
      e += "DTEND:" + Stamp(year, month, day, hour + 1, minute) + "Z\r\n";
    } else {
      e += "DTSTART;TZID=Europe/Berlin:" + Stamp(year, month, day, hour, minute) + "\r\n";
      e += "DTEND;TZID=Europe/Berlin:" + Stamp(year, month, day, hour + 1, minute) + "\r\n";
    }
    if (recurring) {
      // Of 20 values, 8 give weekly series with a count, 5 weekly with an end date, 3 monthly, 2
      // daily and 2 yearly.
      const int kind = pick(20);
      if (kind < 8) {
        e += "RRULE:FREQ=WEEKLY;COUNT=" + std::to_string(4 + pick(60)) +
             ";BYDAY=" + kDays[pick(5)] + "\r\n";
      } else if (kind < 13) {
        e += "RRULE:FREQ=WEEKLY;INTERVAL=" + std::to_string(1 + pick(2)) +
             ";UNTIL=" + Stamp(year + 1 + pick(2), month, day, 23, 59) +
             "Z;BYDAY=" + kDays[pick(5)] + "," + kDays[5 + pick(2)] + "\r\n";
      } else if (kind < 16) {
        e += "RRULE:FREQ=MONTHLY;BYDAY=" + std::to_string(1 + pick(4)) + kDays[pick(7)] +
             ";UNTIL=" + Stamp(year + 2, month, day, 0, 0) + "Z\r\n";
      } else if (kind < 18) {
        e += "RRULE:FREQ=DAILY;COUNT=" + std::to_string(2 + pick(14)) + "\r\n";
      } else {
        // With neither COUNT nor UNTIL the series has no end, so it still recurs in any later year
        // searched.
        e += "RRULE:FREQ=YEARLY\r\n";
      }
      if (pick(4) == 0) {
        e +=
            "EXDATE;TZID=Europe/Berlin:" + Stamp(year, month, std::min(28, day + 7), hour, minute) +
            "\r\n";
      }
    }
    e += std::string("SUMMARY:") + (recurring ? "Series " : "Meeting ") + std::to_string(i) +
         " with the team\r\n";
    // The doubled backslashes put iCalendar's own escapes for a comma and a line break into the
    // text, so the description stays on one content line.
    e += "DESCRIPTION:Agenda: review of the open items\\, planning of the next steps and a "
         "short round of news from every group.\\nBring the figures of the last quarter.\r\n";
    e += "LOCATION:Room " + std::to_string(1 + pick(40)) + "\r\nSTATUS:CONFIRMED\r\n";
    e += std::string("CATEGORIES:") + kCategories[pick(5)] + "\r\nTRANSP:OPAQUE\r\n";
    if (pick(3) == 0) {
      e += "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Reminder\r\nTRIGGER:-PT15M\r\n"
           "END:VALARM\r\n";
    }
    e += "END:VEVENT\r\n";
    out += e;
    if (recurring && pick(10) == 0) {
      // A changed occurrence: the second one moved by two hours.
      out += "BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTAMP:20250101T120000Z\r\nSEQUENCE:2\r\n";
      out += "RECURRENCE-ID;TZID=Europe/Berlin:" + Stamp(year, month, day, hour, minute) + "\r\n";
      out += "DTSTART;TZID=Europe/Berlin:" + Stamp(year, month, day, hour + 2, minute) + "\r\n";
      out += "SUMMARY:Series " + std::to_string(i) + " moved\r\nEND:VEVENT\r\n";
      // Skips an even number: after a change to series 5 the loop goes on at 7, again a series.
      ++i;  // counts as one of the events
    }
  }
  out += "END:VCALENDAR\r\n";
  return out;
}

}  // namespace bench
