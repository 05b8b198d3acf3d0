// The local days an appointment is shown on, by one rule for the agenda and the grid's icons.
#pragma once

#include <cstdint>

#include "calendar/dates.h"
#include "platform/appointments/appointments.h"

namespace wendalore {

// The days [first, past).
struct DaySpan {
  CivilDate first;
  CivilDate past;

  std::int64_t Days() const { return (past.SysDays() - first.SysDays()).count(); }
};

// An all-day appointment covers its days up to its end day, which it does not cover (at least
// its first day); a timed one every local day it touches, an end at exactly 00:00 not touching
// that day (at least its start day).
DaySpan CoveredDays(const Appointment& appointment);

// How many days `to` lies after `from` (negative before).
inline std::int64_t DaysBetween(CivilDate from, CivilDate to) {
  return (to.SysDays() - from.SysDays()).count();
}

}  // namespace wendalore
