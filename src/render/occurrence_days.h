// The local days an appointment is shown on, by one rule for the agenda and the grid's icons.
#pragma once

#include <cstdint>

#include "platform/appointments/appointments.h"

namespace wendalore {

// Days as counted by DaysFromCivil; the days are [first, past).
struct DaySpan {
  std::int64_t first = 0;
  std::int64_t past = 0;
};

// An all-day appointment covers its days up to its end day, which it does not cover (at least
// its first day); a timed one every local day it touches, an end at exactly 00:00 not touching
// that day (at least its start day).
DaySpan CoveredDays(const Appointment& appointment);

}  // namespace wendalore
