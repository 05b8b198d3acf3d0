#include "render/occurrence_days.h"

#include <algorithm>

namespace wendalore {
namespace {

bool IsMidnight(const SYSTEMTIME& t) { return t.wHour == 0 && t.wMinute == 0 && t.wSecond == 0; }

}  // namespace

DaySpan CoveredDays(const Appointment& appointment) {
  DaySpan span;
  span.first = LocalDateOf(appointment.start);
  if (appointment.end.wYear > CivilDate::kLastYear) {
    // An end after the last day (at best 00:00 of the day after it) covers up to it.
    span.last = CivilDate::Last();
  } else {
    const CivilDate endDay = LocalDateOf(appointment.end);
    // A timed end touches its own day unless it falls on that day's very start.
    span.last = appointment.allDay || IsMidnight(appointment.end) ? endDay.AddDays(-1) : endDay;
  }
  span.last = std::max(span.last, span.first);
  return span;
}

}  // namespace wendalore
