// Local times and dates for tests.
#pragma once

#include <cstdint>
#include <ostream>

#include "calendar/dates.h"
#include "platform/types.h"

namespace wendalore {

// A date as test failures print it, "2032-2-29".
inline void PrintTo(const CivilDate& date, std::ostream* out) {
  *out << date.Year() << "-" << date.Month() << "-" << date.Day();
}

}  // namespace wendalore

namespace wendalore::testing {

// The local time of those fields; the weekday is left 0.
inline SYSTEMTIME At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                     int milliseconds = 0) {
  SYSTEMTIME t;
  t.wYear = static_cast<std::uint16_t>(year);
  t.wMonth = static_cast<std::uint16_t>(month);
  t.wDay = static_cast<std::uint16_t>(day);
  t.wHour = static_cast<std::uint16_t>(hour);
  t.wMinute = static_cast<std::uint16_t>(minute);
  t.wSecond = static_cast<std::uint16_t>(second);
  t.wMilliseconds = static_cast<std::uint16_t>(milliseconds);
  return t;
}

// The date of those numbers, which must name a day of the calendar's range.
inline CivilDate Day(int year, int month, int day) {
  return CivilDate::Of(year, month, day).value();
}

}  // namespace wendalore::testing
