#include "platform/appointments/rule_span.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace wendalore {
namespace {

// UNTIL as a wall-clock bound (a DATE includes its whole day); kWallMax for fields outside
// their ranges, which libical reads in ways of its own.
WallSeconds UntilBound(const RuleTime& t) {
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour < 0 || t.hour > 23 ||
      t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 60 || t.year < 0) {
    return kWallMax;
  }
  const WallSeconds wall = MakeLocalKey(t.year, t.month, t.day, t.hour, t.minute, t.second);
  return t.isDate ? wall + kSecondsPerDay : wall;
}

// Periods that may pass without an occurrence for each one that has one, for the parts that
// this bound understands; nothing for the others.
std::optional<std::int64_t> PeriodsPerOccurrence(const RecurrenceRule& rule, WallSeconds dtstart) {
  const bool byDay = !rule.byDay.empty();
  const bool byMonth = !rule.byMonth.empty();
  const bool byMonthDay = !rule.byMonthDay.empty();
  const bool byOther = !rule.bySecond.empty() || !rule.byMinute.empty() || !rule.byHour.empty() ||
                       !rule.byYearDay.empty() || !rule.byWeekNo.empty() ||
                       !rule.bySetPos.empty() ||
                       std::any_of(rule.byMonthDay.begin(), rule.byMonthDay.end(),
                                   [](short d) { return d > 28 || d < -28; }) ||
                       std::any_of(rule.byMonth.begin(), rule.byMonth.end(),
                                   [](short m) { return (m & kLeapMonth) != 0; });
  const bool farOrdinal = std::any_of(rule.byDay.begin(), rule.byDay.end(), [](short d) {
    return DayEntryOrdinal(d) > 4 || DayEntryOrdinal(d) < -4;
  });
  if (!byDay && !byMonth && !byMonthDay && !byOther) {
    std::int64_t year = 0;
    int month = 0;
    int day = 0;
    CivilFromDays(DayOf(dtstart), &year, &month, &day);
    if (rule.freq == Frequency::kMonthly && day > 28) return 12;
    if (rule.freq == Frequency::kYearly && month == 2 && day == 29) return 400;
    return 1;
  }
  // Weekdays on given month days (Friday the 13th) meet only now and then.
  if (byOther || farOrdinal || (byDay && byMonthDay)) return std::nullopt;
  if (rule.freq == Frequency::kWeekly && !byMonth && !byMonthDay) return 1;
  if (rule.freq == Frequency::kMonthly) return byMonth ? 12 : 1;
  if (rule.freq == Frequency::kYearly) return 1;
  return std::nullopt;
}

}  // namespace

WallSeconds RuleBound(const RecurrenceRule& rule, WallSeconds dtstart) {
  if (rule.freq == Frequency::kNone) return dtstart;  // no occurrences of its own
  if (rule.hasUntil) return UntilBound(rule.until);
  if (rule.count <= 0) return kWallMax;
  const std::optional<std::int64_t> periods = PeriodsPerOccurrence(rule, dtstart);
  if (!periods) return kWallMax;
  // Keep the product far from overflow: such a bound is no bound at all.
  if (rule.count > 10'000'000 || rule.interval > 1'000'000) return kWallMax;
  const double span = static_cast<double>(rule.count) * static_cast<double>(rule.interval) *
                      static_cast<double>(*periods) * static_cast<double>(LongestPeriod(rule.freq));
  if (span > 1e15) return kWallMax;
  return SaturatingAdd(dtstart, static_cast<std::int64_t>(span));
}

int RuleYearlyDate(const RecurrenceRule& rule, WallSeconds dtstart) {
  if (rule.freq != Frequency::kYearly || rule.scale != RuleScale::kNone ||
      rule.skip != RuleSkip::kOmit || !rule.bySecond.empty() || !rule.byMinute.empty() ||
      !rule.byHour.empty() || !rule.byDay.empty() || !rule.byYearDay.empty() ||
      !rule.byWeekNo.empty() || !rule.bySetPos.empty() || rule.byMonth.size() > 1 ||
      rule.byMonthDay.size() > 1) {
    return 0;
  }
  const int month = rule.byMonth.empty() ? 0 : rule.byMonth[0];
  const int day = rule.byMonthDay.empty() ? 0 : rule.byMonthDay[0];
  // A month day without a month recurs in every month.
  if (month > 12 || day < 0 || (day != 0 && month == 0)) return 0;
  std::int64_t year = 0;
  int startMonth = 0;
  int startDay = 0;
  CivilFromDays(DayOf(dtstart), &year, &startMonth, &startDay);
  // DTSTART is the first occurrence even off the rule's date.
  if ((month != 0 && month != startMonth) || (day != 0 && day != startDay)) return 0;
  return startMonth * 100 + startDay;
}

}  // namespace wendalore
