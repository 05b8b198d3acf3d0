#include "platform/appointments/zones.h"

#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cstdint>

namespace wendalore {
namespace {

// A zone name safe to look up among the system's zone files.
bool IsPlainZoneName(std::string_view name) {
  if (name.empty() || name.size() > 64 || name.front() == '/' ||
      name.find("..") != std::string_view::npos) {
    return false;
  }
  for (const char c : name) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '/' || c == '_' || c == '-' || c == '+';
    if (!ok) return false;
  }
  return true;
}

icaltimezone* SystemZone(std::string_view name) {
  if (!IsPlainZoneName(name)) return nullptr;
  const std::string copy(name);
  icaltimezone* zone = icaltimezone_get_builtin_timezone(copy.c_str());
  icalerror_clear_errno();
  return zone;
}

// A Windows zone name ("W. Europe Standard Time") as Outlook and Exchange write it, through
// ICU's mapping to the IANA zones.
icaltimezone* WindowsZone(std::string_view name) {
  if (name.empty() || name.size() > 128) return nullptr;
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString id;
  icu::TimeZone::getIDForWindowsID(icu::UnicodeString::fromUTF8(icu::StringPiece(
                                       name.data(), static_cast<int32_t>(name.size()))),
                                   nullptr, id, status);
  if (U_FAILURE(status) || id.isEmpty()) return nullptr;
  std::string iana;
  id.toUTF8String(iana);
  if (icaltimezone* zone = SystemZone(iana)) return zone;
  // The system may know the zone by another of its names.
  const int32_t count = icu::TimeZone::countEquivalentIDs(id);
  for (int32_t i = 0; i < count; ++i) {
    std::string other;
    icu::TimeZone::getEquivalentID(id, i).toUTF8String(other);
    if (icaltimezone* zone = SystemZone(other)) return zone;
  }
  return nullptr;
}

// A system zone by its IANA name, a prefixed name such as
// "/mozilla.org/20050126_1/Europe/Berlin", or a Windows name.
icaltimezone* NamedSystemZone(const std::string& name) {
  icaltimezone* system = SystemZone(name);
  if (system == nullptr && !name.empty() && name.front() == '/') {
    for (std::size_t slash = name.find('/', 1); system == nullptr && slash != std::string::npos;
         slash = name.find('/', slash + 1)) {
      system = SystemZone(std::string_view(name).substr(slash + 1));
    }
  }
  return system != nullptr ? system : WindowsZone(name);
}

}  // namespace

Zone CalendarZones::Find(const char* tzid) {
  if (tzid == nullptr || *tzid == '\0') return Zone{};
  const std::string name(tzid);
  const auto cached = byTzid_.find(name);
  if (cached != byTzid_.end()) return cached->second;
  const Zone zone = Resolve(name);
  byTzid_.emplace(name, zone);
  return zone;
}

Zone CalendarZones::Resolve(const std::string& name) {
  Zone zone;
  for (const ScannedZone& z : zones_) {
    if (z.tzid != name) continue;
    ComponentPtr component = ParseComponent(text_.substr(z.begin, z.end - z.begin));
    if (!component || icalcomponent_isa(component.get()) != ICAL_VTIMEZONE_COMPONENT) break;
    ZonePtr owned(icaltimezone_new());
    if (owned && icaltimezone_set_component(owned.get(), component.get())) {
      component.release();  // now the zone's
      zone.kind = TimeKind::kZoned;
      zone.zone = owned.get();
      owned_.push_back(std::move(owned));
    }
    break;
  }
  if (zone.zone == nullptr) {
    if (icaltimezone* system = NamedSystemZone(name)) {
      zone.kind = TimeKind::kZoned;
      zone.zone = system;
    }
  }
  if (zone.zone != nullptr && zone.zone == icaltimezone_get_utc_timezone()) {
    zone.kind = TimeKind::kUtc;
  }
  return zone;
}

Zone CalendarZones::Own() {
  if (ownKnown_) return own_;
  ownKnown_ = true;
  own_ = Zone{TimeKind::kUtc, icaltimezone_get_utc_timezone()};
  // An X-WR-TIMEZONE that names no zone known here gives way to the first VTIMEZONE.
  for (const std::string* name : {&calendarZone_, zones_.empty() ? nullptr : &zones_[0].tzid}) {
    if (name == nullptr || name->empty()) continue;
    const Zone zone = Find(name->c_str());
    if (zone.kind == TimeKind::kZoned || zone.kind == TimeKind::kUtc) {
      own_ = zone;
      break;
    }
  }
  return own_;
}

std::int64_t CalendarZones::OwnDayOfUtc(const icaltimetype& utc) {
  const WallSeconds wall =
      MakeLocalKey(utc.year, utc.month, utc.day, utc.hour, utc.minute, utc.second);
  const Zone own = Own();
  if (own.kind != TimeKind::kZoned) return DayOf(wall);
  icaltimetype t = utc;
  t.zone = icaltimezone_get_utc_timezone();
  int isDaylight = 0;
  const int offset = icaltimezone_get_utc_offset_of_utc_time(own.zone, &t, &isDaylight);
  icalerror_clear_errno();
  return DayOf(wall + offset);
}

bool IsCalendarTime(const icaltimetype& t) {
  return t.month >= 1 && t.month <= 12 && t.day >= 1 &&
         t.day <= DaysInMonthOfYear(t.year, t.month) &&
         (t.is_date || (t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59 &&
                        t.second >= 0 && t.second <= 60));
}

bool TimeToKey(const icaltimetype& t, const Zone& zone, LocalKey* key) {
  if (!IsCalendarTime(t)) return false;
  const WallSeconds wall = t.is_date
                               ? MakeLocalKey(t.year, t.month, t.day, 0, 0, 0)
                               : MakeLocalKey(t.year, t.month, t.day, t.hour, t.minute, t.second);
  if (t.is_date) {
    *key = wall;
    return true;
  }
  if (icaltime_is_utc(t) || zone.kind == TimeKind::kUtc) return LocalKeyFromUtc(wall, key);
  if (zone.kind == TimeKind::kZoned && zone.zone != nullptr) {
    icaltimetype local = t;
    local.zone = nullptr;
    int isDaylight = 0;
    const int offset = icaltimezone_get_utc_offset(zone.zone, &local, &isDaylight);
    icalerror_clear_errno();
    return LocalKeyFromUtc(wall - offset, key);
  }
  *key = wall;
  return true;
}

bool WallToKey(WallSeconds wall, const Zone& zone, LocalKey* key) {
  if (zone.kind == TimeKind::kDate || zone.kind == TimeKind::kFloating) {
    *key = wall;
    return true;
  }
  if (zone.kind == TimeKind::kUtc) return LocalKeyFromUtc(wall, key);
  const CivilTime c = CivilFromLocalKey(wall);
  icaltimetype t = icaltime_null_time();
  t.year = static_cast<int>(c.year);
  t.month = c.month;
  t.day = c.day;
  t.hour = c.hour;
  t.minute = c.minute;
  t.second = c.second;
  return TimeToKey(t, zone, key);
}

}  // namespace wendalore
