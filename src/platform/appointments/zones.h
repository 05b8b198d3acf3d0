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

// The zones one calendar file names, each resolved at its first use and kept.
class CalendarZones {
 public:
  // `source`, the file the zones were scanned from, and `local`, the zone the user's local times
  // are in, must outlive this; `calendarZone`: the calendar's X-WR-TIMEZONE, if any.
  CalendarZones(CalendarSource& source, std::vector<ScannedZone> zones, std::string calendarZone,
                const LocalZone& local)
      : source_(&source),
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
  std::vector<ScannedZone> zones_;
  std::string calendarZone_;
  const LocalZone* local_;
  bool ownKnown_ = false;
  Zone own_;
  std::vector<ZonePtr> owned_;
  std::unordered_map<std::string, Zone> byTzid_;
};

// The text libical is given for a VTIMEZONE block: its TZID and its STANDARD and DAYLIGHT
// observances with what libical's expansion of them reads, each a content line of its own.
// Empty when an observance's rule is finer than monthly or can never match: libical expands
// such a zone for ever, or for seconds, and the TZID then names no VTIMEZONE at all.
std::string ZoneTextForLibical(std::string_view block);

// Whether a time's fields make a date of the calendar (not 30 February) and a time of the day.
bool IsCalendarTime(const icaltimetype& t);

// A time of `zone` (or UTC when it says so itself) as a local time of `local`; false when it is
// no calendar time.
bool TimeToKey(const icaltimetype& t, const Zone& zone, const LocalZone& local, LocalKey* key);

// A wall-clock time of `zone` as a local time of `local`; dates and floating times stand as they
// are.
bool WallToKey(WallSeconds wall, const Zone& zone, const LocalZone& local, LocalKey* key);

}  // namespace wendalore
