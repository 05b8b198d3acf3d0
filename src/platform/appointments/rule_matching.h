// Rules that can never give an occurrence of their own: a sixth Wednesday of a month, 30
// February, day 370 of a year, week 54. libical looks for the first occurrence of a monthly or
// yearly rule period by period up to the year 20000, a second or more for each iterator, and
// walks finer rules to the end of their horizon at every search; such rules are recognised
// before libical sees them. DTSTART stays the series' first occurrence either way.
#pragma once

#include "platform/appointments/recurrence_rule.h"
#include "platform/appointments/wall_time.h"

namespace wendalore {

// True only when no period the rule visits from `dtstart` holds a day it selects, days selected
// as libical selects them (and the arithmetic, which follows it). A rule whose selection this
// does not follow in every detail counts as one that can match.
bool RuleNeverMatches(const RecurrenceRule& rule, WallSeconds dtstart);

}  // namespace wendalore
