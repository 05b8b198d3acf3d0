// Time zones of a calendar: the VTIMEZONE definitions it carries, the system's zones (by IANA
// name, prefixed name or Outlook's Windows name), and times of a zone as local time.
#pragma once

#include <libical/ical.h>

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

// The zones one calendar file names, each resolved at its first use and kept.
class CalendarZones {
 public:
  CalendarZones(std::string_view text, std::vector<ScannedZone> zones)
      : text_(text), zones_(std::move(zones)) {}

  // The zone a TZID names: the file's own VTIMEZONE of that name, else a system zone; floating
  // when neither is known.
  Zone Find(const char* tzid);

 private:
  Zone Resolve(const std::string& name);

  std::string_view text_;
  std::vector<ScannedZone> zones_;
  std::vector<ZonePtr> owned_;
  std::unordered_map<std::string, Zone> byTzid_;
};

// A time of `zone` (or UTC when it says so itself) as local time. False for a date that is not
// in the calendar (30 February) or a time beyond the day.
bool TimeToKey(const icaltimetype& t, const Zone& zone, LocalKey* key);

// A wall-clock time of `zone` as local time; dates and floating times stand as they are.
bool WallToKey(WallSeconds wall, const Zone& zone, LocalKey* key);

}  // namespace wendalore
