/*
 * Does all calendar arithmetic on a single count of days, splitting it into year, month and day
 * only when asked. Of refuses numbers that name no day in the range, while Clamped pulls them into
 * it. Day steps are limited on the day count itself; month steps go through a running month number
 * and come back through Clamped, which also shortens the day. The last two functions convert to
 * and from the platform's time structure.
 */
#include "calendar/dates.h"

#include <algorithm>

namespace wendalore {
namespace {

namespace chr = std::chrono;

chr::sys_days FirstDay() { return chr::year{CivilDate::kFirstYear} / chr::January / 1; }
chr::sys_days LastDay() { return chr::year{CivilDate::kLastYear} / chr::December / 31; }

// A month counted from January of year 0, so that month arithmetic is plain integer arithmetic.
std::int64_t MonthIndex(int year, int month) { return std::int64_t{year} * 12 + (month - 1); }

}  // namespace

std::optional<CivilDate> CivilDate::Of(std::int64_t year, std::int64_t month, std::int64_t day) {
  // The range test comes before the narrowing casts, so a huge 64-bit number cannot wrap into a
  // valid one. A day such as 30 February passes here and is caught by ok() below.
  if (year < kFirstYear || year > kLastYear || month < 1 || month > 12 || day < 1 || day > 31) {
    return std::nullopt;
  }
  const chr::year_month_day fields{chr::year{static_cast<int>(year)},
                                   chr::month{static_cast<unsigned>(month)},
                                   chr::day{static_cast<unsigned>(day)}};
  if (!fields.ok()) return std::nullopt;
  return CivilDate(chr::sys_days{fields});
}

CivilDate CivilDate::Clamped(std::int64_t year, std::int64_t month, std::int64_t day) {
  const int y = static_cast<int>(std::clamp<std::int64_t>(year, kFirstYear, kLastYear));
  const unsigned m = static_cast<unsigned>(std::clamp<std::int64_t>(month, 1, 12));
  // The month's length depends on the year and month already held to range, so the day has to be
  // limited last: 2023, 2, 31 becomes 28 February 2023.
  const chr::year_month_day_last last{chr::year{y} / chr::month{m} / chr::last};
  const std::int64_t length = static_cast<unsigned>(last.day());
  const unsigned d = static_cast<unsigned>(std::clamp<std::int64_t>(day, 1, length));
  return CivilDate(chr::sys_days{chr::year{y} / chr::month{m} / chr::day{d}});
}

CivilDate CivilDate::Last() { return CivilDate(LastDay()); }

int CivilDate::Year() const { return static_cast<int>(Fields().year()); }
int CivilDate::Month() const { return static_cast<int>(static_cast<unsigned>(Fields().month())); }
int CivilDate::Day() const { return static_cast<int>(static_cast<unsigned>(Fields().day())); }

int CivilDate::Weekday() const { return static_cast<int>(chr::weekday{days_}.c_encoding()); }

int CivilDate::DaysInMonth() const {
  const chr::year_month_day fields = Fields();
  const chr::year_month_day_last last{fields.year() / fields.month() / chr::last};
  return static_cast<int>(static_cast<unsigned>(last.day()));
}

// Days 1-7 add 0, days 8-14 add 7 and so on, so a Monday the 9th gives 1 + 7 = 8. The codes run
// from 0 to 34.
int CivilDate::WeekdayOrdinalCode() const { return Weekday() + 7 * ((Day() - 1) / 7); }

int CivilDate::IsoWeekNumber() const {
  // ISO weekdays run from Monday 1 to Sunday 7, so this moves to the Thursday of the same week.
  // Friday 1 January 2021 goes back to 31 December 2020, which is 365 days into its year: 365 / 7
  // + 1 = week 53. The raw day count is used because the Thursday of the very first week lies
  // before the range, where a CivilDate would be held back.
  const chr::sys_days thursday =
      days_ + chr::days{4 - static_cast<int>(chr::weekday{days_}.iso_encoding())};
  const chr::year weekYear = chr::year_month_day{thursday}.year();
  return static_cast<int>((thursday - chr::sys_days{weekYear / chr::January / 1}).count() / 7) + 1;
}

CivilDate CivilDate::AddDays(std::int64_t days) const {
  const std::int64_t from = days_.time_since_epoch().count();
  const std::int64_t first = FirstDay().time_since_epoch().count();
  const std::int64_t last = LastDay().time_since_epoch().count();
  // Clamping the step first keeps the sum far from overflow.
  const std::int64_t step = std::clamp(days, first - from, last - from);
  return CivilDate(chr::sys_days{chr::days{from + step}});
}

CivilDate CivilDate::ShiftMonths(std::int64_t months) const {
  const std::int64_t from = MonthIndex(Year(), Month());
  const std::int64_t first = MonthIndex(kFirstYear, 1);
  const std::int64_t last = MonthIndex(kLastYear, 12);
  // The limit applies to the month, not the day: 15 November 9999 moved by five months gives 15
  // December, whereas AddDays would stop at the 31st.
  const std::int64_t target = from + std::clamp(months, first - from, last - from);
  // The index stays positive within the range, so / and % split it cleanly. 31 January 2023 plus
  // one month is 24277, giving year 2023 and month 2, and Clamped cuts the day to 28.
  return Clamped(target / 12, target % 12 + 1, Day());
}

CivilDate CivilDate::FirstOfMonth() const {
  const chr::year_month_day fields = Fields();
  return CivilDate(chr::sys_days{fields.year() / fields.month() / 1});
}

CivilDate CivilDate::LastOfMonth() const {
  const chr::year_month_day fields = Fields();
  return CivilDate(chr::sys_days{fields.year() / fields.month() / chr::last});
}

CivilDate LocalDateOf(const SYSTEMTIME& localTime) {
  // A structure with year, month and day all zero becomes 1 January 1583 rather than an error.
  return CivilDate::Clamped(localTime.wYear, localTime.wMonth, localTime.wDay);
}

// The time of day is stored as given, without a range check, so the caller must pass valid values.
SYSTEMTIME LocalTimeOf(CivilDate date, int hour, int minute, int second) {
  SYSTEMTIME t;
  t.wYear = static_cast<std::uint16_t>(date.Year());
  t.wMonth = static_cast<std::uint16_t>(date.Month());
  t.wDay = static_cast<std::uint16_t>(date.Day());
  t.wDayOfWeek = static_cast<std::uint16_t>(date.Weekday());
  t.wHour = static_cast<std::uint16_t>(hour);
  t.wMinute = static_cast<std::uint16_t>(minute);
  t.wSecond = static_cast<std::uint16_t>(second);
  return t;
}

}  // namespace wendalore
