#include "platform/appointments/ics_scan.h"

#include <algorithm>
#include <cstring>

#include "platform/local_time.h"

namespace wendalore {
namespace {

constexpr int kMaxNesting = 200;

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

bool ReadDigits(std::string_view text, std::size_t at, int count, int* value) {
  if (at + count > text.size()) return false;
  int v = 0;
  for (int i = 0; i < count; ++i) {
    const char c = text[at + i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *value = v;
  return true;
}

bool ParseInteger(std::string_view text, std::int64_t* value) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size() || text.size() - i > 12) return false;
  std::int64_t v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
  }
  *value = negative ? -v : v;
  return true;
}

WallSeconds SaturatingAdd(WallSeconds a, std::int64_t b) {
  if (b > 0 && a > kWallMax - b) return kWallMax;
  if (b < 0 && a < kWallMin - b) return kWallMin;
  return a + b;
}

// An upper bound on the wall-clock start of the last occurrence of a rule, or kWallMax.
WallSeconds RuleBound(std::string_view rule, WallSeconds dtstart, bool dtstartKnown) {
  std::string_view freq;
  std::int64_t interval = 1;
  std::int64_t count = -1;
  bool hasUntil = false;
  WallSeconds until = kWallMax;
  bool byOther = false;       // a BY part the bound below does not understand
  bool byDayOrdinal = false;  // BYDAY with an ordinal beyond +-4
  bool byDayPlain = false;
  bool byMonth = false;
  bool byMonthDay = false;
  while (!rule.empty()) {
    const std::size_t semi = rule.find(';');
    std::string_view part = rule.substr(0, semi);
    rule = semi == std::string_view::npos ? std::string_view() : rule.substr(semi + 1);
    const std::size_t eq = part.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view key = part.substr(0, eq);
    const std::string_view value = part.substr(eq + 1);
    if (EqualsIgnoreCase(key, "FREQ")) {
      freq = value;
    } else if (EqualsIgnoreCase(key, "INTERVAL")) {
      if (!ParseInteger(value, &interval) || interval < 1) interval = 1;
    } else if (EqualsIgnoreCase(key, "COUNT")) {
      if (!ParseInteger(value, &count)) count = -1;
    } else if (EqualsIgnoreCase(key, "UNTIL")) {
      bool isDate = false;
      hasUntil = true;
      if (!ParseWallTime(value, &until, &isDate))
        until = kWallMax;
      else if (isDate)
        until += kSecondsPerDay;
    } else if (EqualsIgnoreCase(key, "BYDAY")) {
      byDayPlain = true;
      std::size_t i = 0;
      while (i < value.size()) {
        std::size_t j = value.find(',', i);
        if (j == std::string_view::npos) j = value.size();
        std::string_view day = value.substr(i, j - i);
        std::int64_t n = 0;
        if (day.size() > 2) {
          if (!ParseInteger(day.substr(0, day.size() - 2), &n) || n > 4 || n < -4) {
            byDayOrdinal = true;
          }
        }
        i = j + 1;
      }
    } else if (EqualsIgnoreCase(key, "BYMONTH")) {
      byMonth = true;
    } else if (EqualsIgnoreCase(key, "BYMONTHDAY")) {
      byMonthDay = true;
      std::size_t i = 0;
      while (i < value.size()) {
        std::size_t j = value.find(',', i);
        if (j == std::string_view::npos) j = value.size();
        std::int64_t n = 0;
        if (!ParseInteger(value.substr(i, j - i), &n) || n > 28 || n < -28) byOther = true;
        i = j + 1;
      }
    } else if (StartsWithIgnoreCase(key, "BY")) {
      byOther = true;
    }
  }
  if (hasUntil) return until;
  if (count < 0 || !dtstartKnown) return kWallMax;
  std::int64_t step = 0;
  if (EqualsIgnoreCase(freq, "SECONDLY"))
    step = 1;
  else if (EqualsIgnoreCase(freq, "MINUTELY"))
    step = 60;
  else if (EqualsIgnoreCase(freq, "HOURLY"))
    step = 3600;
  else if (EqualsIgnoreCase(freq, "DAILY"))
    step = kSecondsPerDay;
  else if (EqualsIgnoreCase(freq, "WEEKLY"))
    step = 7 * kSecondsPerDay;
  else if (EqualsIgnoreCase(freq, "MONTHLY"))
    step = 31 * kSecondsPerDay;
  else if (EqualsIgnoreCase(freq, "YEARLY"))
    step = 366 * kSecondsPerDay;
  else
    return kWallMax;
  // Periods that may pass without an occurrence, for each one that has one.
  std::int64_t periodsPerOccurrence = 1;
  const bool anyBy = byOther || byDayPlain || byMonth || byMonthDay;
  std::int64_t year = 0;
  int month = 0;
  int day = 0;
  CivilFromDays(dtstart >= 0 ? dtstart / kSecondsPerDay : (dtstart + 1) / kSecondsPerDay - 1, &year,
                &month, &day);
  if (!anyBy) {
    if (EqualsIgnoreCase(freq, "MONTHLY") && day > 28) periodsPerOccurrence = 12;
    if (EqualsIgnoreCase(freq, "YEARLY") && month == 2 && day == 29) periodsPerOccurrence = 400;
  } else if (byOther || byDayOrdinal) {
    return kWallMax;
  } else if (EqualsIgnoreCase(freq, "WEEKLY") && !byMonth && !byMonthDay) {
    periodsPerOccurrence = 1;
  } else if (EqualsIgnoreCase(freq, "MONTHLY")) {
    periodsPerOccurrence = byMonth ? 12 : 1;
  } else if (EqualsIgnoreCase(freq, "YEARLY")) {
    periodsPerOccurrence = 1;
  } else {
    return kWallMax;
  }
  // Keep the product far from overflow: such a bound is no bound at all.
  if (count > 10'000'000 || interval > 1'000'000) return kWallMax;
  const double span = static_cast<double>(count) * static_cast<double>(interval) *
                      static_cast<double>(periodsPerOccurrence) * static_cast<double>(step);
  if (span > 1e15) return kWallMax;
  return SaturatingAdd(dtstart, static_cast<std::int64_t>(span));
}

// The date of a yearly rule that falls on one month and day only, or 0.
int PlainYearlyDate(std::string_view rule, WallSeconds dtstart) {
  bool yearly = false;
  std::int64_t month = 0;
  std::int64_t day = 0;
  while (!rule.empty()) {
    const std::size_t semi = rule.find(';');
    const std::string_view part = rule.substr(0, semi);
    rule = semi == std::string_view::npos ? std::string_view() : rule.substr(semi + 1);
    const std::size_t eq = part.find('=');
    if (eq == std::string_view::npos) return 0;
    const std::string_view key = part.substr(0, eq);
    const std::string_view value = part.substr(eq + 1);
    if (EqualsIgnoreCase(key, "FREQ")) {
      yearly = EqualsIgnoreCase(value, "YEARLY");
    } else if (EqualsIgnoreCase(key, "BYMONTH")) {
      if (!ParseInteger(value, &month) || month < 1 || month > 12) return 0;
    } else if (EqualsIgnoreCase(key, "BYMONTHDAY")) {
      if (!ParseInteger(value, &day) || day < 1 || day > 31) return 0;
    } else if (!EqualsIgnoreCase(key, "INTERVAL") && !EqualsIgnoreCase(key, "UNTIL") &&
               !EqualsIgnoreCase(key, "COUNT") && !EqualsIgnoreCase(key, "WKST")) {
      return 0;
    }
  }
  // A month day without a month recurs in every month.
  if (!yearly || (day != 0 && month == 0)) return 0;
  std::int64_t year = 0;
  int startMonth = 0;
  int startDay = 0;
  CivilFromDays(dtstart >= 0 ? dtstart / kSecondsPerDay : (dtstart + 1) / kSecondsPerDay - 1, &year,
                &startMonth, &startDay);
  return static_cast<int>((month != 0 ? month : startMonth) * 100 + (day != 0 ? day : startDay));
}

// Widens [first, last] by the period starts of an RDATE value list.
bool AddRdates(std::string_view value, WallSeconds* first, WallSeconds* last) {
  std::size_t i = 0;
  while (i <= value.size()) {
    std::size_t j = value.find(',', i);
    if (j == std::string_view::npos) j = value.size();
    std::string_view item = value.substr(i, j - i);
    const std::size_t slash = item.find('/');
    if (slash != std::string_view::npos) item = item.substr(0, slash);
    WallSeconds wall = 0;
    bool isDate = false;
    if (!ParseWallTime(item, &wall, &isDate)) return false;
    *first = std::min(*first, wall);
    *last = std::max(*last, wall);
    i = j + 1;
  }
  return true;
}

std::int64_t OffsetMagnitude(std::string_view value) {
  // "+hhmm" or "-hhmmss"
  int hours = 0;
  int minutes = 0;
  if (value.size() < 5 || !ReadDigits(value, 1, 2, &hours) || !ReadDigits(value, 3, 2, &minutes)) {
    return 0;
  }
  return hours * 3600 + minutes * 60 + 59;
}

// The line's property name is `name`.
bool HasName(std::string_view line, std::string_view name) {
  return line.size() > name.size() && (line[name.size()] == ':' || line[name.size()] == ';') &&
         StartsWithIgnoreCase(line, name);
}

}  // namespace

bool ParseWallTime(std::string_view value, WallSeconds* wall, bool* isDate) {
  int year = 0;
  int month = 0;
  int day = 0;
  if (!ReadDigits(value, 0, 4, &year) || !ReadDigits(value, 4, 2, &month) ||
      !ReadDigits(value, 6, 2, &day) || month < 1 || month > 12 || day < 1 || day > 31) {
    return false;
  }
  int hour = 0;
  int minute = 0;
  int second = 0;
  if (value.size() == 8) {
    *isDate = true;
  } else {
    if (value.size() < 15 || (value[8] != 'T' && value[8] != 't') ||
        !ReadDigits(value, 9, 2, &hour) || !ReadDigits(value, 11, 2, &minute) ||
        !ReadDigits(value, 13, 2, &second) ||
        (value.size() > 15 && !(value.size() == 16 && (value[15] == 'Z' || value[15] == 'z')))) {
      return false;
    }
    *isDate = false;
  }
  *wall = MakeLocalKey(year, month, day, hour, minute, second);
  return true;
}

bool ContentLineReader::Next(std::string_view* line, std::size_t* start) {
  const std::size_t size = text_.size();
  while (pos_ < size) {
    const std::size_t lineStart = pos_;
    const char* base = text_.data();
    const void* nl = std::memchr(base + pos_, '\n', size - pos_);
    std::size_t lineEnd = nl ? static_cast<const char*>(nl) - base : size;
    pos_ = nl ? lineEnd + 1 : size;
    std::size_t contentEnd = lineEnd;
    if (contentEnd > lineStart && base[contentEnd - 1] == '\r') --contentEnd;
    if (pos_ < size && (base[pos_] == ' ' || base[pos_] == '\t')) {
      unfolded_.assign(base + lineStart, contentEnd - lineStart);
      while (pos_ < size && (base[pos_] == ' ' || base[pos_] == '\t')) {
        const std::size_t partStart = pos_ + 1;
        const void* next = std::memchr(base + partStart, '\n', size - partStart);
        const std::size_t partEnd = next ? static_cast<const char*>(next) - base : size;
        pos_ = next ? partEnd + 1 : size;
        std::size_t partContentEnd = partEnd;
        if (partContentEnd > partStart && base[partContentEnd - 1] == '\r') --partContentEnd;
        unfolded_.append(base + partStart, partContentEnd - partStart);
      }
      *line = unfolded_;
      lastWasFolded_ = true;
    } else {
      *line = text_.substr(lineStart, contentEnd - lineStart);
      lastWasFolded_ = false;
    }
    if (line->empty()) continue;
    *start = lineStart;
    return true;
  }
  return false;
}

bool SplitContentLine(std::string_view line, std::string_view* name, std::string_view* params,
                      std::string_view* value) {
  std::size_t i = 0;
  while (i < line.size() && line[i] != ';' && line[i] != ':') ++i;
  if (i == line.size()) return false;
  *name = line.substr(0, i);
  const std::size_t paramStart = i;
  bool quoted = false;
  for (; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"')
      quoted = !quoted;
    else if (c == ':' && !quoted)
      break;
  }
  if (i == line.size()) return false;
  *params = line.substr(paramStart, i - paramStart);
  *value = line.substr(i + 1);
  return true;
}

std::string_view FindParameter(std::string_view params, std::string_view key) {
  std::size_t i = 0;
  while (i < params.size()) {
    if (params[i] != ';') {
      ++i;
      continue;
    }
    const std::size_t keyStart = i + 1;
    std::size_t eq = keyStart;
    while (eq < params.size() && params[eq] != '=' && params[eq] != ';') ++eq;
    if (eq == params.size() || params[eq] != '=') {
      i = eq;
      continue;
    }
    std::size_t valueStart = eq + 1;
    std::size_t valueEnd = valueStart;
    bool quoted = false;
    while (valueEnd < params.size() && (quoted || params[valueEnd] != ';')) {
      if (params[valueEnd] == '"') quoted = !quoted;
      ++valueEnd;
    }
    if (EqualsIgnoreCase(params.substr(keyStart, eq - keyStart), key)) {
      std::string_view v = params.substr(valueStart, valueEnd - valueStart);
      if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
      return v;
    }
    i = valueEnd;
  }
  return {};
}

ScannedCalendar ScanCalendarText(std::string_view text) {
  ScannedCalendar result;
  ContentLineReader reader(text);
  if (text.substr(0, 3) == "\xEF\xBB\xBF") reader.Skip(3);
  std::string_view line;
  std::size_t lineStart = 0;
  if (!reader.Next(&line, &lineStart) || !EqualsIgnoreCase(line, "BEGIN:VCALENDAR")) {
    return result;
  }
  result.isCalendar = true;
  // Reserved address space costs nothing until used, and spares copies while the list grows.
  result.events.reserve(text.size() / 256 + 16);
  // Open components: true for a VCALENDAR. Events and zones count only directly inside
  // calendars.
  std::vector<bool> open{true};
  int foreignDepth = 0;  // open components that are not VCALENDAR
  bool inEvent = false;
  bool inZone = false;
  std::size_t ownerDepth = 0;  // depth of the open event or zone
  ScannedEvent event;
  ScannedZone zone;
  bool dtstartKnown = false;
  bool haveDtstart = false;
  WallSeconds dtstart = 0;
  std::vector<std::string> rules;  // copies: a folded line lives only until the next one
  std::size_t ruleCount = 0;
  bool rdatesUnbounded = false;
  WallSeconds rdateFirst = kWallMax;
  WallSeconds rdateLast = kWallMin;

  while (reader.Next(&line, &lineStart)) {
    // Most lines are neither component bounds nor properties the index needs; only those
    // are split.
    const char c = Upper(line[0]);
    bool wanted = false;
    if (c == 'B' || c == 'E') {
      wanted = HasName(line, "BEGIN") || HasName(line, "END");
    } else if (inZone) {
      wanted = c == 'T' && (HasName(line, "TZID") || HasName(line, "TZOFFSETTO") ||
                            HasName(line, "TZOFFSETFROM"));
    } else if (inEvent && open.size() == ownerDepth) {
      wanted = (c == 'D' && HasName(line, "DTSTART")) ||
               (c == 'R' && (HasName(line, "RRULE") || HasName(line, "RDATE") ||
                             HasName(line, "RECURRENCE-ID"))) ||
               (c == 'U' && HasName(line, "UID")) || (c == 'S' && HasName(line, "SEQUENCE"));
    }
    if (!wanted) continue;
    std::string_view name;
    std::string_view params;
    std::string_view value;
    if (!SplitContentLine(line, &name, &params, &value)) continue;
    if (EqualsIgnoreCase(name, "BEGIN")) {
      if (open.size() >= kMaxNesting) break;
      const bool isCalendar = EqualsIgnoreCase(value, "VCALENDAR");
      if (foreignDepth == 0 && !inEvent && !inZone) {
        if (EqualsIgnoreCase(value, "VEVENT")) {
          inEvent = true;
          event = ScannedEvent();
          event.begin = lineStart;
          haveDtstart = false;
          dtstartKnown = false;
          ruleCount = 0;
          rdatesUnbounded = false;
          rdateFirst = kWallMax;
          rdateLast = kWallMin;
          ownerDepth = open.size() + 1;
        } else if (EqualsIgnoreCase(value, "VTIMEZONE")) {
          inZone = true;
          zone = ScannedZone();
          zone.begin = lineStart;
          ownerDepth = open.size() + 1;
        }
      }
      open.push_back(isCalendar);
      if (!isCalendar) ++foreignDepth;
      continue;
    }
    if (EqualsIgnoreCase(name, "END")) {
      if (open.empty()) continue;
      const std::size_t depth = open.size();
      if (!open.back()) --foreignDepth;
      open.pop_back();
      if (depth != ownerDepth) continue;
      if (inEvent) {
        inEvent = false;
        event.end = reader.position();
        if (!haveDtstart && !event.hasRecurrenceId) continue;
        if (!haveDtstart) {
          dtstart = event.recurrenceId;
          dtstartKnown = event.recurrenceId != kWallMin;
        }
        event.recurring =
            !event.hasRecurrenceId && (ruleCount > 0 || rdateLast != kWallMin || rdatesUnbounded);
        if (!dtstartKnown) {
          event.first = kWallMin;
          event.last = kWallMax;
        } else if (!event.recurring) {
          event.first = event.last = dtstart;
        } else {
          event.first = dtstart;
          event.last = dtstart;
          for (std::size_t i = 0; i < ruleCount; ++i) {
            event.last = std::max(event.last, RuleBound(rules[i], dtstart, true));
          }
          if (ruleCount == 1 && rdateLast == kWallMin && !rdatesUnbounded) {
            event.yearlyDate = PlainYearlyDate(rules[0], dtstart);
          }
          if (rdatesUnbounded) {
            event.first = kWallMin;
            event.last = kWallMax;
          } else if (rdateLast != kWallMin) {
            event.first = std::min(event.first, rdateFirst);
            event.last = std::max(event.last, rdateLast);
          }
        }
        result.events.push_back(std::move(event));
      } else if (inZone) {
        inZone = false;
        zone.end = reader.position();
        if (!zone.tzid.empty()) result.zones.push_back(std::move(zone));
      }
      continue;
    }
    if (inZone) {
      if (open.size() == ownerDepth && EqualsIgnoreCase(name, "TZID")) {
        zone.tzid.assign(value);
      } else if (EqualsIgnoreCase(name, "TZOFFSETTO") || EqualsIgnoreCase(name, "TZOFFSETFROM")) {
        result.largestOffsetSeconds = std::max(result.largestOffsetSeconds, OffsetMagnitude(value));
      }
      continue;
    }
    if (!inEvent || open.size() != ownerDepth) continue;
    if (EqualsIgnoreCase(name, "DTSTART")) {
      if (haveDtstart) continue;
      haveDtstart = true;
      bool isDate = false;
      dtstartKnown = ParseWallTime(value, &dtstart, &isDate);
    } else if (EqualsIgnoreCase(name, "RRULE")) {
      if (ruleCount == rules.size()) rules.emplace_back();
      rules[ruleCount++].assign(value);
    } else if (EqualsIgnoreCase(name, "RDATE")) {
      if (!AddRdates(value, &rdateFirst, &rdateLast)) rdatesUnbounded = true;
    } else if (EqualsIgnoreCase(name, "RECURRENCE-ID")) {
      event.hasRecurrenceId = true;
      event.thisAndFuture = EqualsIgnoreCase(FindParameter(params, "RANGE"), "THISANDFUTURE");
      bool isDate = false;
      if (!ParseWallTime(value, &event.recurrenceId, &isDate)) event.recurrenceId = kWallMin;
    } else if (EqualsIgnoreCase(name, "UID")) {
      if (reader.lastWasFolded()) {
        event.uid = result.foldedTexts.emplace_back(value);
      } else {
        event.uid = value;
      }
    } else if (EqualsIgnoreCase(name, "SEQUENCE")) {
      if (!ParseInteger(value, &event.sequence)) event.sequence = 0;
    }
  }
  return result;
}

}  // namespace wendalore
