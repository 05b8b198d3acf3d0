// The one date type of the program and its calendar arithmetic.
//
// A `CivilDate` is a day of the Gregorian calendar with its full leap-year rule (every fourth
// year, but not the hundredth unless it is also the four-hundredth), from 1 January 1583, the
// first whole year of that calendar, to 31 December 9999, the last year a four-digit year field
// writes. Every date the program meets is one of these: the clock's day, a day moved by whole
// months or days, the cells of a month, an appointment's day. Arithmetic never leaves the range:
// a step past either end stays at that end. Weekday 0 is Sunday.
#pragma once

#include <chrono>
#include <compare>
#include <cstdint>
#include <optional>

#include "platform/types.h"

namespace wendalore {

class CivilDate {
 public:
  static constexpr int kFirstYear = 1583;
  static constexpr int kLastYear = 9999;

  // 1 January of the first year.
  constexpr CivilDate() = default;

  // The date of those numbers; none when they name no day of the range (month outside 1-12, a
  // day not in the month, a year outside 1583-9999).
  static std::optional<CivilDate> Of(std::int64_t year, std::int64_t month, std::int64_t day);
  // The date of those numbers, each held to its range first: the year to 1583-9999, the month to
  // 1-12 and the day to the length of that month.
  static CivilDate Clamped(std::int64_t year, std::int64_t month, std::int64_t day);
  static constexpr CivilDate First() { return CivilDate(); }
  static CivilDate Last();

  int Year() const;
  int Month() const;  // 1 January ... 12 December
  int Day() const;    // of the month, from 1
  int Weekday() const;  // 0 Sunday ... 6 Saturday
  int DaysInMonth() const;  // 28-31

  // Which occurrence of its weekday in the month the date is, as weekday + 7 x ((day - 1) / 7):
  // the second Monday of a month has the code 8, the third Monday 15.
  int WeekdayOrdinalCode() const;
  // The ISO 8601 week number (1-53): a week belongs to the year that holds its Thursday.
  int IsoWeekNumber() const;

  // The date `days` days on (earlier when negative), held to the range.
  CivilDate AddDays(std::int64_t days) const;
  // The same day `months` whole months on (earlier when negative), any year boundary crossed;
  // a day the target month lacks becomes its last day. Held to the first and last months.
  CivilDate ShiftMonths(std::int64_t months) const;
  // The 1st and the last day of the date's month.
  CivilDate FirstOfMonth() const;
  CivilDate LastOfMonth() const;

  // Days since 1 January 1970, the form std::chrono counts in.
  std::chrono::sys_days SysDays() const { return days_; }

  friend auto operator<=>(const CivilDate&, const CivilDate&) = default;

 private:
  constexpr explicit CivilDate(std::chrono::sys_days days) : days_(days) {}
  std::chrono::year_month_day Fields() const { return std::chrono::year_month_day{days_}; }

  std::chrono::sys_days days_{std::chrono::year{kFirstYear} / std::chrono::January / 1};
};

// The date of a local time read from the platform (its year, month and day; the weekday field is
// not read), held to the range as CivilDate::Clamped does. This and LocalTimeOf are the one place
// where a date crosses to and from the platform's local time.
CivilDate LocalDateOf(const SYSTEMTIME& localTime);
// The local time of `date` at that time of day, its weekday filled in.
SYSTEMTIME LocalTimeOf(CivilDate date, int hour, int minute, int second);

}  // namespace wendalore
