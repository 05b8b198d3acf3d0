#include "platform/appointments/event_parsing.h"

#include <libical/ical.h>

#include "platform/appointments/content_line.h"
#include "platform/appointments/ical_recurrence.h"
#include "platform/appointments/libical_handles.h"
#include "platform/appointments/rule_matching.h"
#include "platform/text.h"

namespace wendalore {
namespace {

// Splits a CATEGORIES value at unescaped commas and undoes the TEXT escapes.
void AddCategories(std::string_view value, std::vector<std::u16string>* out) {
  std::string current;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '\\' && i + 1 < value.size()) {
      const char e = value[++i];
      current.push_back(e == 'n' || e == 'N' ? '\n' : e);
    } else if (c == ',') {
      out->push_back(Utf8ToUtf16(current));
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  out->push_back(Utf8ToUtf16(current));
}

// Names of the properties given to libical; the rest of an event never is.
bool IsLibicalProperty(std::string_view name) {
  static constexpr std::string_view kNames[] = {"DTSTART", "DTEND",         "DURATION", "RDATE",
                                                "EXDATE",  "RECURRENCE-ID", "LOCATION"};
  for (const std::string_view n : kNames) {
    if (EqualsIgnoreCase(name, n)) return true;
  }
  return false;
}

// How the first of a property's lines is read: by this code when it is written plainly,
// else by libical, which then gets all of them.
enum class Reading { kNone, kPlain, kLibical };

// The values of a date or time list property written plainly, read here rather than by
// libical: an optional TZID and VALUE, and values of the one type VALUE says.
struct PlainTimes {
  bool hasTzid = false;
  std::string tzid;
  std::vector<icaltimetype> times;
};

// Reads `value` as a plain list of DATE (`isDate`) or DATE-TIME values; false for anything
// libical might read otherwise.
bool ReadPlainTimes(std::string_view value, bool isDate, bool utcAllowed,
                    std::vector<icaltimetype>* times) {
  std::size_t i = 0;
  while (i <= value.size()) {
    std::size_t j = value.find(',', i);
    if (j == std::string_view::npos) j = value.size();
    const std::string_view item = value.substr(i, j - i);
    WallSeconds wall = 0;
    bool itemIsDate = false;
    if (item.size() != (isDate ? 8u : 15u) && !(utcAllowed && !isDate && item.size() == 16)) {
      return false;
    }
    if (!isDate && (item[8] != 'T' || (item.size() == 16 && item[15] != 'Z'))) return false;
    if (!ParseWallTime(item, &wall, &itemIsDate) || itemIsDate != isDate) return false;
    // The digits as written: a day or time beyond its range is no calendar time.
    auto digits = [&](std::size_t at, std::size_t count) {
      int v = 0;
      for (std::size_t k = at; k < at + count; ++k) v = v * 10 + (item[k] - '0');
      return v;
    };
    icaltimetype t = icaltime_null_time();
    t.year = digits(0, 4);
    t.month = digits(4, 2);
    t.day = digits(6, 2);
    if (isDate) {
      t.is_date = 1;
    } else {
      t.hour = digits(9, 2);
      t.minute = digits(11, 2);
      t.second = digits(13, 2);
      if (item.size() == 16) t.zone = icaltimezone_get_utc_timezone();
    }
    times->push_back(t);
    i = j + 1;
  }
  return true;
}

// An EXDATE line whose parameters are at most one TZID and one VALUE and whose values are all
// of that type, each written in full; false when libical is to read it.
bool ReadPlainExdate(std::string_view params, std::string_view value, PlainTimes* out) {
  bool haveValue = false;
  bool isDate = false;
  std::size_t i = 0;
  while (i < params.size()) {
    if (params[i] != ';') return false;
    std::size_t end = i + 1;
    bool quoted = false;
    while (end < params.size() && (quoted || params[end] != ';')) {
      if (params[end] == '"') quoted = !quoted;
      ++end;
    }
    const std::string_view param = params.substr(i + 1, end - i - 1);
    const std::size_t eq = param.find('=');
    if (eq == std::string_view::npos) return false;
    const std::string_view key = param.substr(0, eq);
    std::string_view v = param.substr(eq + 1);
    if (EqualsIgnoreCase(key, "TZID") && !out->hasTzid) {
      if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
      // libical takes a TZID that names its own UTC zone for UTC.
      if (v.empty() || v.find_first_of("\\\"^,;:") != std::string_view::npos ||
          StartsWithIgnoreCase(v, "UTC") || StartsWithIgnoreCase(v, "GMT") ||
          StartsWithIgnoreCase(v, "Etc/") || EqualsIgnoreCase(v, "Z")) {
        return false;
      }
      out->hasTzid = true;
      out->tzid.assign(v);
    } else if (EqualsIgnoreCase(key, "VALUE") && !haveValue) {
      haveValue = true;
      if (EqualsIgnoreCase(v, "DATE")) {
        isDate = true;
      } else if (!EqualsIgnoreCase(v, "DATE-TIME")) {
        return false;
      }
    } else {
      return false;
    }
    i = end;
  }
  if (isDate && out->hasTzid) return false;
  return ReadPlainTimes(value, isDate, !out->hasTzid, &out->times);
}

// The event's own properties, without its alarms and long texts: the text libical parses,
// the categories, the RRULE values, and the status and subject when written plainly.
struct EventProperties {
  std::string text;
  std::vector<std::u16string> categories;
  std::vector<std::string> rules;
  Reading status = Reading::kNone;
  bool cancelled = false;  // for a plain status
  Reading summary = Reading::kNone;
  std::string subject;  // a plain summary
  std::vector<PlainTimes> exdates;  // the EXDATE lines written plainly
};

// A STATUS of a bare word, which libical always reads as a status of its own.
bool IsPlainStatus(std::string_view params, std::string_view value) {
  if (!params.empty() || value.empty()) return false;
  for (const char c : value) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-')) return false;
  }
  return true;
}

// A SUMMARY of printable ASCII without escapes, separators or blanks at its ends, which
// libical reads as it stands.
bool IsPlainSummary(std::string_view params, std::string_view value) {
  if (!params.empty() || value.empty() || value.front() == ' ' || value.back() == ' ') {
    return false;
  }
  for (const char c : value) {
    if (c < 0x20 || c > 0x7E || c == '\\' || c == ',' || c == ';') return false;
  }
  return true;
}

// Reads the first line of a property here when `plain`; once one is not, libical gets it and
// all later ones.
bool ReadHere(Reading* reading, bool plain) {
  if (*reading == Reading::kNone) *reading = plain ? Reading::kPlain : Reading::kLibical;
  return *reading == Reading::kPlain;
}

EventProperties SelectProperties(std::string_view block) {
  EventProperties selected;
  selected.text = "BEGIN:VEVENT\r\n";
  ContentLineReader reader(block);
  std::string_view line;
  std::size_t start = 0;
  reader.Next(&line, &start);  // BEGIN:VEVENT
  int depth = 0;
  // libical reads its text up to the first NUL: no property after one counts.
  bool cut = false;
  while (reader.Next(&line, &start)) {
    std::string_view name;
    std::string_view params;
    std::string_view value;
    if (!SplitContentLine(line, &name, &params, &value)) continue;
    if (EqualsIgnoreCase(name, "BEGIN")) {
      ++depth;
    } else if (EqualsIgnoreCase(name, "END")) {
      if (depth == 0) break;
      --depth;
    } else if (depth == 0) {
      if (EqualsIgnoreCase(name, "CATEGORIES")) {
        AddCategories(value, &selected.categories);
      } else if (cut) {
        continue;
      } else if (EqualsIgnoreCase(name, "RRULE")) {
        const std::size_t nul = line.find('\0');
        if (nul == std::string_view::npos || line.substr(nul).size() <= value.size()) {
          selected.rules.emplace_back(value);  // read up to the NUL
        }
        if (nul != std::string_view::npos) {
          selected.text.push_back('\0');
          cut = true;
        }
      } else if (EqualsIgnoreCase(name, "EXDATE") && line.find('\0') == std::string_view::npos) {
        PlainTimes plain;
        if (ReadPlainExdate(params, value, &plain)) {
          selected.exdates.push_back(std::move(plain));
        } else {
          selected.text.append(line);
          selected.text.append("\r\n");
        }
      } else if (EqualsIgnoreCase(name, "STATUS")) {
        // libical would look the word up among all its enumerations.
        const bool first = selected.status == Reading::kNone;
        if (ReadHere(&selected.status, IsPlainStatus(params, value))) {
          if (first) selected.cancelled = EqualsIgnoreCase(value, "CANCELLED");
        } else {
          selected.text.append(line);
          selected.text.append("\r\n");
          cut = line.find('\0') != std::string_view::npos;
        }
      } else if (EqualsIgnoreCase(name, "SUMMARY")) {
        const bool first = selected.summary == Reading::kNone;
        if (ReadHere(&selected.summary, IsPlainSummary(params, value))) {
          if (first) selected.subject.assign(value);
        } else {
          selected.text.append(line);
          selected.text.append("\r\n");
          cut = line.find('\0') != std::string_view::npos;
        }
      } else if (IsLibicalProperty(name)) {
        selected.text.append(line);
        selected.text.append("\r\n");
        cut = line.find('\0') != std::string_view::npos;
      }
    }
  }
  selected.text.append("END:VEVENT\r\n");
  return selected;
}

// A time of an event's property with its TZID parameter, if it has one (`tzid` null when that
// has no value); one without zone or "Z" is read in the event's own zone, as exports write
// EXDATE and RECURRENCE-ID of zoned series.
bool ValueTime(CalendarZones& zones, bool hasTzid, const char* tzid, const icaltimetype& t,
               const Zone& fallback, LocalKey* key) {
  if (icaltime_is_null_time(t)) return false;
  Zone zone = fallback;
  if (hasTzid) {
    zone = zones.Find(tzid);
  } else if (zone.kind == TimeKind::kDate) {
    zone = Zone{};
  }
  return TimeToKey(t, zone, zones.Local(), key);
}

bool PropertyTime(CalendarZones& zones, icalproperty* property, const icaltimetype& t,
                  const Zone& fallback, LocalKey* key) {
  icalparameter* param = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
  return ValueTime(zones, param != nullptr, param ? icalparameter_get_tzid(param) : nullptr, t,
                   fallback, key);
}

// A time that names an occurrence of a series (EXDATE, RECURRENCE-ID): a UTC time names an
// occurrence of a floating series by its wall-clock value, as written, whatever the program's
// zone.
bool OccurrenceTime(CalendarZones& zones, bool hasTzid, const char* tzid, const icaltimetype& t,
                    const Zone* seriesZone, const Zone& fallback, LocalKey* key) {
  if (seriesZone != nullptr && seriesZone->kind == TimeKind::kFloating && !t.is_date &&
      icaltime_is_utc(t) && !hasTzid) {
    if (!IsCalendarTime(t)) return false;
    *key = MakeLocalKey(t.year, t.month, t.day, t.hour, t.minute, t.second);
    return true;
  }
  return ValueTime(zones, hasTzid, tzid, t, fallback, key);
}

bool OccurrenceTime(CalendarZones& zones, icalproperty* property, const icaltimetype& t,
                    const Zone* seriesZone, const Zone& fallback, LocalKey* key) {
  icalparameter* param = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
  return OccurrenceTime(zones, param != nullptr, param ? icalparameter_get_tzid(param) : nullptr,
                        t, seriesZone, fallback, key);
}

// The date a value names as a date of an all-day series: a DATE itself, a time with a TZID or
// a floating one the date as written, a UTC time its date in the calendar's own zone (Outlook
// writes the start of the day in its zone). Never the program's zone.
bool DateNamed(const icaltimetype& t, CalendarZones& zones, std::int64_t* day) {
  if (icaltime_is_null_time(t) || !IsCalendarTime(t)) return false;
  *day = !t.is_date && icaltime_is_utc(t) ? zones.OwnDayOfUtc(t)
                                          : DaysFromCivil(t.year, t.month, t.day);
  return true;
}

// DTSTART, or for a change without one the RECURRENCE-ID it keeps; false when neither is read.
bool ReadStart(icalcomponent* c, CalendarZones& zones, ParsedEvent* event) {
  icalproperty* dtstart = icalcomponent_get_first_property(c, ICAL_DTSTART_PROPERTY);
  icalproperty* recurrenceId = icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY);
  icalproperty* startProperty = dtstart != nullptr ? dtstart : recurrenceId;
  if (startProperty == nullptr) return false;
  const icaltimetype start = dtstart != nullptr ? icalproperty_get_dtstart(dtstart)
                                                : icalproperty_get_recurrenceid(recurrenceId);
  if (icaltime_is_null_time(start)) return false;
  event->isDate = start.is_date != 0;
  if (event->isDate) {
    event->zone.kind = TimeKind::kDate;
  } else if (icaltime_is_utc(start)) {
    event->zone.kind = TimeKind::kUtc;
  } else if (icalparameter* p =
                 icalproperty_get_first_parameter(startProperty, ICAL_TZID_PARAMETER)) {
    event->zone = zones.Find(icalparameter_get_tzid(p));
  }
  event->startWall = event->isDate ? MakeLocalKey(start.year, start.month, start.day, 0, 0, 0)
                                   : MakeLocalKey(start.year, start.month, start.day, start.hour,
                                                  start.minute, start.second);
  return TimeToKey(start, event->zone, zones.Local(), &event->startKey);
}

void ReadLength(icalcomponent* c, CalendarZones& zones, ParsedEvent* event) {
  event->length = event->isDate ? kSecondsPerDay : 0;
  LocalKey end = 0;
  if (icalproperty* dtend = icalcomponent_get_first_property(c, ICAL_DTEND_PROPERTY)) {
    if (!PropertyTime(zones, dtend, icalproperty_get_dtend(dtend), event->zone, &end)) return;
  } else if (icalproperty* duration = icalcomponent_get_first_property(c, ICAL_DURATION_PROPERTY)) {
    const icaldurationtype d = icalproperty_get_duration(duration);
    if (icaldurationtype_is_bad_duration(d) || d.is_neg) return;
    // Summed here: libical's own sum is an int and overflows.
    end = event->startKey + std::int64_t{d.weeks} * kSecondsPerWeek +
          std::int64_t{d.days} * kSecondsPerDay + std::int64_t{d.hours} * 3600 +
          std::int64_t{d.minutes} * 60 + d.seconds;
  } else {
    return;
  }
  if (end > event->startKey) event->length = end - event->startKey;
}

void ReadRecurrenceId(icalcomponent* c, CalendarZones& zones, const Zone* seriesZone,
                      ParsedEvent* event) {
  icalproperty* property = icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY);
  if (property == nullptr) return;
  const icaltimetype rid = icalproperty_get_recurrenceid(property);
  if (!OccurrenceTime(zones, property, rid, seriesZone, event->zone, &event->recurrenceIdKey) ||
      !DateNamed(rid, zones, &event->recurrenceIdDay)) {
    return;
  }
  event->hasRecurrenceId = true;
  event->recurrenceIdIsDate = rid.is_date != 0;
  if (icalparameter* range = icalproperty_get_first_parameter(property, ICAL_RANGE_PARAMETER)) {
    event->thisAndFuture = icalparameter_get_range(range) == ICAL_RANGE_THISANDFUTURE;
  }
}

// A UTC UNTIL on the series' own wall clock, which the rule walks.
WallSeconds UntilOnSeriesClock(const RuleTime& until, const Zone& zone, const LocalZone& local) {
  const WallSeconds utc =
      MakeLocalKey(until.year, until.month, until.day, until.hour, until.minute, until.second);
  WallSeconds wall = utc;
  if (zone.kind == TimeKind::kZoned) {
    wall = utc + UtcOffsetOfUtc(IcalTime(until), zone);
  } else if (zone.kind != TimeKind::kUtc && !local.LocalKeyFromUtc(utc, &wall)) {
    wall = utc;
  }
  return wall;
}

// UNTIL as a time of the series' own wall clock. A DATE UNTIL of a timed series stays as it
// is: libical, like dateutil, ends the series before that day.
void PutUntilOnSeriesClock(const ParsedEvent& event, CalendarZones& zones, RecurrenceRule* rule) {
  const RuleTime& until = rule->until;
  if (event.isDate && !until.isDate) {
    // An all-day series ends on UNTIL's date.
    const std::int64_t day =
        until.isUtc ? zones.OwnDayOfUtc(IcalTime(until)) : DayOf(WallOf(until));
    SetRuleUntil(rule, day * kSecondsPerDay, true);
  } else if (until.isUtc) {
    SetRuleUntil(rule, UntilOnSeriesClock(until, event.zone, zones.Local()), false);
  }
}

void ReadRules(const std::vector<std::string>& texts, CalendarZones& zones, WalkBudget budget,
               ParsedEvent* event) {
  RecurrenceRule rule;
  for (const std::string& text : texts) {
    if (!ReadRecurrenceRule(text, &rule)) continue;
    // Only the Gregorian calendar is followed. A rule that can never match adds nothing to
    // DTSTART.
    if (rule.scale == RuleScale::kOther || RuleNeverMatches(rule, event->startWall)) continue;
    if (rule.hasUntil) PutUntilOnSeriesClock(*event, zones, &rule);
    ReplaceCountByUntil(&rule, event->startWall, event->isDate, budget);
    event->rules.push_back(rule);
  }
}

void AddExdate(const icaltimetype& t, LocalKey key, ParsedEvent* event) {
  if (t.is_date) {
    event->exdateDays.push_back(DayOf(key));
  } else {
    event->exdates.push_back(key);
  }
}

// RDATE and EXDATE, those read by libical and the EXDATE lines written plainly (`plain`).
void ReadDates(icalcomponent* c, CalendarZones& zones, const std::vector<PlainTimes>& plain,
               ParsedEvent* event) {
  for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_RDATE_PROPERTY); p;
       p = icalcomponent_get_next_property(c, ICAL_RDATE_PROPERTY)) {
    const icaldatetimeperiodtype rdate = icalproperty_get_rdate(p);
    const icaltimetype t = icaltime_is_null_time(rdate.time) ? rdate.period.start : rdate.time;
    LocalKey key = 0;
    if (PropertyTime(zones, p, t, event->zone, &key)) event->rdates.push_back(key);
  }
  for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_EXDATE_PROPERTY); p;
       p = icalcomponent_get_next_property(c, ICAL_EXDATE_PROPERTY)) {
    const icaltimetype t = icalproperty_get_exdate(p);
    std::int64_t day = 0;
    if (event->isDate) {
      if (DateNamed(t, zones, &day)) event->exdateDays.push_back(day);
      continue;
    }
    LocalKey key = 0;
    if (!OccurrenceTime(zones, p, t, &event->zone, event->zone, &key)) continue;
    AddExdate(t, key, event);
  }
  for (const PlainTimes& line : plain) {
    for (const icaltimetype& t : line.times) {
      std::int64_t day = 0;
      if (event->isDate) {
        if (DateNamed(t, zones, &day)) event->exdateDays.push_back(day);
        continue;
      }
      LocalKey key = 0;
      if (OccurrenceTime(zones, line.hasTzid, line.tzid.c_str(), t, &event->zone, event->zone,
                         &key)) {
        AddExdate(t, key, event);
      }
    }
  }
}

}  // namespace

ParsedEvent ParseEvent(std::string_view block, bool isChange, const Zone* seriesZone,
                       CalendarZones& zones, WalkBudget budget) {
  ParsedEvent event;
  EventProperties selected = SelectProperties(block);
  event.categories = std::move(selected.categories);
  ComponentPtr component = ParseComponent(selected.text);
  if (!component || icalcomponent_isa(component.get()) != ICAL_VEVENT_COMPONENT) return event;
  icalcomponent* c = component.get();
  if (!ReadStart(c, zones, &event)) return event;
  ReadLength(c, zones, &event);
  event.cancelled = selected.status == Reading::kPlain
                        ? selected.cancelled
                        : icalcomponent_get_status(c) == ICAL_STATUS_CANCELLED;
  if (selected.summary == Reading::kPlain) {
    event.subject = Utf8ToUtf16(selected.subject);
  } else if (const char* summary = icalcomponent_get_summary(c)) {
    event.subject = Utf8ToUtf16(summary);
  }
  if (const char* location = icalcomponent_get_location(c)) {
    event.location = Utf8ToUtf16(location);
  }
  ReadRecurrenceId(c, zones, seriesZone, &event);
  if (!isChange) {
    ReadRules(selected.rules, zones, budget, &event);
    ReadDates(c, zones, selected.exdates, &event);
  }
  icalerror_clear_errno();
  event.usable = true;
  return event;
}

}  // namespace wendalore
