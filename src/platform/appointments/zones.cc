#include "platform/appointments/zones.h"

#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/appointments/calendar_source.h"
#include "platform/appointments/content_line.h"
#include "platform/appointments/recurrence_rule.h"
#include "platform/appointments/rule_matching.h"
#include "platform/icu_data.h"

namespace wendalore {
namespace {

// One STANDARD or DAYLIGHT observance of a VTIMEZONE, as read.
class Observance {
 public:
  explicit Observance(std::string_view kind) : kind_(kind) {}

  void Add(std::string_view name, std::string_view value, std::string_view line) {
    static constexpr std::string_view kRead[] = {"DTSTART", "TZOFFSETFROM", "TZOFFSETTO", "RDATE",
                                                 "RRULE"};
    bool read = false;
    for (const std::string_view n : kRead) read = read || EqualsIgnoreCase(name, n);
    if (!read) return;
    if (EqualsIgnoreCase(name, "DTSTART") && !haveStart_) {
      haveStart_ = true;
      bool isDate = false;
      startKnown_ = ParseWallTime(value, &start_, &isDate);
    } else if (EqualsIgnoreCase(name, "RRULE")) {
      RecurrenceRule rule;
      // libical reads no rule that this reader refuses.
      if (!ReadRecurrenceRule(value, &rule)) return;
      rules_.push_back(rule);
    }
    lines_.append(line).append("\r\n");
  }

  // Appends the observance to `text`; false when libical cannot expand it safely.
  bool AppendTo(std::string* text) const {
    for (const RecurrenceRule& rule : rules_) {
      if (rule.freq != Frequency::kMonthly && rule.freq != Frequency::kYearly) return false;
      if (!startKnown_ || RuleNeverMatches(rule, start_)) return false;
    }
    text->append("BEGIN:").append(kind_).append("\r\n").append(lines_);
    text->append("END:").append(kind_).append("\r\n");
    return true;
  }

 private:
  std::string_view kind_;
  std::string lines_;
  bool haveStart_ = false;
  bool startKnown_ = false;
  WallSeconds start_ = 0;
  std::vector<RecurrenceRule> rules_;
};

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
  EnsureIcuData();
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

std::string ZoneTextForLibical(std::string_view block) {
  ContentLineReader reader(block);
  std::string_view line;
  std::size_t start = 0;
  if (!reader.Next(&line, &start)) return {};  // BEGIN:VTIMEZONE
  std::string text = "BEGIN:VTIMEZONE\r\n";
  bool haveTzid = false;
  int depth = 0;
  std::optional<Observance> observance;
  while (reader.Next(&line, &start)) {
    std::string_view name;
    std::string_view params;
    std::string_view value;
    // libical reads text up to its first NUL.
    if (line.find('\0') != std::string_view::npos ||
        !SplitContentLine(line, &name, &params, &value)) {
      continue;
    }
    if (EqualsIgnoreCase(name, "BEGIN")) {
      if (++depth == 1 &&
          (EqualsIgnoreCase(value, "STANDARD") || EqualsIgnoreCase(value, "DAYLIGHT"))) {
        observance.emplace(EqualsIgnoreCase(value, "STANDARD") ? "STANDARD" : "DAYLIGHT");
      }
    } else if (EqualsIgnoreCase(name, "END")) {
      if (depth == 0) break;
      if (depth-- == 1 && observance) {
        if (!observance->AppendTo(&text)) return {};
        observance.reset();
      }
    } else if (depth == 0 && !haveTzid && EqualsIgnoreCase(name, "TZID")) {
      haveTzid = true;
      text.append(line).append("\r\n");
    } else if (depth == 1 && observance) {
      observance->Add(name, value, line);
    }
  }
  // libical closes what the text leaves open.
  if (observance && !observance->AppendTo(&text)) return {};
  return text.append("END:VTIMEZONE\r\n");
}

Zone CalendarZones::Resolve(const std::string& name) {
  Zone zone;
  for (const ScannedZone& z : zones_) {
    if (z.tzid != name) continue;
    // A zone libical cannot expand safely counts as absent.
    std::string scratch;
    const std::string vetted = ZoneTextForLibical(source_->Part(z.begin, z.end, &scratch));
    if (vetted.empty()) break;
    ComponentPtr component = ParseComponent(vetted);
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

std::vector<std::string> CalendarZones::LeftOut() {
  std::vector<std::string> names;
  std::string scratch;
  for (const ScannedZone& z : zones_) {
    if (ZoneTextForLibical(source_->Part(z.begin, z.end, &scratch)).empty()) {
      names.push_back(z.tzid);
    }
  }
  return names;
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

bool TimeToKey(const icaltimetype& t, const Zone& zone, const LocalZone& local, LocalKey* key) {
  if (!IsCalendarTime(t)) return false;
  const WallSeconds wall = t.is_date
                               ? MakeLocalKey(t.year, t.month, t.day, 0, 0, 0)
                               : MakeLocalKey(t.year, t.month, t.day, t.hour, t.minute, t.second);
  if (t.is_date) {
    *key = wall;
    return true;
  }
  if (icaltime_is_utc(t) || zone.kind == TimeKind::kUtc) return local.LocalKeyFromUtc(wall, key);
  if (zone.kind == TimeKind::kZoned && zone.zone != nullptr) {
    icaltimetype floating = t;
    floating.zone = nullptr;
    int isDaylight = 0;
    const int offset = icaltimezone_get_utc_offset(zone.zone, &floating, &isDaylight);
    icalerror_clear_errno();
    return local.LocalKeyFromUtc(wall - offset, key);
  }
  *key = wall;
  return true;
}

bool WallToKey(WallSeconds wall, const Zone& zone, const LocalZone& local, LocalKey* key) {
  if (zone.kind == TimeKind::kDate || zone.kind == TimeKind::kFloating) {
    *key = wall;
    return true;
  }
  if (zone.kind == TimeKind::kUtc) return local.LocalKeyFromUtc(wall, key);
  const CivilTime c = CivilFromLocalKey(wall);
  icaltimetype t = icaltime_null_time();
  t.year = static_cast<int>(c.year);
  t.month = c.month;
  t.day = c.day;
  t.hour = c.hour;
  t.minute = c.minute;
  t.second = c.second;
  return TimeToKey(t, zone, local, key);
}

}  // namespace wendalore
