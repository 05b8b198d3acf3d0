// Expanding recurrence rules with libical over a window only, so that a search costs what the
// window holds rather than every occurrence since a series began.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/appointments/ics_scan.h"

struct icalrecurrencetype;

namespace wendalore {

// Bound on the iterator steps of one expansion, so that no rule can hang a search.
constexpr std::size_t kMaxRuleSteps = 100000;

// Appends, in order, the starts within [from, to] that `rule` generates from `dtstart` (wall
// clock; a whole day when `isDate`). With `jump` the iteration begins near `from` (libical's
// set_start, or a shifted origin for rules finer than a day); without, it walks from dtstart.
void ExpandRule(const icalrecurrencetype& rule, WallSeconds dtstart, bool isDate, WallSeconds from,
                WallSeconds to, bool jump, std::vector<WallSeconds>* out);

// A rule with COUNT cannot jump; walked once to its last occurrence, COUNT becomes that UNTIL.
// False when the walk would exceed kMaxRuleSteps, or would try more candidate times than one
// walk may (the rule is left as it was).
bool ReplaceCountByUntil(icalrecurrencetype* rule, WallSeconds dtstart, bool isDate);

// Sets the rule's UNTIL to a time of the series' own wall clock.
void SetRuleUntil(icalrecurrencetype* rule, WallSeconds until, bool isDate);

// ExpandRule for a rule given as RRULE text, with COUNT replaced first when `jump`; false when
// libical does not accept the text.
bool ExpandRuleText(std::string_view rule, WallSeconds dtstart, bool isDate, WallSeconds from,
                    WallSeconds to, bool jump, std::vector<WallSeconds>* out);

}  // namespace wendalore
