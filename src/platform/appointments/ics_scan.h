// A light first pass over iCalendar text: finds the events and time zones of a calendar and
// the few facts needed to index events by start, without building libical components. Each
// event's block is parsed with libical only when a search needs it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/appointments/wall_time.h"

namespace wendalore {

// One event of a calendar as the index keeps it: a million of them take 48 MB.
struct ScannedEvent {
  std::uint32_t begin = 0;  // the BEGIN:VEVENT line
  std::uint32_t end = 0;    // past the END:VEVENT line
  // Earliest and latest wall-clock start any occurrence can have; kWallMin/kWallMax when the
  // text does not bound it.
  WallSeconds first = kWallMin;
  WallSeconds last = kWallMax;
  WallSeconds recurrenceId = kWallMin;
  std::uint32_t uidAt = 0;       // the UID in ScannedCalendar::uids (see ScannedCalendar::Uid)
  std::uint16_t uidSize = 0;     // kLongUid: the size stands before the UID
  std::uint16_t yearlyDate = 0;  // for a series on one date of the year: month * 100 + day
  std::int32_t sequence = 0;
  bool recurring = false;  // RRULE or RDATE
  bool hasRecurrenceId = false;
  bool thisAndFuture = false;  // RECURRENCE-ID;RANGE=THISANDFUTURE

  bool operator==(const ScannedEvent&) const = default;
};

struct ScannedZone {
  std::string tzid;
  std::size_t begin = 0;  // offsets in the file, as for events
  std::size_t end = 0;

  bool operator==(const ScannedZone&) const = default;
};

// An event the scan found broken, for the explain mode.
struct ScanProblem {
  enum class Kind {
    kNoEnd,            // BEGIN:VEVENT without its END:VEVENT
    kNoStart,          // neither DTSTART nor RECURRENCE-ID: left out
    kUnreadableStart,  // a DTSTART value that is no date or date-time
  };
  Kind kind = Kind::kNoEnd;
  std::size_t offset = 0;     // of the event's BEGIN:VEVENT line
  std::size_t swallowed = 0;  // kNoEnd: the events after it read as part of it
  bool closed = true;         // kNoEnd: false when nothing ended it before the file did
  std::string value;          // kUnreadableStart: the value as written, cut to 40 bytes

  bool operator==(const ScanProblem&) const = default;
};

struct ScannedCalendar {
  // The text starts with BEGIN:VCALENDAR, or with a bare event or zone, read as if a
  // VCALENDAR held it and what follows.
  bool isCalendar = false;
  std::vector<ScannedEvent> events;
  std::vector<ScannedZone> zones;
  std::string calendarZone;               // the calendar's X-WR-TIMEZONE
  std::string calendarName;               // its X-WR-CALNAME, as written
  std::int64_t largestOffsetSeconds = 0;  // the largest TZOFFSETFROM/TZOFFSETTO magnitude
  // At least as long as any occurrence lasts (DTEND less DTSTART as written, or DURATION),
  // and at least a day, which covers zone offsets between the two.
  std::int64_t longestSeconds = kSecondsPerDay;
  std::string uids;                   // the events' UIDs, one after the other
  std::vector<ScanProblem> problems;  // the first kMaxScanProblems, in file order

  static constexpr std::uint16_t kLongUid = 0xFFFF;
  std::string_view Uid(const ScannedEvent& event) const;

  bool operator==(const ScannedCalendar&) const = default;
};

constexpr std::size_t kMaxScanProblems = 20;

class CalendarSource;

// How a large calendar is scanned: in up to `threads` parts at once, cut near equal shares of
// at least `partBytes`. Each part after the first begins at an event's BEGIN line; the result is that of
// one scan from start to end, which takes over from the first part that did not end between
// events.
struct ScanParts {
  std::size_t threads = 1;
  std::size_t partBytes = std::size_t{512} << 10;
};
// The run's: a thread for each processor, up to eight.
ScanParts DefaultScanParts();

// Never fails: text that is not iCalendar gives isCalendar false and no events; components
// nested deeper than a small bound end the scan, and so does an offset beyond 4 GiB.
ScannedCalendar ScanCalendarText(std::string_view text,
                                 const ScanParts& parts = DefaultScanParts());
// The same over a calendar file, read a chunk at a time unless it is kept whole; only the
// index and the UIDs stay.
ScannedCalendar ScanCalendarSource(CalendarSource& source,
                                   const ScanParts& parts = DefaultScanParts());

// Reads a DATE or DATE-TIME value ("yyyymmdd" or "yyyymmddThhmmss" with an optional "Z").
bool ParseWallTime(std::string_view value, WallSeconds* wall, bool* isDate);

// Reads a DURATION value ("P1D", "PT1H30M", "-P2W" ...) as seconds; false for any other text.
bool ParseDurationSeconds(std::string_view value, std::int64_t* seconds);

}  // namespace wendalore
