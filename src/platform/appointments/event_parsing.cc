#include "platform/appointments/event_parsing.h"

#include <libical/ical.h>

#include <algorithm>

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

// How the first of a property's lines is read: by this code when it is written plainly,
// else by libical, which then gets all of them.
enum class Reading { kNone, kPlain, kLibical };

// The values of a date or time property written plainly, read here rather than by libical: an
// optional TZID, VALUE and (for RECURRENCE-ID) RANGE, and values of the one type VALUE says.
struct PlainTimes {
  bool hasTzid = false;
  std::string tzid;
  bool thisAndFuture = false;
  std::vector<icaltimetype> times;
};

// Reads `value` as a plain list of DATE (`isDate`) or DATE-TIME values; false for anything
// libical might read otherwise.
bool ReadPlainTimes(std::string_view value, bool isDate, bool utcAllowed,
                    std::vector<icaltimetype>* times) {
  // libical's own constants, asked once: every date line comes here.
  static const icaltimetype null = icaltime_null_time();
  static icaltimezone* const utc = icaltimezone_get_utc_timezone();
  std::size_t i = 0;
  while (i <= value.size()) {
    std::size_t j = value.find(',', i);
    if (j == std::string_view::npos) j = value.size();
    const std::string_view item = value.substr(i, j - i);
    if (item.size() != (isDate ? 8u : 15u) && !(utcAllowed && !isDate && item.size() == 16)) {
      return false;
    }
    if (!isDate && (item[8] != 'T' || (item.size() == 16 && item[15] != 'Z'))) return false;
    // The digits as written: a day or time beyond its range is no calendar time.
    bool digitsOnly = true;
    auto digits = [&](std::size_t at, std::size_t count) {
      int v = 0;
      for (std::size_t k = at; k < at + count; ++k) {
        const char c = item[k];
        digitsOnly = digitsOnly && c >= '0' && c <= '9';
        v = v * 10 + (c - '0');
      }
      return v;
    };
    icaltimetype t = null;
    t.year = digits(0, 4);
    t.month = digits(4, 2);
    t.day = digits(6, 2);
    if (isDate) {
      t.is_date = 1;
    } else {
      t.hour = digits(9, 2);
      t.minute = digits(11, 2);
      t.second = digits(13, 2);
      if (item.size() == 16) t.zone = utc;
    }
    if (!digitsOnly || t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31) return false;
    times->push_back(t);
    i = j + 1;
  }
  return true;
}

// The parameters of a date or time line read here: at most one TZID, one VALUE and
// (`rangeAllowed`) one RANGE; false when libical is to read the line. `isDate`: VALUE=DATE.
bool ReadPlainParameters(std::string_view params, bool rangeAllowed, PlainTimes* out,
                         bool* isDate) {
  bool haveValue = false;
  bool haveRange = false;
  *isDate = false;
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
        *isDate = true;
      } else if (!EqualsIgnoreCase(v, "DATE-TIME")) {
        return false;
      }
    } else if (rangeAllowed && EqualsIgnoreCase(key, "RANGE") && !haveRange &&
               v == "THISANDFUTURE") {
      haveRange = true;
      out->thisAndFuture = true;
    } else {
      return false;
    }
    i = end;
  }
  return !(*isDate && out->hasTzid);
}

// The values of the date list lines (RDATE, EXDATE) written plainly, one after the other, each
// with the parameters of its line: a series writes the same ones on line after line, and they
// are read once for all of them.
struct PlainTimeList {
  std::vector<PlainTimes> heads;  // parameters only, no times
  std::vector<icaltimetype> times;
  std::vector<std::uint32_t> headOf;  // for each time, its line's parameters in `heads`
  std::string lastParams;             // those of the last line, and how they were read
  bool haveLast = false;
  bool lastRead = false;
  bool lastIsDate = false;

  // False when libical is to read the line.
  bool Add(std::string_view params, std::string_view value) {
    if (!haveLast || params != lastParams) {
      haveLast = true;
      lastParams.assign(params);
      PlainTimes head;
      lastRead = ReadPlainParameters(params, false, &head, &lastIsDate);
      if (lastRead) heads.push_back(std::move(head));
    }
    if (!lastRead) return false;
    const std::size_t before = times.size();
    if (!ReadPlainTimes(value, lastIsDate, !heads.back().hasTzid, &times)) {
      times.resize(before);
      return false;
    }
    headOf.resize(times.size(), static_cast<std::uint32_t>(heads.size() - 1));
    return true;
  }
};

// A property of one date or time (DTSTART, DTEND, RECURRENCE-ID) whose parameters are read here
// and whose value is of the type VALUE says, written in full and a calendar date or time; false
// when libical is to read it.
bool ReadPlainTime(std::string_view params, std::string_view value, bool rangeAllowed,
                   PlainTimes* out) {
  bool isDate = false;
  return ReadPlainParameters(params, rangeAllowed, out, &isDate) &&
         ReadPlainTimes(value, isDate, !out->hasTzid, &out->times) && out->times.size() == 1 &&
         IsCalendarTime(out->times[0]);
}

// A DURATION of whole units in the grammar's order, without sign, parameters or lower case
// ("P1W", "P2D", "PT1H30M", "P1DT12H"); false when libical is to read it.
bool ReadPlainDuration(std::string_view params, std::string_view value, std::int64_t* seconds) {
  if (!params.empty() || value.size() < 3 || value[0] != 'P') return false;
  static constexpr std::string_view kUnits = "WDTHMS";
  constexpr std::size_t kTime = 2;  // where 'T' stands among them
  std::size_t next = 0;             // the first unit still allowed
  bool inTime = false;
  char last = 'P';
  for (std::size_t i = 1; i < value.size();) {
    if (value[i] == 'T') {
      if (inTime || next == kUnits.size()) return false;
      inTime = true;
      next = kTime + 1;
      last = value[i++];
      continue;
    }
    const std::size_t digits = i;
    while (i < value.size() && value[i] >= '0' && value[i] <= '9') ++i;
    if (i == digits || i - digits > 6 || i == value.size()) return false;
    const std::size_t unit = kUnits.find(value[i], next);
    if (unit == std::string_view::npos || unit == kTime || (unit > kTime) != inTime) return false;
    // Weeks stand alone.
    next = unit == 0 ? kUnits.size() : unit + 1;
    last = value[i++];
  }
  if (last == 'P' || last == 'T') return false;
  return ParseDurationSeconds(value, seconds);
}

// A STATUS of a bare word, which libical always reads as a status of its own.
bool IsPlainStatus(std::string_view params, std::string_view value) {
  if (!params.empty() || value.empty()) return false;
  for (const char c : value) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-')) return false;
  }
  return true;
}

// A SUMMARY or LOCATION of printable ASCII without escapes, separators or blanks at its ends,
// which libical reads as it stands.
bool IsPlainText(std::string_view params, std::string_view value) {
  if (!params.empty() || value.empty() || value.front() == ' ' || value.back() == ' ') {
    return false;
  }
  for (const char c : value) {
    if (c < 0x20 || c > 0x7E || c == '\\' || c == ',' || c == ';') return false;
  }
  return true;
}

// The event's own properties, without its alarms and long texts: what is read here when
// written plainly, the text libical parses for the rest, the categories and the RRULE values.
struct EventProperties {
  std::string text;
  bool forLibical = false;  // whether `text` holds any line
  std::vector<std::u16string> categories;
  std::vector<std::string> rules;
  Reading status = Reading::kNone;
  bool cancelled = false;
  Reading summary = Reading::kNone;
  std::string subject;
  Reading location = Reading::kNone;
  std::string place;
  Reading start = Reading::kNone;
  PlainTimes startTime;
  Reading end = Reading::kNone;
  PlainTimes endTime;
  Reading duration = Reading::kNone;
  std::int64_t durationSeconds = 0;
  Reading recurrenceId = Reading::kNone;
  PlainTimes recurrenceIdTime;
  PlainTimeList rdates;   // the RDATE lines written plainly
  PlainTimeList exdates;  // the EXDATE lines written plainly
};

// The properties of an event this reading looks at; long texts, attendees and the like are
// passed over, their folds unjoined.
enum class Property {
  kOther,
  kBegin,
  kEnd,
  kCategories,
  kRrule,
  kDtstart,
  kDtend,
  kRecurrenceId,
  kDuration,
  kExdate,
  kRdate,
  kStatus,
  kSummary,
  kLocation,
};

Property PropertyNamed(std::string_view name) {
  static constexpr std::pair<std::string_view, Property> kNames[] = {
      {"BEGIN", Property::kBegin},
      {"END", Property::kEnd},
      {"CATEGORIES", Property::kCategories},
      {"RRULE", Property::kRrule},
      {"DTSTART", Property::kDtstart},
      {"DTEND", Property::kDtend},
      {"RECURRENCE-ID", Property::kRecurrenceId},
      {"DURATION", Property::kDuration},
      {"EXDATE", Property::kExdate},
      {"RDATE", Property::kRdate},
      {"STATUS", Property::kStatus},
      {"SUMMARY", Property::kSummary},
      {"LOCATION", Property::kLocation},
  };
  for (const auto& [text, property] : kNames) {
    if (EqualsIgnoreCase(name, text)) return property;
  }
  return Property::kOther;
}

EventProperties SelectProperties(std::string_view block) {
  static constexpr std::string_view kBegin = "BEGIN:VEVENT\r\n";
  EventProperties selected;
  selected.text = kBegin;
  ContentLineReader reader(block);
  std::string_view line;
  std::size_t start = 0;
  reader.Next(&line, &start);  // BEGIN:VEVENT
  int depth = 0;
  // libical reads its text up to the first NUL: no property after one counts.
  bool cut = false;
  std::string_view params;
  std::string_view value;
  auto toLibical = [&] {
    selected.text.append(line);
    selected.text.append("\r\n");
    cut = line.find('\0') != std::string_view::npos;
  };
  // The first line of a property is read here when `readPlainly` can; once one is not,
  // libical gets it and all later ones. A later line with a NUL goes to libical too, whose
  // reading it ends as it would have.
  auto firstLine = [&](Reading* reading, auto readPlainly) {
    if (*reading == Reading::kNone) *reading = readPlainly() ? Reading::kPlain : Reading::kLibical;
    if (*reading == Reading::kLibical || line.find('\0') != std::string_view::npos) toLibical();
  };
  auto plainTime = [&](PlainTimes* out, bool rangeAllowed) {
    return [&params, &value, out, rangeAllowed] {
      PlainTimes read;
      if (!ReadPlainTime(params, value, rangeAllowed, &read)) return false;
      *out = std::move(read);
      return true;
    };
  };
  // A date list line (RDATE, EXDATE) is read here whenever it is written plainly.
  auto timeList = [&](PlainTimeList* out) {
    if (line.find('\0') != std::string_view::npos || !out->Add(params, value)) toLibical();
  };
  std::string_view head;
  while (reader.NextHead(&head, &start)) {
    if (reader.folded() && head.find_first_of(":;") != std::string_view::npos &&
        PropertyNamed(head.substr(0, head.find_first_of(":;"))) == Property::kOther) {
      reader.SkipFolds();
      continue;
    }
    line = reader.Join(head);
    if (line.empty()) continue;
    std::string_view name;
    if (!SplitContentLine(line, &name, &params, &value)) continue;
    const Property property = PropertyNamed(name);
    if (property == Property::kBegin) {
      ++depth;
    } else if (property == Property::kEnd) {
      if (depth == 0) break;
      --depth;
    } else if (depth != 0) {
      continue;
    } else if (property == Property::kCategories) {
      AddCategories(value, &selected.categories);
    } else if (cut) {
      continue;
    } else if (property == Property::kRrule) {
      const std::size_t nul = line.find('\0');
      if (nul == std::string_view::npos || line.substr(nul).size() <= value.size()) {
        selected.rules.emplace_back(value);  // read up to the NUL
      }
      if (nul != std::string_view::npos) {
        selected.text.push_back('\0');
        cut = true;
      }
    } else if (property == Property::kDtstart) {
      firstLine(&selected.start, plainTime(&selected.startTime, false));
    } else if (property == Property::kDtend) {
      firstLine(&selected.end, plainTime(&selected.endTime, false));
    } else if (property == Property::kRecurrenceId) {
      firstLine(&selected.recurrenceId, plainTime(&selected.recurrenceIdTime, true));
    } else if (property == Property::kDuration) {
      firstLine(&selected.duration,
                [&] { return ReadPlainDuration(params, value, &selected.durationSeconds); });
    } else if (property == Property::kExdate) {
      timeList(&selected.exdates);
    } else if (property == Property::kRdate) {
      timeList(&selected.rdates);
    } else if (property == Property::kStatus) {
      // libical would look the word up among all its enumerations.
      firstLine(&selected.status, [&] {
        if (!IsPlainStatus(params, value)) return false;
        selected.cancelled = EqualsIgnoreCase(value, "CANCELLED");
        return true;
      });
    } else if (property == Property::kSummary) {
      firstLine(&selected.summary, [&] {
        if (!IsPlainText(params, value)) return false;
        selected.subject.assign(value);
        return true;
      });
    } else if (property == Property::kLocation) {
      firstLine(&selected.location, [&] {
        if (!IsPlainText(params, value)) return false;
        selected.place.assign(value);
        return true;
      });
    }
  }
  selected.forLibical = selected.text.size() > kBegin.size();
  selected.text.append("END:VEVENT\r\n");
  return selected;
}

// A date or time as written with its TZID (`tzid` null when that has no value), read here or
// by libical.
struct TimeValue {
  icaltimetype time = icaltime_null_time();
  bool hasTzid = false;
  const char* tzid = nullptr;
};

TimeValue PlainValue(const PlainTimes& line, std::size_t i) {
  return {line.times[i], line.hasTzid, line.hasTzid ? line.tzid.c_str() : nullptr};
}

TimeValue PlainValue(const PlainTimeList& list, std::size_t i) {
  const PlainTimes& head = list.heads[list.headOf[i]];
  return {list.times[i], head.hasTzid, head.hasTzid ? head.tzid.c_str() : nullptr};
}

TimeValue PropertyValue(icalproperty* property, const icaltimetype& t) {
  icalparameter* param = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
  return {t, param != nullptr, param ? icalparameter_get_tzid(param) : nullptr};
}

// The first property of a kind among those libical read, if it read any.
icalproperty* First(icalcomponent* c, icalproperty_kind kind) {
  return c != nullptr ? icalcomponent_get_first_property(c, kind) : nullptr;
}

// A time of an event's property; one without zone or "Z" is read in the event's own zone, as
// exports write EXDATE and RECURRENCE-ID of zoned series.
bool ValueTime(CalendarZones& zones, const TimeValue& value, const Zone& fallback, LocalKey* key) {
  if (icaltime_is_null_time(value.time)) return false;
  Zone zone = fallback;
  if (value.hasTzid) {
    zone = zones.Find(value.tzid);
  } else if (zone.kind == TimeKind::kDate) {
    zone = Zone{};
  }
  return TimeToKey(value.time, zone, zones.Local(), key);
}

// A time that names an occurrence of a series (EXDATE, RECURRENCE-ID): a UTC time names an
// occurrence of a floating series by its wall-clock value, as written, whatever the program's
// zone.
bool OccurrenceTime(CalendarZones& zones, const TimeValue& value, const Zone* seriesZone,
                    const Zone& fallback, LocalKey* key) {
  const icaltimetype& t = value.time;
  if (seriesZone != nullptr && seriesZone->kind == TimeKind::kFloating && !t.is_date &&
      icaltime_is_utc(t) && !value.hasTzid) {
    if (!IsCalendarTime(t)) return false;
    *key = MakeLocalKey(t.year, t.month, t.day, t.hour, t.minute, t.second);
    return true;
  }
  return ValueTime(zones, value, fallback, key);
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

// RECURRENCE-ID, as read here or by libical; false when there is none.
bool RecurrenceIdValue(icalcomponent* c, const EventProperties& selected, TimeValue* value) {
  if (selected.recurrenceId == Reading::kPlain) {
    *value = PlainValue(selected.recurrenceIdTime, 0);
  } else if (icalproperty* p = First(c, ICAL_RECURRENCEID_PROPERTY)) {
    *value = PropertyValue(p, icalproperty_get_recurrenceid(p));
  } else {
    return false;
  }
  return true;
}

// DTSTART, or for a change without one the RECURRENCE-ID it keeps; false when neither is read.
bool ReadStart(icalcomponent* c, const EventProperties& selected, CalendarZones& zones,
               ParsedEvent* event) {
  TimeValue value;
  if (selected.start == Reading::kPlain) {
    value = PlainValue(selected.startTime, 0);
  } else if (icalproperty* p = First(c, ICAL_DTSTART_PROPERTY)) {
    value = PropertyValue(p, icalproperty_get_dtstart(p));
  } else if (!RecurrenceIdValue(c, selected, &value)) {
    return false;
  }
  const icaltimetype& start = value.time;
  if (icaltime_is_null_time(start)) return false;
  event->isDate = start.is_date != 0;
  if (event->isDate) {
    event->zone.kind = TimeKind::kDate;
  } else if (icaltime_is_utc(start)) {
    event->zone.kind = TimeKind::kUtc;
  } else if (value.hasTzid) {
    event->zone = zones.Find(value.tzid);
  }
  event->startWall = event->isDate ? MakeLocalKey(start.year, start.month, start.day, 0, 0, 0)
                                   : MakeLocalKey(start.year, start.month, start.day, start.hour,
                                                  start.minute, start.second);
  return TimeToKey(start, event->zone, zones.Local(), &event->startKey);
}

void ReadLength(icalcomponent* c, const EventProperties& selected, CalendarZones& zones,
                ParsedEvent* event) {
  event->length = event->isDate ? kSecondsPerDay : 0;
  LocalKey end = 0;
  icalproperty* p = nullptr;
  if (selected.end == Reading::kPlain) {
    if (!ValueTime(zones, PlainValue(selected.endTime, 0), event->zone, &end)) return;
  } else if ((p = First(c, ICAL_DTEND_PROPERTY)) != nullptr) {
    if (!ValueTime(zones, PropertyValue(p, icalproperty_get_dtend(p)), event->zone, &end)) return;
  } else if (selected.duration == Reading::kPlain) {
    end = event->startKey + selected.durationSeconds;
  } else if ((p = First(c, ICAL_DURATION_PROPERTY)) != nullptr) {
    const icaldurationtype d = icalproperty_get_duration(p);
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

void ReadRecurrenceId(icalcomponent* c, const EventProperties& selected, CalendarZones& zones,
                      const Zone* seriesZone, ParsedEvent* event) {
  TimeValue rid;
  if (!RecurrenceIdValue(c, selected, &rid) ||
      !OccurrenceTime(zones, rid, seriesZone, event->zone, &event->recurrenceIdKey) ||
      !DateNamed(rid.time, zones, &event->recurrenceIdDay)) {
    return;
  }
  event->hasRecurrenceId = true;
  event->recurrenceIdIsDate = rid.time.is_date != 0;
  if (selected.recurrenceId == Reading::kPlain) {
    event->thisAndFuture = selected.recurrenceIdTime.thisAndFuture;
  } else if (icalparameter* range = icalproperty_get_first_parameter(
                 First(c, ICAL_RECURRENCEID_PROPERTY), ICAL_RANGE_PARAMETER)) {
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

// An EXDATE value: a date of an all-day series, else the occurrence it names. A time written
// plainly (`plain`) is kept as written until a search needs it, unless a floating series
// names it by its digits.
// `plainZone`, for a value written plainly, is the zone it is read in (its TZID's, else the
// series' own); null for one libical read.
void AddExdate(CalendarZones& zones, const TimeValue& value, const Zone* plainZone,
               ParsedEvent* event) {
  if (event->isDate) {
    std::int64_t day = 0;
    if (DateNamed(value.time, zones, &day)) event->exdateDays.push_back(day);
    return;
  }
  const icaltimetype& t = value.time;
  // A time read here carries a zone only when written as UTC.
  const bool utc = plainZone != nullptr ? t.zone != nullptr : icaltime_is_utc(t) != 0;
  if (plainZone != nullptr && !t.is_date && t.second <= 59 &&
      !(event->zone.kind == TimeKind::kFloating && utc && !value.hasTzid)) {
    if (!IsCalendarTime(t)) return;
    event->pendingExdates.push_back(
        {MakeLocalKey(t.year, t.month, t.day, t.hour, t.minute, t.second), *plainZone, utc});
    return;
  }
  LocalKey key = 0;
  if (!OccurrenceTime(zones, value, &event->zone, event->zone, &key)) return;
  if (value.time.is_date) {
    event->exdateDays.push_back(DayOf(key));
  } else {
    event->exdates.push_back(key);
  }
}

// RDATE and EXDATE, those read by libical and the lines written plainly.
void ReadDates(icalcomponent* c, const EventProperties& selected, CalendarZones& zones,
               ParsedEvent* event) {
  LocalKey key = 0;
  for (icalproperty* p = First(c, ICAL_RDATE_PROPERTY); p;
       p = icalcomponent_get_next_property(c, ICAL_RDATE_PROPERTY)) {
    const icaldatetimeperiodtype rdate = icalproperty_get_rdate(p);
    const icaltimetype t = icaltime_is_null_time(rdate.time) ? rdate.period.start : rdate.time;
    if (ValueTime(zones, PropertyValue(p, t), event->zone, &key)) event->rdates.push_back(key);
  }
  for (std::size_t i = 0; i < selected.rdates.times.size(); ++i) {
    if (ValueTime(zones, PlainValue(selected.rdates, i), event->zone, &key)) {
      event->rdates.push_back(key);
    }
  }
  for (icalproperty* p = First(c, ICAL_EXDATE_PROPERTY); p;
       p = icalcomponent_get_next_property(c, ICAL_EXDATE_PROPERTY)) {
    AddExdate(zones, PropertyValue(p, icalproperty_get_exdate(p)), nullptr, event);
  }
  const PlainTimeList& plain = selected.exdates;
  event->pendingExdates.reserve(plain.times.size());
  // Each line's zone is found once for all its values, and lines sharing their parameters.
  std::uint32_t found = static_cast<std::uint32_t>(-1);
  Zone zone;
  for (std::size_t i = 0; i < plain.times.size(); ++i) {
    const std::uint32_t head = plain.headOf[i];
    if (head != found) {
      const PlainTimes& line = plain.heads[head];
      zone = line.hasTzid ? zones.Find(line.tzid.c_str()) : event->zone;
      found = head;
    }
    AddExdate(zones, PlainValue(plain, i), &zone, event);
  }
  std::sort(event->pendingExdates.begin(), event->pendingExdates.end(),
            [](const PendingExdate& a, const PendingExdate& b) { return a.wall < b.wall; });
}

}  // namespace

bool PlaceExdate(const PendingExdate& exdate, const LocalZone& local, LocalKey* key) {
  return exdate.utc ? local.LocalKeyFromUtc(exdate.wall, key)
                    : WallToKey(exdate.wall, exdate.zone, local, key);
}

ParsedEvent ParseEvent(std::string_view block, bool isChange, const Zone* seriesZone,
                       CalendarZones& zones, WalkBudget budget) {
  ParsedEvent event;
  EventProperties selected = SelectProperties(block);
  event.categories = std::move(selected.categories);
  // An event written plainly throughout is read without libical.
  ComponentPtr component;
  if (selected.forLibical) {
    component = ParseComponent(selected.text);
    if (!component || icalcomponent_isa(component.get()) != ICAL_VEVENT_COMPONENT) return event;
  }
  icalcomponent* c = component.get();
  if (!ReadStart(c, selected, zones, &event)) return event;
  ReadLength(c, selected, zones, &event);
  if (selected.status == Reading::kPlain) {
    event.cancelled = selected.cancelled;
  } else if (c != nullptr) {
    event.cancelled = icalcomponent_get_status(c) == ICAL_STATUS_CANCELLED;
  }
  if (selected.summary == Reading::kPlain) {
    event.subject = Utf8ToUtf16(selected.subject);
  } else if (const char* summary = c != nullptr ? icalcomponent_get_summary(c) : nullptr) {
    event.subject = Utf8ToUtf16(summary);
  }
  if (selected.location == Reading::kPlain) {
    event.location = Utf8ToUtf16(selected.place);
  } else if (const char* location = c != nullptr ? icalcomponent_get_location(c) : nullptr) {
    event.location = Utf8ToUtf16(location);
  }
  ReadRecurrenceId(c, selected, zones, seriesZone, &event);
  if (!isChange) {
    ReadRules(selected.rules, zones, budget, &event);
    ReadDates(c, selected, zones, &event);
  }
  icalerror_clear_errno();
  event.usable = true;
  return event;
}

}  // namespace wendalore
