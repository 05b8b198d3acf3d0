#include "platform/appointments/ical_recurrence.h"

#include <libical/ical.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/appointments/libical_handles.h"
#include "platform/local_time.h"

namespace wendalore {
namespace {

// A wall-clock time as a rule time, held within the years libical iterates.
RuleTime RuleTimeAt(WallSeconds wall, bool isDate) {
  const CivilTime c = CivilFromLocalKey(std::clamp(wall, kIcalFirst, kIcalLast));
  RuleTime t;
  t.year = static_cast<int>(c.year);
  t.month = c.month;
  t.day = c.day;
  t.isDate = isDate;
  if (!isDate) {
    t.hour = c.hour;
    t.minute = c.minute;
    t.second = c.second;
  }
  return t;
}

icaltimetype WallToIcal(WallSeconds wall, bool isDate) {
  return IcalTime(RuleTimeAt(wall, isDate));
}

WallSeconds IcalToWall(const icaltimetype& t) { return WallOf(RuleTimeOf(t)); }

icalrecurrencetype_frequency IcalFrequency(Frequency freq) {
  switch (freq) {
    case Frequency::kSecondly:
      return ICAL_SECONDLY_RECURRENCE;
    case Frequency::kMinutely:
      return ICAL_MINUTELY_RECURRENCE;
    case Frequency::kHourly:
      return ICAL_HOURLY_RECURRENCE;
    case Frequency::kDaily:
      return ICAL_DAILY_RECURRENCE;
    case Frequency::kWeekly:
      return ICAL_WEEKLY_RECURRENCE;
    case Frequency::kMonthly:
      return ICAL_MONTHLY_RECURRENCE;
    case Frequency::kYearly:
      return ICAL_YEARLY_RECURRENCE;
    case Frequency::kNone:
      break;
  }
  return ICAL_NO_RECURRENCE;
}

template <std::size_t Size>
void CopyList(const std::vector<short>& from, short (&to)[Size]) {
  const std::size_t n = std::min(from.size(), Size - 1);
  std::copy_n(from.begin(), n, to);
  to[n] = ICAL_RECURRENCE_ARRAY_MAX;
}

// The rule as libical's iterator takes it; only the Gregorian calendar is followed.
icalrecurrencetype IcalRule(const RecurrenceRule& rule) {
  icalrecurrencetype r;
  icalrecurrencetype_clear(&r);
  r.freq = IcalFrequency(rule.freq);
  if (rule.hasUntil) r.until = IcalTime(rule.until);
  r.count = rule.count;
  r.interval = static_cast<short>(rule.interval);
  r.week_start = static_cast<icalrecurrencetype_weekday>(rule.weekStart);
  CopyList(rule.bySecond, r.by_second);
  CopyList(rule.byMinute, r.by_minute);
  CopyList(rule.byHour, r.by_hour);
  CopyList(rule.byDay, r.by_day);
  CopyList(rule.byMonthDay, r.by_month_day);
  CopyList(rule.byYearDay, r.by_year_day);
  CopyList(rule.byWeekNo, r.by_week_no);
  CopyList(rule.byMonth, r.by_month);
  CopyList(rule.bySetPos, r.by_set_pos);
  r.skip = rule.skip == RuleSkip::kBackward  ? ICAL_SKIP_BACKWARD
           : rule.skip == RuleSkip::kForward ? ICAL_SKIP_FORWARD
                                             : ICAL_SKIP_OMIT;
  return r;
}

// The length of a period of a rule finer than daily; 0 for others.
std::int64_t SubDailyUnit(Frequency freq) {
  const bool subDaily =
      freq == Frequency::kSecondly || freq == Frequency::kMinutely || freq == Frequency::kHourly;
  return subDaily ? LongestPeriod(freq) : 0;
}

// Entries of a BY list, at least 1: an empty list leaves one time of the period.
double Entries(const std::vector<short>& list) {
  return static_cast<double>(std::max<std::size_t>(list.size(), 1));
}

// Candidate times libical tries in one walk. Inside one call to icalrecur_iterator_next it
// steps through every unit of a finer-than-daily rule's interval and every time of day that
// BYHOUR, BYMINUTE and BYSECOND make, however few pass the rule's other parts, at a few
// microseconds each: a rule that matches rarely (FREQ=SECONDLY;BYMONTH=2;BYMONTHDAY=29) would
// walk for years. Each walk therefore ends no further than this many candidates away: a month
// and a half of minutes, 180 years of days.
constexpr std::int64_t kMaxRuleCandidates = 1 << 16;

// What making an iterator costs, in candidates.
constexpr std::int64_t kIteratorCandidates = 64;

// The candidate times a walk of `rule` tries in a day.
double CandidatesPerDay(const RecurrenceRule& rule) {
  const double interval = rule.interval > 0 ? rule.interval : 1;
  double perDay = 1;  // daily and coarser rules try at most a day at a time
  switch (rule.freq) {
    case Frequency::kSecondly:
      perDay = 86400 / interval;
      break;
    case Frequency::kMinutely:
      perDay = 1440 / interval * Entries(rule.bySecond);
      break;
    case Frequency::kHourly:
      perDay = 24 / interval * Entries(rule.byMinute) * Entries(rule.bySecond);
      break;
    default:
      perDay = Entries(rule.byHour) * Entries(rule.byMinute) * Entries(rule.bySecond);
      break;
  }
  return std::max(perDay, 1.0);
}

// The latest time a walk from `origin` reaches within `candidates` candidate times.
WallSeconds WalkHorizon(double perDay, WallSeconds origin, std::int64_t candidates) {
  const double reach = static_cast<double>(candidates) / perDay * kSecondsPerDay;
  if (reach >= static_cast<double>(kIcalLast - std::max(origin, kIcalFirst))) return kIcalLast;
  return origin + static_cast<WallSeconds>(reach);
}

// The candidate times a walk tries from `origin` to `reached`.
std::int64_t CandidatesTried(double perDay, WallSeconds origin, WallSeconds reached) {
  if (reached <= origin) return 0;
  const double tried = static_cast<double>(reached - origin) / kSecondsPerDay * perDay;
  // Rounded up, but never past what the horizon was drawn from.
  return tried >= static_cast<double>(kMaxRuleCandidates)
             ? kMaxRuleCandidates
             : static_cast<std::int64_t>(std::ceil(tried - 1e-6));
}

// A copy of `rule` that ends no later than `end`; true when that moved its end earlier.
bool EndingBy(const icalrecurrencetype& rule, WallSeconds end, bool isDate,
              icalrecurrencetype* bounded) {
  *bounded = rule;
  if (end >= kIcalLast || (!icaltime_is_null_time(rule.until) && IcalToWall(rule.until) <= end)) {
    return false;
  }
  bounded->until = WallToIcal(end, isDate);
  return true;
}

// Where a walk of a bounded rule ends at the latest.
WallSeconds EndOf(const icalrecurrencetype& bounded) {
  return icaltime_is_null_time(bounded.until) ? kIcalLast : IcalToWall(bounded.until);
}

// The horizon of a walk from `start` on what the budget has left; false when that pays for no
// walk at all.
bool PaidHorizon(double perDay, WallSeconds start, WalkBudget budget, WallSeconds* horizon) {
  const std::int64_t left = std::min(budget.left() - kIteratorCandidates, kMaxRuleCandidates);
  if (left <= 0) return false;
  *horizon = WalkHorizon(perDay, start, left);
  return true;
}

// Walks the rule with libical's iterator from `origin` (or from near `from` with `setStart`).
void WalkRule(const RecurrenceRule& rule, WallSeconds dtstart, bool isDate, WallSeconds origin,
              bool setStart, WallSeconds from, WallSeconds to, WalkBudget budget,
              std::vector<WallSeconds>* out) {
  const icalrecurrencetype ical = IcalRule(rule);
  const double perDay = CandidatesPerDay(rule);
  WallSeconds start = setStart ? std::max(from, origin) : origin;
  WallSeconds horizon = 0;
  if (!PaidHorizon(perDay, start, budget, &horizon)) {
    budget.Cut(std::max(from, dtstart), std::min(to, EndOf(ical)));
    return;
  }
  // Occurrences after `to` are not needed: the walk ends there, or earlier when it would try
  // too many candidates.
  icalrecurrencetype bounded;
  bool shortened = EndingBy(ical, std::min(to, horizon), isDate, &bounded) && horizon < to;
  IteratorPtr it(icalrecur_iterator_new(bounded, WallToIcal(origin, isDate)));
  if (it && setStart && !icalrecur_iterator_set_start(it.get(), WallToIcal(from, isDate))) {
    budget.Spend(kIteratorCandidates);
    start = dtstart;
    if (!PaidHorizon(perDay, start, budget, &horizon)) {
      budget.Cut(std::max(from, dtstart), std::min(to, EndOf(ical)));
      return;
    }
    shortened = EndingBy(ical, std::min(to, horizon), isDate, &bounded) && horizon < to;
    it.reset(icalrecur_iterator_new(bounded, WallToIcal(dtstart, isDate)));
  }
  // The walk is paid for what it tried: up to where it stopped, or to its end when libical
  // ran out of candidates (not of COUNT).
  WallSeconds reached = start;
  bool cut = false;
  if (it) {
    std::size_t steps = 0;
    for (; steps < kMaxRuleSteps; ++steps) {
      const icaltimetype t = icalrecur_iterator_next(it.get());
      if (icaltime_is_null_time(t)) {
        if (rule.count <= 0 || steps < static_cast<std::size_t>(rule.count)) {
          reached = EndOf(bounded);
          cut = shortened;
        }
        break;
      }
      const WallSeconds wall = IcalToWall(t);
      reached = std::max(reached, wall);
      if (wall > to) break;
      if (wall >= from) out->push_back(wall);
    }
    if (steps == kMaxRuleSteps) cut = true;
  }
  budget.Spend(kIteratorCandidates + CandidatesTried(perDay, start, reached));
  if (cut) budget.Cut(std::max({from, dtstart, reached + 1}), std::min(to, EndOf(ical)));
}

// The last occurrence of a rule with COUNT, by libical's walk: false when the walk is cut
// short before it (the horizon, the budget or kMaxRuleSteps), else true with `last` null for no
// occurrence at all.
bool WalkToLast(const RecurrenceRule& rule, WallSeconds dtstart, bool isDate, WalkBudget budget,
                icaltimetype* last) {
  *last = icaltime_null_time();
  const double perDay = CandidatesPerDay(rule);
  WallSeconds horizon = 0;
  if (!PaidHorizon(perDay, dtstart, budget, &horizon)) return false;
  icalrecurrencetype bounded;
  const bool cut = EndingBy(IcalRule(rule), horizon, isDate, &bounded);
  IteratorPtr it(icalrecur_iterator_new(bounded, WallToIcal(dtstart, isDate)));
  WallSeconds reached = dtstart;
  bool known = true;
  for (std::size_t steps = 0; it; ++steps) {
    if (steps >= kMaxRuleSteps) {
      known = false;
      break;
    }
    const icaltimetype t = icalrecur_iterator_next(it.get());
    if (icaltime_is_null_time(t)) {
      const bool shortOfCount = steps < static_cast<std::size_t>(rule.count);
      if (shortOfCount) reached = EndOf(bounded);
      // A walk cut short by the horizon before its COUNT cannot tell where the series ends.
      known = !(cut && shortOfCount);
      break;
    }
    reached = std::max(reached, IcalToWall(t));
    *last = t;
  }
  budget.Spend(kIteratorCandidates + CandidatesTried(perDay, dtstart, reached));
  return known;
}

}  // namespace

void ExpandRule(const RecurrenceRule& rule, WallSeconds dtstart, bool isDate, WallSeconds from,
                WallSeconds to, bool jump, const DayCap& cap, WalkBudget budget,
                std::vector<WallSeconds>* out) {
  if (rule.freq == Frequency::kNone || to < dtstart || from > to || dtstart > kIcalLast ||
      dtstart < kIcalFirst) {
    return;
  }
  const std::size_t before = out->size();
  if (jump && ArithmeticExpand(rule, dtstart, isDate, from, to, cap, out)) {
    // A listing ends after kMaxRuleSteps starts: only a window of years can hold more.
    if (out->size() - before >= kMaxRuleSteps) budget.Cut(out->back() + 1, to);
    return;
  }
  WallSeconds origin = dtstart;
  bool setStart = false;
  if (jump && rule.count == 0 && from > dtstart) {
    if (const std::int64_t unit = SubDailyUnit(rule.freq); unit != 0) {
      // The occurrences of a finer-than-daily rule lie on a grid of interval units from
      // dtstart; any grid point is as good an origin (libical's set_start misplaces them).
      const std::int64_t step = unit * (rule.interval > 0 ? rule.interval : 1);
      origin = dtstart + (from - dtstart) / step * step;
    } else if (rule.byWeekNo.empty()) {
      // set_start misplaces BYWEEKNO rules; those walk from dtstart.
      setStart = true;
    }
  }
  WalkRule(rule, dtstart, isDate, origin, setStart, from, to, budget, out);
}

bool ReplaceCountByUntil(RecurrenceRule* rule, WallSeconds dtstart, bool isDate,
                         WalkBudget budget) {
  if (rule->freq == Frequency::kNone || rule->count <= 0) return true;
  WallSeconds computed = 0;
  // Counting by arithmetic is cheap but not free: no number of series may make a run slow.
  std::int64_t periods = 0;
  const bool counted =
      ArithmeticLast(*rule, dtstart, isDate, budget.periodsLeft(), &computed, &periods);
  budget.SpendPeriods(periods);
  if (counted) {
    const bool untilFirst = rule->hasUntil && WallOf(rule->until) < computed;
    // A computed end past kIcalLast leaves the rule without one: libical stops there anyway.
    if (!untilFirst && computed <= kIcalLast) SetRuleUntil(rule, computed, isDate);
    rule->count = 0;
    return true;
  }
  icaltimetype last;
  if (!WalkToLast(*rule, dtstart, isDate, budget, &last)) return false;
  if (icaltime_is_null_time(last)) {
    rule->freq = Frequency::kNone;
  } else {
    rule->hasUntil = true;
    rule->until = RuleTimeOf(last);
    rule->count = 0;
  }
  return true;
}

void SetRuleUntil(RecurrenceRule* rule, WallSeconds until, bool isDate) {
  rule->hasUntil = true;
  rule->until = RuleTimeAt(until, isDate);
}

bool ExpandRuleText(std::string_view text, WallSeconds dtstart, bool isDate, WallSeconds from,
                    WallSeconds to, bool jump, WalkBudget budget, std::vector<WallSeconds>* out) {
  RecurrenceRule rule;
  if (!ReadRecurrenceRule(text, &rule)) return false;
  if (jump) ReplaceCountByUntil(&rule, dtstart, isDate, budget);
  ExpandRule(rule, dtstart, isDate, from, to, jump, 0, budget, out);
  return true;
}

}  // namespace wendalore
