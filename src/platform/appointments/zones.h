// Time zones of a calendar: the VTIMEZONE definitions it carries, the system's zones (by IANA
// name, prefixed name or Outlook's Windows name), and times of a zone as local time.
#pragma once

#include <libical/ical.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/appointments/ics_scan.h"
#include "platform/appointments/libical_handles.h"
#include "platform/appointments/wall_time.h"
#include "platform/local_time.h"

namespace wendalore {

// What a time value stands for once its zone is known.
enum class TimeKind { kDate, kFloating, kUtc, kZoned };

struct Zone {
  TimeKind kind = TimeKind::kFloating;
  icaltimezone* zone = nullptr;  // for kZoned
};

class CalendarSource;

// The VTIMEZONE definitions of all the calendar files of a run, each vetted and given to
// libical once however many files carry it: a zone's expansion is paid once a run.
class ZoneLibrary {
 public:
  ZoneLibrary() = default;
  ZoneLibrary(const ZoneLibrary&) = delete;
  ZoneLibrary& operator=(const ZoneLibrary&) = delete;

  // The zone a VTIMEZONE block defines; null when libical cannot expand it safely (see
  // ZoneTextForLibical) or does not read it.
  icaltimezone* Defined(std::string_view block);
  // Whether the block is left out as unsafe.
  bool LeftOut(std::string_view block);

 private:
  struct Entry {
    std::string vetted;  // empty: left out
    bool built = false;
    icaltimezone* zone = nullptr;
  };
  Entry& Vet(std::string_view block);

  std::unordered_map<std::string, Entry> byBlock_;           // by the block as written
  std::unordered_map<std::string, icaltimezone*> byVetted_;  // the text given to libical
  std::vector<ZonePtr> owned_;
};

// The zones one calendar file names, each resolved at its first use and kept.
class CalendarZones {
 public:
  // `source`, the file the zones were scanned from, and `library` must outlive this;
  // `calendarZone`: the calendar's X-WR-TIMEZONE, if any.
  CalendarZones(CalendarSource& source, ZoneLibrary& library, std::vector<ScannedZone> zones,
                std::string calendarZone)
      : source_(&source),
        library_(&library),
        zones_(std::move(zones)),
        calendarZone_(std::move(calendarZone)) {}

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
  bool ownKnown_ = false;
  Zone own_;
  std::unordered_map<std::string, Zone> byTzid_;
};

// The text libical is given for a VTIMEZONE block: its TZID and its STANDARD and DAYLIGHT
// observances with what libical's expansion of them reads, each a content line of its own.
// Empty when an observance's rule is finer than monthly or can never match: libical expands
// such a zone for ever, or for seconds, and the TZID then names no VTIMEZONE at all.
std::string ZoneTextForLibical(std::string_view block);

// Whether a time's fields make a date of the calendar (not 30 February) and a time of the day.
bool IsCalendarTime(const icaltimetype& t);

// A time of `zone` (or UTC when it says so itself) as local time; false when it is no
// calendar time.
bool TimeToKey(const icaltimetype& t, const Zone& zone, LocalKey* key);

// A wall-clock time of `zone` as local time; dates and floating times stand as they are.
bool WallToKey(WallSeconds wall, const Zone& zone, LocalKey* key);

}  // namespace wendalore
