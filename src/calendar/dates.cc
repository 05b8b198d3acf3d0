#include "calendar/dates.h"

#include <chrono>

namespace wendalore {

const std::int16_t MonthDays[2][12] = {
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};
const std::int16_t DaysBeforeMonth[2][12] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
};
const std::int16_t MonthWeekdayOffset[2][12] = {
    {0, 3, 3, 6, 1, 4, 6, 2, 5, 0, 3, 5},
    {0, 3, 4, 0, 2, 5, 0, 3, 6, 1, 4, 6},
};

namespace {

constexpr int Common = 0;
constexpr int Leap = 1;
constexpr DayNumber DaysPerCycle = 1461;

int RowOf(int yearOffset) { return yearOffset % 4 == 0 ? Leap : Common; }

}  // namespace

std::int16_t DaysInMonth(std::int16_t month, std::int16_t year) {
  if (year < FirstYear || year > LastYear || month < 1 || month > 12) return 0;
  return MonthDays[year % 4 == 0 ? Leap : Common][month - 1];
}

std::int16_t DayOfWeek(std::int16_t month, std::int16_t day, std::int16_t year) {
  if (year < FirstYear || year > LastYear || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(month, year)) {
    return 0;
  }
  const int e = year - FirstYear;
  const int row = RowOf(e);
  // (e + 3) / 4 counts the leap years before this one; + 4 makes 1 January 1904 a Friday.
  return static_cast<std::int16_t>(
      (e + (e + 3) / 4 + MonthWeekdayOffset[row][month - 1] + day + 4) % 7);
}

std::int16_t WeekdayOrdinalCode(std::int16_t month, std::int16_t day, std::int16_t year) {
  const int code = DayOfWeek(month, day, year) + 7 * ((day - 1) / 7);
  return static_cast<std::int16_t>(code);
}

PackedDate PackDate(std::int16_t month, std::int16_t day, std::int16_t year) {
  return static_cast<PackedDate>(((year - FirstYear) & 0x7F) | ((month & 0xF) << 7) |
                                 ((day & 0x1F) << 11));
}

std::int16_t PackedYear(PackedDate date) {
  return static_cast<std::int16_t>(FirstYear + (date & 0x7F));
}
std::int16_t PackedMonth(PackedDate date) { return static_cast<std::int16_t>((date >> 7) & 0xF); }
std::int16_t PackedDay(PackedDate date) { return static_cast<std::int16_t>((date >> 11) & 0x1F); }

DayNumber PackedDateToDayNumber(PackedDate date) {
  const int y = date & 0x7F;
  int m = (date >> 7) & 0xF;
  const int d = (date >> 11) & 0x1F;
  if (m < 1) m = 1;
  if (m > 12) m = 12;
  const int n = 365 * y + (y + 3) / 4 + DaysBeforeMonth[RowOf(y)][m - 1] + d - 1;
  return n < 0 ? 0 : static_cast<DayNumber>(n);
}

void DayNumberToPackedDate(DayNumber day, PackedDate* out) {
  if (out == nullptr) return;
  if (day > LastDayNumber) day = LastDayNumber;
  const DayNumber q = day / DaysPerCycle;
  DayNumber r = day - DaysPerCycle * q;
  DayNumber yearOffset;
  int row;
  if (r < 366) {
    yearOffset = 4 * q;
    row = Leap;
  } else {
    r -= 366;
    yearOffset = 4 * q + r / 365 + 1;
    r %= 365;
    row = Common;
  }
  int month = 1;
  while (month < 12 && r >= static_cast<DayNumber>(DaysBeforeMonth[row][month])) ++month;
  const DayNumber dayOfMonth = r - DaysBeforeMonth[row][month - 1] + 1;
  *out = static_cast<PackedDate>((yearOffset & 0x7F) | (static_cast<DayNumber>(month) << 7) |
                                 ((dayOfMonth & 0x1F) << 11));
}

void AddDays(PackedDate* date, std::int32_t delta) {
  if (date == nullptr || delta == 0) return;
  // Wide arithmetic: the count may be anything a 32-bit signed value holds.
  std::int64_t n = PackedDateToDayNumber(*date);
  n += delta;
  if (n < 0) n = 0;
  if (n > static_cast<std::int64_t>(LastDayNumber)) n = LastDayNumber;
  DayNumberToPackedDate(static_cast<DayNumber>(n), date);
}

void ShiftMonths(SYSTEMTIME* date, std::int32_t months) {
  if (date == nullptr) return;
  std::uint16_t month = date->wMonth;
  std::int64_t yearStep = 0;
  if (months >= 0) {
    std::int64_t steps = months;
    // A month outside 1-12 reaches the ordinary cycle within two single steps.
    while (steps > 0 && (month < 1 || month > 12)) {
      month = static_cast<std::uint16_t>(month + 1);
      if (month >= 13) {
        month = 1;
        ++yearStep;
      }
      --steps;
    }
    if (steps > 0) {
      const std::int64_t t = (month - 1) + steps;
      month = static_cast<std::uint16_t>(t % 12 + 1);
      yearStep += t / 12;
    }
  } else {
    std::int64_t steps = -static_cast<std::int64_t>(months);
    // Stepping down from 0 wraps to 65535; from above 12 the month counts down to 12 without
    // touching the year.
    if (month == 0) {
      month = 0xFFFF;
      --steps;
    }
    if (steps > 0 && month > 12) {
      const std::int64_t down = steps < month - 12 ? steps : month - 12;
      month = static_cast<std::uint16_t>(month - down);
      steps -= down;
    }
    if (steps > 0) {
      const std::int64_t t = (month - 1) - steps;
      std::int64_t q = t / 12;
      if (t % 12 != 0 && t < 0) --q;
      month = static_cast<std::uint16_t>(t - 12 * q + 1);
      yearStep += q;
    }
  }
  date->wMonth = month;
  date->wYear = static_cast<std::uint16_t>(date->wYear + yearStep);
  const std::int16_t length =
      DaysInMonth(static_cast<std::int16_t>(date->wMonth), static_cast<std::int16_t>(date->wYear));
  if (date->wDay > length) date->wDay = static_cast<std::uint16_t>(length);
}

std::int32_t IsoWeekNumber(std::int32_t year, std::int32_t month, std::int32_t day) {
  namespace chr = std::chrono;
  const chr::sys_days date =
      chr::sys_days{chr::year{year} / chr::month{static_cast<unsigned>(month)} / 1} +
      chr::days{day - 1};
  // A week belongs to the year that holds its Thursday.
  const chr::sys_days thursday =
      date + chr::days{4 - static_cast<int>(chr::weekday{date}.iso_encoding())};
  const chr::year weekYear = chr::year_month_day{thursday}.year();
  return static_cast<std::int32_t>((thursday - chr::sys_days{weekYear / chr::January / 1}).count() /
                                   7) +
         1;
}

}  // namespace wendalore
