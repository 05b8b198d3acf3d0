#include "render/occurrence_days.h"

#include <algorithm>

namespace wendalore {
namespace {

bool IsMidnight(const SYSTEMTIME& t) { return t.wHour == 0 && t.wMinute == 0 && t.wSecond == 0; }

}  // namespace

DaySpan CoveredDays(const Appointment& appointment) {
  DaySpan span;
  span.first = LocalDateOf(appointment.start);
  const CivilDate endDay = LocalDateOf(appointment.end);
  // A timed end touches its own day unless it falls on that day's very start.
  span.past = appointment.allDay || IsMidnight(appointment.end) ? endDay : endDay.AddDays(1);
  span.past = std::max(span.past, span.first.AddDays(1));
  return span;
}

}  // namespace wendalore
