#include "platform/appointments/recurrence_rule.h"

#include <libical/ical.h>

#include <cctype>
#include <cstdlib>
#include <string>

#include "platform/appointments/content_line.h"
#include "platform/appointments/libical_handles.h"

namespace wendalore {
namespace {

// The numbers are read as C's strtol reads them, as libical does: blanks and a sign before the
// digits, the longest run of digits, and what follows left over.
long ReadLong(std::string_view text, std::size_t* used) {
  // Most items start with a few digits, or none ("2TH", "WE"), after no blank or sign: they
  // need no copy.
  if (!text.empty() && text[0] != '+' && text[0] != '-' &&
      std::isspace(static_cast<unsigned char>(text[0])) == 0) {
    constexpr std::size_t kPlainDigits = 9;
    long value = 0;
    std::size_t i = 0;
    while (i < text.size() && i <= kPlainDigits && text[i] >= '0' && text[i] <= '9') {
      value = value * 10 + (text[i++] - '0');
    }
    if (i <= kPlainDigits) {
      *used = i;
      return value;
    }
  }
  const std::string copy(text);
  char* end = nullptr;
  const long value = std::strtol(copy.c_str(), &end, 10);
  *used = static_cast<std::size_t>(end - copy.c_str());
  return value;
}

int ReadInt(std::string_view text) {
  std::size_t used = 0;
  return static_cast<int>(ReadLong(text, &used));
}

int WeekdayNamed(std::string_view name) {
  static constexpr std::string_view kNames[] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};
  for (int i = 0; i < 7; ++i) {
    if (EqualsIgnoreCase(name, kNames[i])) return kSunday + i;
  }
  return kNoWeekday;
}

Frequency FrequencyNamed(std::string_view name) {
  static constexpr std::pair<std::string_view, Frequency> kNames[] = {
      {"SECONDLY", Frequency::kSecondly}, {"MINUTELY", Frequency::kMinutely},
      {"HOURLY", Frequency::kHourly},     {"DAILY", Frequency::kDaily},
      {"WEEKLY", Frequency::kWeekly},     {"MONTHLY", Frequency::kMonthly},
      {"YEARLY", Frequency::kYearly}};
  for (const auto& [text, freq] : kNames) {
    if (EqualsIgnoreCase(name, text)) return freq;
  }
  return Frequency::kNone;
}

// libical keeps BYDAY in week order from WKST; the iterator relies on it.
void SortDays(RecurrenceRule* rule) {
  std::vector<short>& days = rule->byDay;
  const auto place = [rule](short entry) {
    return (DayEntryWeekday(entry) - rule->weekStart + 7) % 7;
  };
  for (std::size_t i = 0; i < days.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (place(days[j]) > place(days[i])) std::swap(days[j], days[i]);
    }
  }
}

// Calls read(item) for each item of a comma-separated list; false as soon as one is refused.
template <typename Read>
bool ReadList(std::string_view value, Read read) {
  std::size_t i = 0;
  while (true) {
    const std::size_t comma = value.find(',', i);
    const std::size_t end = comma == std::string_view::npos ? value.size() : comma;
    if (!read(value.substr(i, end - i))) return false;
    if (comma == std::string_view::npos) return true;
    i = comma + 1;
  }
}

// A BY list of numbers. `lowest` is -1 for lists that count from the end too (each entry
// within (-size, size) and not 0), 0 for lists from 0 (within [0, size - 1)), 1 for lists from 1
// (within [1, size)); `size` is libical's room for the list and its end mark.
bool ReadNumbers(std::string_view value, int lowest, int size, bool isMonthList,
                 std::vector<short>* out) {
  const int limit = lowest == 0 ? size - 1 : size;
  return ReadList(value, [&](std::string_view item) {
    if (static_cast<int>(out->size()) + 1 >= size) return false;
    std::size_t used = 0;
    int v = static_cast<int>(ReadLong(item, &used));
    const bool inRange = v < 0 ? lowest < 0 && v > -limit : v > 0 ? v < limit : lowest == 0;
    if (!inRange) return false;
    if (used < item.size()) {
      if (!isMonthList || item.substr(used) != "L" || !icalrecurrencetype_rscale_is_supported()) {
        return false;
      }
      v |= kLeapMonth;
    }
    out->push_back(static_cast<short>(v));
    return true;
  });
}

// BYDAY: weekdays with an optional ordinal, as Outlook also writes them ("2 TH", "MO, FR").
bool ReadDays(std::string_view value, RecurrenceRule* rule) {
  const bool read = ReadList(value, [rule](std::string_view item) {
    if (rule->byDay.size() + 1 >= ICAL_BY_DAY_SIZE) return false;
    std::size_t used = 0;
    // libical keeps the ordinal in a signed char (Novell writes 255SU for -1SU).
    auto ordinal = static_cast<signed char>(ReadLong(item, &used));
    int sign = 1;
    if (ordinal < 0) {
      ordinal = static_cast<signed char>(-ordinal);
      sign = -1;
    }
    std::string_view name = item.substr(used);
    if (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    const int weekday = WeekdayNamed(name);
    if (weekday == kNoWeekday || ordinal >= ICAL_BY_WEEKNO_SIZE) return false;
    rule->byDay.push_back(static_cast<short>(sign * (weekday + 8 * ordinal)));
    return true;
  });
  if (read) SortDays(rule);
  return read;
}

bool Digits(std::string_view text, std::size_t at, std::size_t count, int* value) {
  int v = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
  }
  *value = v;
  return true;
}

// UNTIL in the plain forms ("yyyymmdd", "yyyymmddThhmmss" with or without "Z"), read as
// libical reads them; false for any other text, which libical is left to read.
bool ReadPlainUntil(std::string_view value, RuleTime* until) {
  const std::size_t size = value.size();
  if (size != 8 && size != 15 && !(size == 16 && value[15] == 'Z')) return false;
  RuleTime t;
  if (!Digits(value, 0, 4, &t.year) || !Digits(value, 4, 2, &t.month) ||
      !Digits(value, 6, 2, &t.day)) {
    return false;
  }
  t.isDate = size == 8;
  if (!t.isDate && (value[8] != 'T' || !Digits(value, 9, 2, &t.hour) ||
                    !Digits(value, 11, 2, &t.minute) || !Digits(value, 13, 2, &t.second))) {
    return false;
  }
  t.isUtc = size == 16;
  *until = t;
  return true;
}

bool ReadUntil(std::string_view value, RecurrenceRule* rule) {
  RuleTime plain;
  if (ReadPlainUntil(value, &plain)) {
    // libical's null time, all zero, is no UNTIL.
    if (plain.year == 0 && plain.month == 0 && plain.day == 0 && plain.hour == 0 &&
        plain.minute == 0 && plain.second == 0) {
      return false;
    }
    rule->hasUntil = true;
    rule->until = plain;
    return true;
  }
  const std::string copy(value);
  const icaltimetype t = icaltime_from_string(copy.c_str());
  icalerror_clear_errno();
  if (icaltime_is_null_time(t)) return false;
  rule->hasUntil = true;
  rule->until = RuleTimeOf(t);
  return true;
}

// A BY part of numbers; false when it spoils the rule, or is no such part.
bool ReadNumberPart(std::string_view name, std::string_view value, RecurrenceRule* rule) {
  const struct {
    std::string_view key;
    std::vector<short>* list;
    int lowest;
    int size;
  } lists[] = {
      {"BYSECOND", &rule->bySecond, 0, ICAL_BY_SECOND_SIZE},
      {"BYMINUTE", &rule->byMinute, 0, ICAL_BY_MINUTE_SIZE},
      {"BYHOUR", &rule->byHour, 0, ICAL_BY_HOUR_SIZE},
      {"BYMONTHDAY", &rule->byMonthDay, -1, ICAL_BY_MONTHDAY_SIZE},
      {"BYYEARDAY", &rule->byYearDay, -1, ICAL_BY_YEARDAY_SIZE},
      {"BYWEEKNO", &rule->byWeekNo, -1, ICAL_BY_WEEKNO_SIZE},
      {"BYMONTH", &rule->byMonth, 1, ICAL_BY_MONTH_SIZE},
      {"BYSETPOS", &rule->bySetPos, -1, ICAL_BY_SETPOS_SIZE},
  };
  for (const auto& list : lists) {
    if (!EqualsIgnoreCase(name, list.key)) continue;
    return list.list->empty() &&
           ReadNumbers(value, list.lowest, list.size, list.list == &rule->byMonth, list.list);
  }
  return false;
}

// One NAME=VALUE part; false when it spoils the rule.
bool ReadPart(std::string_view name, std::string_view value, RecurrenceRule* rule) {
  const auto is = [name](std::string_view key) { return EqualsIgnoreCase(name, key); };
  if (is("FREQ")) {
    if (rule->freq != Frequency::kNone) return false;
    rule->freq = FrequencyNamed(value);
    return rule->freq != Frequency::kNone;
  }
  if (is("RSCALE")) {
    if (rule->scale != RuleScale::kNone) return false;
    rule->scale = EqualsIgnoreCase(value, "GREGORIAN") ? RuleScale::kGregorian : RuleScale::kOther;
    return true;
  }
  if (is("SKIP")) {
    if (rule->skip != RuleSkip::kOmit) return false;
    if (EqualsIgnoreCase(value, "BACKWARD")) {
      rule->skip = RuleSkip::kBackward;
    } else if (EqualsIgnoreCase(value, "FORWARD")) {
      rule->skip = RuleSkip::kForward;
    } else if (!EqualsIgnoreCase(value, "OMIT")) {
      return false;
    }
    return true;
  }
  if (is("COUNT")) {
    // Exporters write COUNT=-1 (or 0) for "no count", often beside an UNTIL: it says nothing.
    const int count = ReadInt(value);
    if (count < 1) return true;
    if (rule->count > 0) return false;
    rule->count = count;
    return true;
  }
  if (is("UNTIL")) return !rule->hasUntil && ReadUntil(value, rule);
  if (is("INTERVAL")) {
    if (rule->interval > 1) return false;
    rule->interval = static_cast<short>(ReadInt(value));
    return rule->interval >= 1;
  }
  if (is("WKST")) {
    if (rule->weekStart != kMonday) return false;
    rule->weekStart = WeekdayNamed(value);
    if (rule->weekStart == kNoWeekday) return false;
    SortDays(rule);
    return true;
  }
  if (is("BYDAY")) return rule->byDay.empty() && ReadDays(value, rule);
  return ReadNumberPart(name, value, rule);
}

void Reset(RecurrenceRule* rule) {
  rule->freq = Frequency::kNone;
  rule->count = 0;
  rule->hasUntil = false;
  rule->until = RuleTime{};
  rule->interval = 1;
  rule->weekStart = kMonday;
  rule->scale = RuleScale::kNone;
  rule->skip = RuleSkip::kOmit;
  for (std::vector<short>* list :
       {&rule->bySecond, &rule->byMinute, &rule->byHour, &rule->byDay, &rule->byMonthDay,
        &rule->byYearDay, &rule->byWeekNo, &rule->byMonth, &rule->bySetPos}) {
    list->clear();
  }
}

}  // namespace

std::int64_t LongestPeriod(Frequency freq) {
  switch (freq) {
    case Frequency::kSecondly:
      return 1;
    case Frequency::kMinutely:
      return 60;
    case Frequency::kHourly:
      return 3600;
    case Frequency::kDaily:
      return kSecondsPerDay;
    case Frequency::kWeekly:
      return kSecondsPerWeek;
    case Frequency::kMonthly:
      return 31 * kSecondsPerDay;
    case Frequency::kYearly:
      return 366 * kSecondsPerDay;
    case Frequency::kNone:
      break;
  }
  return 0;
}

bool ReadRecurrenceRule(std::string_view text, RecurrenceRule* rule) {
  Reset(rule);
  text = text.substr(0, text.find('\0'));
  const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (true) {
    const std::size_t semi = text.find(';');
    const std::string_view part = text.substr(0, semi);
    const std::size_t eq = part.find('=');
    if (eq == std::string_view::npos) {
      if (!part.empty()) break;  // spoils the rule
      return rule->freq != Frequency::kNone;
    }
    if (!ReadPart(part.substr(0, eq), part.substr(eq + 1), rule)) break;
    if (semi == std::string_view::npos) return rule->freq != Frequency::kNone;
    text.remove_prefix(semi + 1);
  }
  Reset(rule);
  return false;
}

}  // namespace wendalore
