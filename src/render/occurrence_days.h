// The local days an appointment is shown on, by one rule for the agenda and the grid's icons.
#pragma once

#include <cstdint>

#include "calendar/dates.h"
#include "platform/appointments/appointments.h"

namespace wendalore {

// The days from `first` to `last`, both covered. The last is kept, not the day after it, which
// 31 December 9999 does not have.
struct DaySpan {
  CivilDate first;
  CivilDate last;

  std::int64_t Days() const { return (last.SysDays() - first.SysDays()).count() + 1; }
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
