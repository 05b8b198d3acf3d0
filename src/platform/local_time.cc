/*
 * Turns instants into local wall-clock seconds, and those seconds back into calendar dates, by
 * integer arithmetic on days counted from 1970-01-01. A zone gets the broken-down time from the C
 * library and packs it into a key through the date-to-days conversion; the way back splits a key
 * into day and second before working out the date. Two classes remember results by day, one the
 * zone's offset and the other the finished date, so runs of nearby times skip the costly part.
 */
#include "platform/local_time.h"

#include <ctime>

namespace wendalore {

bool IsLeapYear(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonthOfYear(std::int64_t year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  if (month == 2 && IsLeapYear(year)) return 29;
  return kDays[month - 1];
}

// Howard Hinnant's days_from_civil / civil_from_days.
std::int64_t DaysFromCivil(std::int64_t year, int month, int day) {
  // The year is counted from March, so that a leap day falls at its end: 1970-01-01 becomes month
  // 10 of 1969, which gives era 4, year 369 of the era, day 306 and a result of 0.
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t yoe = year - era * 400;
  const std::int64_t mp = (month + 9) % 12;
  const std::int64_t doy = (153 * mp + 2) / 5 + day - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(std::int64_t days, std::int64_t* year, int* month, int* day) {
  days += 719468;
  // Division truncates toward zero, so negative counts are shifted first: -1 gives era -1, where
  // plain division would give 0 and a negative doe.
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t doe = days - era * 146097;
  // The corrections take the leap days out of doe before the division; the last one keeps day
  // 146096, the leap day that ends an era, in year 399 instead of 400.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  *day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  *month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *year = yoe + era * 400 + (*month <= 2 ? 1 : 0);
}

LocalKey MakeLocalKey(std::int64_t year, int month, int day, int hour, int minute, int second) {
  return DaysFromCivil(year, month, day) * kSecondsPerDay + hour * 3600 + minute * 60 + second;
}

namespace {

class ProcessZone final : public LocalZone {
 public:
  bool LocalKeyFromUtc(std::int64_t utcSeconds, LocalKey* key) const override {
    const std::time_t t = static_cast<std::time_t>(utcSeconds);
    std::tm local{};
    // The round trip catches a time_t too narrow for the value.
    if (static_cast<std::int64_t>(t) != utcSeconds || localtime_r(&t, &local) == nullptr) {
      return false;
    }
    // A leap second reads as the last second of its minute.
    *key = MakeLocalKey(static_cast<std::int64_t>(local.tm_year) + 1900, local.tm_mon + 1,
                        local.tm_mday, local.tm_hour, local.tm_min,
                        local.tm_sec > 59 ? 59 : local.tm_sec);
    return true;
  }
};

}  // namespace

std::unique_ptr<LocalZone> CreateProcessZone() { return std::make_unique<ProcessZone>(); }

bool DayOffsetZone::LocalKeyFromUtc(std::int64_t utcSeconds, LocalKey* key) const {
  // Far outside any calendar's years the zone is asked directly.
  constexpr std::int64_t kRemembered = std::int64_t{1} << 45;
  if (utcSeconds <= -kRemembered || utcSeconds >= kRemembered) {
    return zone_.LocalKeyFromUtc(utcSeconds, key);
  }
  std::int64_t day = utcSeconds / kSecondsPerDay;
  // Rounds down for times before 1970: second -1 is in day -1, not day 0.
  if (utcSeconds % kSecondsPerDay < 0) --day;
  if (!days_) days_ = std::make_unique<Day[]>(kDays);
  // The mask acts as a remainder because kDays is a power of two, for negative days too: -1 lands
  // in slot 511. Days 512 apart share a slot, and the newer replaces the older.
  Day& slot = days_[static_cast<std::size_t>(day) & (kDays - 1)];
  if (!slot.known || slot.day != day) {
    // Reset before the zone is asked, so a day whose probes fail or disagree stays known but not
    // steady, and is not probed again while it holds the slot.
    slot = Day{day, 0, true, false};
    const std::int64_t first = day * kSecondsPerDay;
    const std::int64_t last = first + kSecondsPerDay - 1;
    LocalKey firstKey = 0;
    LocalKey lastKey = 0;
    if (zone_.LocalKeyFromUtc(first, &firstKey) && zone_.LocalKeyFromUtc(last, &lastKey) &&
        firstKey - first == lastKey - last && firstKey - first > -kSecondsPerDay &&
        firstKey - first < kSecondsPerDay) {
      slot.steady = true;
      slot.delta = static_cast<std::int32_t>(firstKey - first);
    }
  }
  if (!slot.steady) return zone_.LocalKeyFromUtc(utcSeconds, key);
  *key = utcSeconds + slot.delta;
  return true;
}

namespace {

// The day of a key, counted from 1970-01-01, and its second within that day.
void SplitLocalKey(LocalKey key, std::int64_t* day, std::int64_t* second) {
  *day = key / kSecondsPerDay;
  *second = key % kSecondsPerDay;
  // Key -1 becomes day -1, second 86399.
  if (*second < 0) {
    *second += kSecondsPerDay;
    --*day;
  }
}

}  // namespace

CivilTime CivilFromLocalKey(LocalKey key) {
  std::int64_t days = 0;
  std::int64_t seconds = 0;
  SplitLocalKey(key, &days, &seconds);
  CivilTime t;
  CivilFromDays(days, &t.year, &t.month, &t.day);
  t.hour = static_cast<int>(seconds / 3600);
  t.minute = static_cast<int>(seconds / 60 % 60);
  t.second = static_cast<int>(seconds % 60);
  // 1970-01-01 was a Thursday; 0 is Sunday.
  t.weekday = static_cast<int>(((days % 7) + 7 + 4) % 7);
  return t;
}

SYSTEMTIME SystemTimeFromLocalKey(LocalKey key) {
  const CivilTime c = CivilFromLocalKey(key);
  SYSTEMTIME t;
  t.wYear = static_cast<std::uint16_t>(c.year);
  t.wMonth = static_cast<std::uint16_t>(c.month);
  t.wDay = static_cast<std::uint16_t>(c.day);
  t.wDayOfWeek = static_cast<std::uint16_t>(c.weekday);
  t.wHour = static_cast<std::uint16_t>(c.hour);
  t.wMinute = static_cast<std::uint16_t>(c.minute);
  t.wSecond = static_cast<std::uint16_t>(c.second);
  t.wMilliseconds = 0;
  return t;
}

SYSTEMTIME SystemTimes::Of(LocalKey key) {
  std::int64_t day = 0;
  std::int64_t second = 0;
  SplitLocalKey(key, &day, &second);
  // day_ starts at 0, which is a real day, so known_ has to tell an empty cache from 1970-01-01.
  if (!known_ || day != day_) {
    date_ = SystemTimeFromLocalKey(day * kSecondsPerDay);
    day_ = day;
    known_ = true;
  }
  SYSTEMTIME t = date_;
  t.wHour = static_cast<std::uint16_t>(second / 3600);
  t.wMinute = static_cast<std::uint16_t>(second / 60 % 60);
  t.wSecond = static_cast<std::uint16_t>(second % 60);
  return t;
}

}  // namespace wendalore
