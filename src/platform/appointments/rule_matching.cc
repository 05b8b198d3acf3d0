#include "platform/appointments/rule_matching.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/local_time.h"

namespace wendalore {
namespace {

// The Gregorian calendar repeats itself, weekdays and all, every 400 years: the periods a rule
// visits are looked at within one such cycle, laid from this year on.
constexpr int kCycleYears = 400;
constexpr int kCycleMonths = kCycleYears * 12;
constexpr std::int64_t kCycleBase = 2000;

// libical's weekday numbers: 1 for Sunday to 7 for Saturday.
int WeekdayNumber(std::int64_t days) { return WeekdayOfDays(days) + kSunday; }

// What a month's days depend on: its length and the weekday it begins with.
struct MonthKind {
  std::uint8_t length;
  std::uint8_t first;
};

// The months of the cycle, from January 2000.
constexpr std::array<MonthKind, kCycleMonths> MonthsOfTheCycle() {
  constexpr std::uint8_t kLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  std::array<MonthKind, kCycleMonths> months{};
  int weekday = kSaturday;  // 1 January 2000
  for (int y = 0; y < kCycleYears; ++y) {
    const int year = static_cast<int>(kCycleBase) + y;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    for (int m = 0; m < 12; ++m) {
      const std::uint8_t length = m == 1 && leap ? 29 : kLengths[m];
      months[y * 12 + m] = {length, static_cast<std::uint8_t>(weekday)};
      weekday = (weekday - kSunday + length) % 7 + kSunday;
    }
  }
  return months;
}

constexpr std::array<MonthKind, kCycleMonths> kCycle = MonthsOfTheCycle();

// Days of a period, bit n for its day n (from 1).
using Days = std::bitset<367>;

struct Date {
  std::int64_t year;
  int month;
  int day;
};

Date DateOf(WallSeconds wall) {
  Date date{};
  CivilFromDays(DayOf(wall), &date.year, &date.month, &date.day);
  return date;
}

std::int64_t CycleYear(std::int64_t year) {
  return (year % kCycleYears + kCycleYears) % kCycleYears;
}

// The days of a span of `length` days, its first a `first` weekday, that BYDAY names; ordinals
// count within the span.
Days DaysByWeekday(const std::vector<short>& byDay, int length, int first) {
  Days days;
  const int last = (first - kSunday + length - 1) % 7 + kSunday;
  for (const short entry : byDay) {
    const int weekday = DayEntryWeekday(entry);
    if (weekday < kSunday || weekday > kSaturday) continue;
    const int ordinal = DayEntryOrdinal(entry);
    const int firstMatch = (weekday + 7 - first) % 7 + 1;
    const int lastMatch = length - (last + 7 - weekday) % 7;
    if (ordinal == 0) {
      for (int day = firstMatch; day <= length; day += 7) days.set(day);
    } else if (ordinal > 0) {
      const int day = firstMatch + (ordinal - 1) * 7;
      if (day <= lastMatch) days.set(day);
    } else {
      const int day = lastMatch + (ordinal + 1) * 7;
      if (day >= firstMatch) days.set(day);
    }
  }
  return days;
}

// Whether BYSETPOS keeps one of `days`. `total` is what libical counts positions from the end
// by: a month day listed twice counts twice.
bool KeepsAny(const Days& days, int total, const std::vector<short>& bySetPos) {
  if (bySetPos.empty()) return days.any();
  const int count = static_cast<int>(days.count());
  return std::any_of(bySetPos.begin(), bySetPos.end(), [&](short p) {
    return (p > 0 && p <= count) || (p < 0 && total + p >= 0 && total + p < count);
  });
}

// Sets the days of a period of `length` days that `listed` names (counted from its end when
// negative), from `offset` on; false when SKIP moves one the period lacks to a day of its own
// choosing.
bool SetListedDays(const RecurrenceRule& rule, const std::vector<short>& listed, int length,
                   int offset, Days* days, int* total) {
  for (const short d : listed) {
    if (std::abs(d) > length) {
      if (rule.skip != RuleSkip::kOmit) return false;
      continue;
    }
    days->set(offset + (d > 0 ? d : length + 1 + d));
    ++*total;
  }
  return true;
}

// A month of `length` days starting on weekday `first`, as a monthly rule expands it.
bool MonthHasDay(const RecurrenceRule& rule, int startDay, int length, int first) {
  Days days;
  int total = 0;
  // Without BYMONTHDAY the month day is DTSTART's, unless BYDAY takes its place.
  if (rule.byDay.empty() || !rule.byMonthDay.empty()) {
    const std::vector<short> own{static_cast<short>(startDay)};
    if (!SetListedDays(rule, rule.byMonthDay.empty() ? own : rule.byMonthDay, length, 0, &days,
                       &total)) {
      return true;
    }
  }
  if (!rule.byDay.empty()) {
    const Days named = DaysByWeekday(rule.byDay, length, first);
    days = rule.byMonthDay.empty() ? named : days & named;
    total = static_cast<int>(days.count());
  }
  return KeepsAny(days, total, rule.bySetPos);
}

bool MonthlyMatches(const RecurrenceRule& rule, WallSeconds dtstart) {
  const auto [year, month, day] = DateOf(dtstart);
  // By the kind of month: its length and the weekday it begins with. 0 not known yet, 1 yes, 2 no.
  std::int8_t known[32][8] = {};
  bool inMonths[13] = {};
  for (const short m : rule.byMonth) {
    if (m >= 1 && m <= 12) inMonths[m] = true;  // a leap month never comes
  }
  const int step = std::max(rule.interval, 1) % kCycleMonths;
  const int start = static_cast<int>(CycleYear(year)) * 12 + (month - 1);
  int r = start;
  do {
    // Months outside BYMONTH are stepped over.
    if (rule.byMonth.empty() || inMonths[r % 12 + 1]) {
      const MonthKind kind = kCycle[r];
      std::int8_t& memo = known[kind.length][kind.first];
      if (memo == 0) memo = MonthHasDay(rule, day, kind.length, kind.first) ? 1 : 2;
      if (memo == 1) return true;
    }
    r = (r + step) % kCycleMonths;
  } while (r != start);
  return false;
}

// The month of a year's BYMONTH entry, 0 for one the Gregorian calendar lacks (13, a leap
// month).
int GregorianMonth(short entry) { return entry >= 1 && entry <= 12 ? entry : 0; }

// The days BYDAY names in a year: within each month of BYMONTH, else within the whole year.
// `total` as libical counts them.
void YearDaysByWeekday(const RecurrenceRule& rule, std::int64_t year, std::int64_t jan1, int length,
                       const Days& monthDays, Days* days, int* total) {
  const bool limiting = !rule.byMonthDay.empty();
  if (rule.byMonth.empty()) {
    const Days named = DaysByWeekday(rule.byDay, length, WeekdayNumber(jan1));
    *days = limiting ? monthDays & named : named;
    *total = static_cast<int>(days->count());
    return;
  }
  *days = monthDays;
  *total = 0;
  for (const short entry : rule.byMonth) {
    const int month = GregorianMonth(entry);
    if (month == 0) continue;  // a month the calendar lacks, as the arithmetic reads it
    const std::int64_t begin = DaysFromCivil(year, month, 1);
    const int monthLength = DaysInMonthOfYear(year, month);
    const int offset = static_cast<int>(begin - jan1);
    const Days named = DaysByWeekday(rule.byDay, monthLength, WeekdayNumber(begin));
    for (int d = 1; d <= monthLength; ++d) {
      const bool kept = named[d] && (!limiting || monthDays[offset + d]);
      days->set(offset + d, kept);
      if (kept) ++*total;
    }
  }
}

// A year as a yearly rule expands it.
bool YearHasDay(const RecurrenceRule& rule, int startMonth, int startDay, std::int64_t year) {
  const int length = IsLeapYear(year) ? 366 : 365;
  const std::int64_t jan1 = DaysFromCivil(year, 1, 1);
  Days days;
  int total = 0;
  if (!rule.byYearDay.empty()) {
    // libical takes year days with weekdays only, and refuses the rest.
    if (!rule.byWeekNo.empty() || !rule.byMonth.empty() || !rule.byMonthDay.empty()) return true;
    if (!SetListedDays(rule, rule.byYearDay, length, 0, &days, &total)) return true;
    if (!rule.byDay.empty()) {
      days &= DaysByWeekday(rule.byDay, length, WeekdayNumber(jan1));
      total = static_cast<int>(days.count());
    }
    return KeepsAny(days, total, rule.bySetPos);
  }
  if (!rule.byWeekNo.empty()) {
    // Weeks 1 to 53 exist (53 in some years); which of their days count is left to libical.
    return std::any_of(rule.byWeekNo.begin(), rule.byWeekNo.end(),
                       [](short n) { return n >= -53 && n <= 53; });
  }
  // Without BYMONTH the month is DTSTART's, without BYMONTHDAY so is the day, unless BYDAY takes
  // its place.
  if (rule.byDay.empty() || !rule.byMonthDay.empty()) {
    const std::vector<short> ownMonth{static_cast<short>(startMonth)};
    const std::vector<short> ownDay{static_cast<short>(startDay)};
    for (const short entry : rule.byMonth.empty() ? ownMonth : rule.byMonth) {
      const int month = GregorianMonth(entry);
      if (month == 0) {
        if (rule.skip != RuleSkip::kOmit) return true;
        continue;
      }
      const int offset = static_cast<int>(DaysFromCivil(year, month, 1) - jan1);
      if (!SetListedDays(rule, rule.byMonthDay.empty() ? ownDay : rule.byMonthDay,
                         DaysInMonthOfYear(year, month), offset, &days, &total)) {
        return true;
      }
    }
  }
  if (!rule.byDay.empty()) {
    const Days monthDays = days;
    YearDaysByWeekday(rule, year, jan1, length, monthDays, &days, &total);
  }
  return KeepsAny(days, total, rule.bySetPos);
}

bool YearlyMatches(const RecurrenceRule& rule, WallSeconds dtstart) {
  const auto [year, month, day] = DateOf(dtstart);
  // By the kind of year: leap or not, and the weekday it begins with.
  std::int8_t known[2][8] = {};
  const int step = std::max(rule.interval, 1) % kCycleYears;
  const int start = static_cast<int>(CycleYear(year));
  int y = start;
  do {
    const bool leap = kCycle[y * 12 + 1].length == 29;
    std::int8_t& memo = known[leap ? 1 : 0][kCycle[y * 12].first];
    if (memo == 0) memo = YearHasDay(rule, month, day, kCycleBase + y) ? 1 : 2;
    if (memo == 1) return true;
    y = (y + step) % kCycleYears;
  } while (y != start);
  return false;
}

// Rules finer than monthly: BYMONTH, BYMONTHDAY, BYYEARDAY and BYDAY only let candidate times
// through. Whether a day of the calendar passes them all; ordinals and days counted from the end
// are taken as the calendar means them, whatever libical makes of them.
bool SomeDayPasses(const RecurrenceRule& rule) {
  bool inMonths[13] = {};
  bool monthDays[64] = {};  // day + 31
  bool yearDays[734] = {};  // day + 366
  bool weekdays[8] = {};
  for (const short m : rule.byMonth) {
    if (m >= 1 && m <= 12) inMonths[m] = true;
  }
  for (const short d : rule.byMonthDay) {
    if (d >= -31 && d <= 31) monthDays[d + 31] = true;
  }
  for (const short d : rule.byYearDay) {
    if (d >= -366 && d <= 366) yearDays[d + 366] = true;
  }
  for (const short entry : rule.byDay) weekdays[DayEntryWeekday(entry) & 7] = true;
  // Every kind of year (leap or not, beginning on each weekday) comes within 28 years.
  bool seen[2][8] = {};
  for (int y = 0; y < 28; ++y) {
    const MonthKind* months = &kCycle[y * 12];
    const bool leap = months[1].length == 29;
    if (seen[leap ? 1 : 0][months[0].first]) continue;
    seen[leap ? 1 : 0][months[0].first] = true;
    const int length = leap ? 366 : 365;
    int yearDay = 0;
    for (int month = 1; month <= 12; ++month) {
      const int monthLength = months[month - 1].length;
      for (int day = 1; day <= monthLength; ++day) {
        const int weekday = (months[month - 1].first - kSunday + day - 1) % 7 + kSunday;
        ++yearDay;
        if ((rule.byMonth.empty() || inMonths[month]) &&
            (rule.byMonthDay.empty() || monthDays[day + 31] ||
             monthDays[day - monthLength - 1 + 31]) &&
            (rule.byYearDay.empty() || yearDays[yearDay + 366] ||
             yearDays[yearDay - length - 1 + 366]) &&
            (rule.byDay.empty() || weekdays[weekday])) {
          return true;
        }
      }
    }
  }
  return false;
}

}  // namespace

bool RuleNeverMatches(const RecurrenceRule& rule, WallSeconds dtstart) {
  switch (rule.freq) {
    case Frequency::kNone:
      return false;
    case Frequency::kMonthly:
      return !MonthlyMatches(rule, dtstart);
    case Frequency::kYearly:
      return !YearlyMatches(rule, dtstart);
    default:
      return !SomeDayPasses(rule);
  }
}

}  // namespace wendalore
