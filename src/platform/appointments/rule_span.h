// What the first pass can tell of a recurrence rule without expanding it: how late its last
// occurrence can start, and whether it keeps to one date of the year.
#pragma once

#include "platform/appointments/recurrence_rule.h"
#include "platform/appointments/wall_time.h"

namespace wendalore {

// An upper bound on the wall-clock start of the last occurrence `rule` makes from `dtstart`,
// or kWallMax when the rule does not bound it.
WallSeconds RuleBound(const RecurrenceRule& rule, WallSeconds dtstart);

// For a yearly rule that falls on one month and day only, DTSTART's among them:
// month * 100 + day; else 0.
int RuleYearlyDate(const RecurrenceRule& rule, WallSeconds dtstart);

}  // namespace wendalore
