// A light first pass over iCalendar text: finds the events and time zones of a calendar and
// the few facts needed to index events by start, without building libical components. Each
// event's block is parsed with libical only when a search needs it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace wendalore {

// A time as written, read as wall-clock seconds since 1970 whatever its zone: the zone moves
// the true start by at most a day or so, which searches allow for.
using WallSeconds = std::int64_t;
constexpr WallSeconds kWallMin = std::numeric_limits<WallSeconds>::min() / 4;
constexpr WallSeconds kWallMax = std::numeric_limits<WallSeconds>::max() / 4;

struct ScannedEvent {
  std::size_t begin = 0;  // the BEGIN:VEVENT line
  std::size_t end = 0;    // past the END:VEVENT line
  // Earliest and latest wall-clock start any occurrence can have; kWallMin/kWallMax when the
  // text does not bound it.
  WallSeconds first = kWallMin;
  WallSeconds last = kWallMax;
  bool recurring = false;  // RRULE or RDATE
  bool hasRecurrenceId = false;
  bool thisAndFuture = false;  // RECURRENCE-ID;RANGE=THISANDFUTURE
  WallSeconds recurrenceId = kWallMin;
  std::string_view uid;  // in the scanned text, or in ScannedCalendar::foldedTexts
  std::int64_t sequence = 0;
  // For a series that recurs only on one date of the year: month * 100 + day; else 0.
  int yearlyDate = 0;
};

struct ScannedZone {
  std::string tzid;
  std::size_t begin = 0;
  std::size_t end = 0;
};

struct ScannedCalendar {
  bool isCalendar = false;  // the text starts with BEGIN:VCALENDAR
  std::vector<ScannedEvent> events;
  std::vector<ScannedZone> zones;
  std::int64_t largestOffsetSeconds = 0;  // the largest TZOFFSETFROM/TZOFFSETTO magnitude
  std::deque<std::string> foldedTexts;    // values that were folded over several lines
};

// Never fails: text that is not iCalendar gives isCalendar false and no events; components
// nested deeper than a small bound end the scan.
ScannedCalendar ScanCalendarText(std::string_view text);

// Reads a DATE or DATE-TIME value ("yyyymmdd" or "yyyymmddThhmmss" with an optional "Z").
bool ParseWallTime(std::string_view value, WallSeconds* wall, bool* isDate);

// Iterates over the unfolded content lines of iCalendar text.
class ContentLineReader {
 public:
  explicit ContentLineReader(std::string_view text) : text_(text) {}
  // The next logical line without its line break; `start` is its offset in the text.
  bool Next(std::string_view* line, std::size_t* start);
  std::size_t position() const { return pos_; }
  // Whether the last line was joined from several (and so lives in the reader).
  bool lastWasFolded() const { return lastWasFolded_; }
  void Skip(std::size_t bytes) { pos_ += bytes; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  std::string unfolded_;
  bool lastWasFolded_ = false;
};

// Splits "NAME;PARAMS:VALUE"; `params` keeps its leading ';'. Quoted parameter values may hold
// ':' and ';'. False when there is no value separator.
bool SplitContentLine(std::string_view line, std::string_view* name, std::string_view* params,
                      std::string_view* value);

// The value of parameter `key` (case-insensitive) in `params`, unquoted; empty when absent.
std::string_view FindParameter(std::string_view params, std::string_view key);

inline bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char x = a[i];
    const char y = b[i];
    if (x != y && ((x | 0x20) != (y | 0x20) || (x | 0x20) < 'a' || (x | 0x20) > 'z')) {
      return false;
    }
  }
  return true;
}

}  // namespace wendalore
