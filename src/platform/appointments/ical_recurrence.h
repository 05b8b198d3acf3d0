// Expanding recurrence rules over a window only, so that a search costs what the window holds
// rather than every occurrence since a series began: by arithmetic for the common shapes, with
// libical's iterator for the rest.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/appointments/recurrence_rule.h"
#include "platform/appointments/rule_arithmetic.h"
#include "platform/appointments/wall_time.h"

namespace wendalore {

// Starts of a series within [from, to] that a walk was not paid to look for.
struct WalkCut {
  WallSeconds from;
  WallSeconds to;
};

// What libical's walks may still cost, in candidate times (a walk tries at most 2^16): each
// series has an allowance for the whole run, and all series share one, so that no calendar,
// however hostile, makes a run slow. Only rules the arithmetic does not list are walked, and
// those that find little for each stretch walked are what the budget is for. A walk the budget
// cannot pay in full ends early; one it cannot pay at all is not begun, and the series keeps the
// occurrences it has without it. Either way the stretch left out goes to `cuts`, when given.
// Counting a COUNT by arithmetic has a run-wide allowance of its own, in periods (`periods`;
// without one, kMaxRuleSteps a count), which real calendars do not come near.
class WalkBudget {
 public:
  WalkBudget(std::int64_t* series, std::int64_t* run, std::vector<WalkCut>* cuts = nullptr,
             std::int64_t* periods = nullptr)
      : series_(series), run_(run), cuts_(cuts), periods_(periods) {}
  std::int64_t left() const { return std::min(*series_, *run_); }
  void Spend(std::int64_t candidates) {
    *series_ = std::max<std::int64_t>(*series_ - candidates, 0);
    *run_ = std::max<std::int64_t>(*run_ - candidates, 0);
  }
  std::int64_t periodsLeft() const {
    return periods_ != nullptr ? *periods_ : static_cast<std::int64_t>(kMaxRuleSteps);
  }
  void SpendPeriods(std::int64_t periods) {
    if (periods_ != nullptr) *periods_ = std::max<std::int64_t>(*periods_ - periods, 0);
  }
  void Cut(WallSeconds from, WallSeconds to) {
    if (cuts_ != nullptr && from <= to) cuts_->push_back({from, to});
  }

 private:
  std::int64_t* series_;
  std::int64_t* run_;
  std::vector<WalkCut>* cuts_;
  std::int64_t* periods_;
};

// Periods the arithmetic may count through for COUNTs in a run: 2,000 monthly series of 400
// occurrences take 800,000; this many take a second or two.
constexpr std::int64_t kRunCountPeriods = std::int64_t{1} << 24;

// Two whole walks for a series, sixteen for a run: at one or two microseconds a candidate, a
// second or two. Real calendars spend a few thousand candidates over years of months searched.
constexpr std::int64_t kSeriesWalkCandidates = std::int64_t{1} << 17;
constexpr std::int64_t kRunWalkCandidates = std::int64_t{1} << 20;

// Appends, in order, the starts within [from, to] that `rule` generates from `dtstart` (wall
// clock; a whole day when `isDate`). With `jump` the iteration begins near `from` (libical's
// set_start, or a shifted origin for rules finer than a day); without, it walks from dtstart.
// Of a day of many starts the arithmetic lists those `cap` keeps. libical's walks are paid
// from `budget`.
void ExpandRule(const RecurrenceRule& rule, WallSeconds dtstart, bool isDate, WallSeconds from,
                WallSeconds to, bool jump, const DayCap& cap, WalkBudget budget,
                std::vector<WallSeconds>* out);

// A rule with COUNT cannot jump; walked once to its last occurrence, COUNT becomes that UNTIL.
// False when the walk would exceed kMaxRuleSteps, or would try more candidate times than one
// walk may or the budget pays (the rule is left as it was).
bool ReplaceCountByUntil(RecurrenceRule* rule, WallSeconds dtstart, bool isDate, WalkBudget budget);

// Sets the rule's UNTIL to a time of the series' own wall clock.
void SetRuleUntil(RecurrenceRule* rule, WallSeconds until, bool isDate);

// ExpandRule for a rule given as RRULE text, every start of a day kept, with COUNT replaced
// first when `jump`; false when the text is no rule.
bool ExpandRuleText(std::string_view rule, WallSeconds dtstart, bool isDate, WallSeconds from,
                    WallSeconds to, bool jump, WalkBudget budget, std::vector<WallSeconds>* out);

}  // namespace wendalore
