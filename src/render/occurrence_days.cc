#include "render/occurrence_days.h"

#include <algorithm>

namespace wendalore {
namespace {

std::int64_t DayOf(const SYSTEMTIME& t) { return DaysFromCivil(t.wYear, t.wMonth, t.wDay); }

bool IsMidnight(const SYSTEMTIME& t) { return t.wHour == 0 && t.wMinute == 0 && t.wSecond == 0; }

}  // namespace

DaySpan CoveredDays(const Appointment& appointment) {
  DaySpan span;
  span.first = DayOf(appointment.start);
  const std::int64_t endDay = DayOf(appointment.end);
  if (appointment.allDay) {
    span.past = endDay;
  } else {
    // A timed end touches its own day unless it falls on that day's very start.
    span.past = IsMidnight(appointment.end) ? endDay : endDay + 1;
  }
  span.past = std::max(span.past, span.first + 1);
  return span;
}

}  // namespace wendalore
