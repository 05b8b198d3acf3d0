// The shapes of rule that calendars mostly hold, listed by arithmetic instead of libical's
// iterator (which works through ICU calendars, about 3 us a step).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/appointments/recurrence_rule.h"
#include "platform/appointments/wall_time.h"

namespace wendalore {

// libical iterates years 1 to 2582 only; the arithmetic keeps to them as well.
constexpr WallSeconds kIcalFirst = -62135596800;  // 0001-01-01
constexpr WallSeconds kIcalLast = 19344441599;    // 2582-12-31 23:59:59

// Bound on the periods one listing or walk goes through, so that no rule can hang a search.
constexpr std::size_t kMaxRuleSteps = 100000;

// The start of the COUNT-th occurrence of a rule the arithmetic lists, counted period by
// period (in closed form for fixed steps and plain daily or weekly rules); kWallMax when it
// lies past the years libical iterates. False for other rules, or when it lies beyond
// `maxPeriods` (at most kMaxRuleSteps) periods; `periods` is how many were counted.
bool ArithmeticLast(const RecurrenceRule& rule, WallSeconds dtstart, bool isDate,
                    std::int64_t maxPeriods, WallSeconds* last, std::int64_t* periods);

// Appends the occurrences within [from, to] of a rule without COUNT that the arithmetic lists,
// beginning at the period that holds `from`, at most kMaxRuleSteps of them; false for any other
// rule. With `perDay` above 0 a
// day of more occurrences than that gives its first `perDay` and its last only, so that a rule
// finer than the days searched costs what the days need.
bool ArithmeticExpand(const RecurrenceRule& rule, WallSeconds dtstart, bool isDate,
                      WallSeconds from, WallSeconds to, std::size_t perDay,
                      std::vector<WallSeconds>* out);

}  // namespace wendalore
