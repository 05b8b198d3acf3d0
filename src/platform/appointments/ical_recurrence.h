// Expanding recurrence rules over a window only, so that a search costs what the window holds
// rather than every occurrence since a series began: by arithmetic for the common shapes, with
// libical's iterator for the rest.
#pragma once

#include <string_view>
#include <vector>

#include "platform/appointments/recurrence_rule.h"
#include "platform/appointments/rule_arithmetic.h"
#include "platform/appointments/wall_time.h"

namespace wendalore {

// Appends, in order, the starts within [from, to] that `rule` generates from `dtstart` (wall
// clock; a whole day when `isDate`). With `jump` the iteration begins near `from` (libical's
// set_start, or a shifted origin for rules finer than a day); without, it walks from dtstart.
void ExpandRule(const RecurrenceRule& rule, WallSeconds dtstart, bool isDate, WallSeconds from,
                WallSeconds to, bool jump, std::vector<WallSeconds>* out);

// A rule with COUNT cannot jump; walked once to its last occurrence, COUNT becomes that UNTIL.
// False when the walk would exceed kMaxRuleSteps, or would try more candidate times than one
// walk may (the rule is left as it was).
bool ReplaceCountByUntil(RecurrenceRule* rule, WallSeconds dtstart, bool isDate);

// Sets the rule's UNTIL to a time of the series' own wall clock.
void SetRuleUntil(RecurrenceRule* rule, WallSeconds until, bool isDate);

// ExpandRule for a rule given as RRULE text, with COUNT replaced first when `jump`; false when
// the text is no rule.
bool ExpandRuleText(std::string_view rule, WallSeconds dtstart, bool isDate, WallSeconds from,
                    WallSeconds to, bool jump, std::vector<WallSeconds>* out);

}  // namespace wendalore
