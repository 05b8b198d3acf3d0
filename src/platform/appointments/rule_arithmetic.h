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

// Which starts a listing keeps of a day with many, so that a rule finer than the days searched
// costs what the days need. With `perDay` above 0, of the starts of each stretch its first
// `perDay` and its last. Stretches end where a day of the wall clock begins and at each of
// `restarts` (in order): where the searcher's days begin, and the first start the search can
// use. `unlisted`, when given, counts the starts left out of the stretches that begin in
// [countFrom, countUntil). With `total` above 0 the listing ends after that many starts from
// `totalFrom` on, one more counted as left out.
struct DayCap {
  DayCap(std::size_t starts = 0) : perDay(starts) {}

  std::size_t perDay = 0;
  std::size_t total = 0;
  WallSeconds totalFrom = kWallMin;
  std::vector<WallSeconds> restarts;
  WallSeconds countFrom = kWallMin;
  WallSeconds countUntil = kWallMax;
  std::size_t* unlisted = nullptr;

  // The last second of the stretch that holds `t`.
  WallSeconds StretchEnd(WallSeconds t) const;
  // Whether the i-th of a stretch's n starts is the first left out (the listing goes on to the
  // last), counting those left out.
  bool Skips(WallSeconds stretchStart, std::size_t n, std::size_t i) const;
};

// Appends the occurrences within [from, to] of a rule without COUNT that the arithmetic lists,
// beginning at the period that holds `from`, at most kMaxRuleSteps of them, of many a day those
// `cap` keeps; false for any other rule.
bool ArithmeticExpand(const RecurrenceRule& rule, WallSeconds dtstart, bool isDate,
                      WallSeconds from, WallSeconds to, const DayCap& cap,
                      std::vector<WallSeconds>* out);

}  // namespace wendalore
