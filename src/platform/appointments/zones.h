// Time zones of a calendar: the VTIMEZONE definitions it carries, the system's zones (by IANA
// name, prefixed name or Outlook's Windows name), and times of a zone as local time.
#pragma once

#include <libical/ical.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/appointments/ics_scan.h"
#include "platform/appointments/libical_handles.h"
#include "platform/appointments/wall_time.h"
#include "platform/local_time.h"

namespace wendalore {

// What a time value stands for once its zone is known.
enum class TimeKind { kDate, kFloating, kUtc, kZoned };

// The offsets of a zone whose observances change by plain yearly rules (the nth or last
// weekday of a month, a weekday on or after a day, a day of a month), worked out by arithmetic
// for the year asked: the offsets libical's expansion gives, without its walk of every rule
// from the first observance on. Years near the zone's first or last rule change, and beyond
// the last year libical expands, are left to libical.
class ZoneRules {
 public:
  // Null when an observance is not of that kind or the text is not read.
  static std::unique_ptr<ZoneRules> Read(std::string_view vetted);

  // The UTC offset of a wall-clock time of the zone, as icaltimezone_get_utc_offset gives it,
  // and of a UTC time, as icaltimezone_get_utc_offset_of_utc_time does; false when the year is
  // left to libical.
  bool OffsetOfLocal(const icaltimetype& local, int* offset) const;
  bool OffsetOfUtc(const icaltimetype& utc, int* offset) const;
  // OffsetOfLocal of a wall-clock time of `year` as seconds, with no leap second nor a
  // daylight flag.
  bool OffsetOfWall(WallSeconds wall, std::int64_t year, int* offset) const;

  struct Rule {
    int month = 0;
    int weekday = 0;   // 1 Sunday .. 7 Saturday; 0 for a day of the month
    int ordinal = 0;   // 1..4, -1 the last; 0 on or after `day`
    int day = 0;       // with weekday 0: the day; with ordinal 0: the first day it may fall on
    int seconds = 0;   // the time of day of the change, in the offset before it
    int from = 0;
    int to = 0;
    bool daylight = false;
    std::int64_t firstYear = 0;  // the years it alone changes the zone in
    std::int64_t lastYear = 0;
  };

 private:
  struct Change {
    WallSeconds utc;
    const Rule* rule;
  };
  // The changes of years [year - 2, year + 1] by UTC, null when the year is left to libical
  // or the changes are not plainly ordered; valid until the next call.
  const Change* ChangesAround(std::int64_t year, std::size_t* count) const;
  bool ChangesOf(std::int64_t year, Change* out, std::size_t* count) const;

  std::vector<Rule> rules_;
  // Years left to libical: those of single changes (each observance's DTSTART, its RDATEs), of
  // a rule's first and last change, and of rules of other shapes.
  std::vector<std::pair<std::int64_t, std::int64_t>> leftToLibical_;
  // The changes around each year asked so far, from kFirstCachedYear on: a run asks for the
  // same few years over and over.
  struct Year {
    bool known = false;
    bool plain = false;
    std::size_t count = 0;
    Change changes[16] = {};
  };
  mutable std::vector<Year> years_;
};

struct Zone {
  TimeKind kind = TimeKind::kFloating;
  icaltimezone* zone = nullptr;     // for kZoned
  const ZoneRules* rules = nullptr;  // for kZoned, when its offsets are worked out here
};

class CalendarSource;

// The VTIMEZONE definitions of all the calendar files of a run, each vetted and given to
// libical once however many files carry it: a zone's expansion is paid once a run.
class ZoneLibrary {
 public:
  ZoneLibrary() = default;
  ZoneLibrary(const ZoneLibrary&) = delete;
  ZoneLibrary& operator=(const ZoneLibrary&) = delete;

  // The zone a VTIMEZONE block defines; kind floating when libical cannot expand it safely (see
  // ZoneTextForLibical) or does not read it.
  Zone Defined(std::string_view block);
  // Whether the block is left out as unsafe.
  bool LeftOut(std::string_view block);
  // The offsets worked out here for one of libical's own zones, from the VTIMEZONE it expands;
  // null when its observances are not plain.
  const ZoneRules* SystemRules(icaltimezone* system);

 private:
  struct Entry {
    std::string vetted;  // empty: left out
    bool built = false;
    icaltimezone* zone = nullptr;
    const ZoneRules* rules = nullptr;
  };
  struct Built {
    icaltimezone* zone;
    const ZoneRules* rules;
  };
  Entry& Vet(std::string_view block);

  std::unordered_map<std::string, Entry> byBlock_;           // by the block as written
  std::unordered_map<std::string, Built> byVetted_;  // by the text given to libical
  std::vector<ZonePtr> owned_;
  std::vector<std::unique_ptr<ZoneRules>> ownedRules_;
  std::unordered_map<icaltimezone*, const ZoneRules*> systemRules_;
};

// The zones one calendar file names, each resolved at its first use and kept.
class CalendarZones {
 public:
  // `source`, the file the zones were scanned from, `library` and `local`, the zone the user's
  // local times are in, must outlive this; `calendarZone`: the calendar's X-WR-TIMEZONE, if any.
  CalendarZones(CalendarSource& source, ZoneLibrary& library, std::vector<ScannedZone> zones,
                std::string calendarZone, const LocalZone& local)
      : source_(&source),
        library_(&library),
        zones_(std::move(zones)),
        calendarZone_(std::move(calendarZone)),
        local_(&local) {}

  // The zone the user's local times are in.
  const LocalZone& Local() const { return *local_; }

  // The zone a TZID names: the file's own VTIMEZONE of that name, else a system zone; floating
  // when neither is known.
  Zone Find(const char* tzid);

  // The calendar's own zone: its X-WR-TIMEZONE, else the zone of its first VTIMEZONE, else UTC.
  Zone Own();

  // The TZIDs of the VTIMEZONE definitions left out as unsafe (see ZoneTextForLibical), in the
  // file's order.
  std::vector<std::string> LeftOut();

  // The day (since 1970) a UTC time falls on in the calendar's own zone.
  std::int64_t OwnDayOfUtc(const icaltimetype& utc);

 private:
  Zone Resolve(const std::string& name);

  CalendarSource* source_;
  ZoneLibrary* library_;
  std::vector<ScannedZone> zones_;
  std::string calendarZone_;
  const LocalZone* local_;
  bool ownKnown_ = false;
  Zone own_;
  std::unordered_map<std::string, Zone> byTzid_;
};

// The text libical is given for a VTIMEZONE block: its TZID and its STANDARD and DAYLIGHT
// observances with what libical's expansion of them reads, each a content line of its own.
// Empty when an observance's rule is finer than monthly or can never match: libical expands
// such a zone for ever, or for seconds, and the TZID then names no VTIMEZONE at all.
std::string ZoneTextForLibical(std::string_view block);

// The UTC offset of a UTC time in a zone of kind kZoned.
int UtcOffsetOfUtc(const icaltimetype& utc, const Zone& zone);

// Whether a time's fields make a date of the calendar (not 30 February) and a time of the day.
bool IsCalendarTime(const icaltimetype& t);

// A time of `zone` (or UTC when it says so itself) as a local time of `local`; false when it is
// no calendar time.
bool TimeToKey(const icaltimetype& t, const Zone& zone, const LocalZone& local, LocalKey* key);

// A wall-clock time of `zone` as a local time of `local`; dates and floating times stand as they
// are.
bool WallToKey(WallSeconds wall, const Zone& zone, const LocalZone& local, LocalKey* key);

}  // namespace wendalore
