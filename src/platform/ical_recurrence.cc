/*
 * Turns a recurrence rule and its start into wall-clock seconds within an inclusive window, and
 * turns a COUNT into an UNTIL at the last occurrence. Plain rules are worked out by arithmetic;
 * the others are walked with libical's iterator. ExpandRuleText parses the text and, when jumping
 * is wanted, runs ReplaceCountByUntil before ExpandRule, because both the arithmetic listing and
 * the jump ahead need a rule without COUNT. Occurrences are appended to the caller's vector, and
 * walks are bounded by kMaxRuleSteps. No state is kept between calls.
 */
#include "platform/ical_recurrence.h"

#include <libical/ical.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/local_time.h"

namespace wendalore {
namespace {

struct IteratorDeleter {
  void operator()(icalrecur_iterator* it) const { icalrecur_iterator_free(it); }
};
using IteratorPtr = std::unique_ptr<icalrecur_iterator, IteratorDeleter>;

// libical iterates years 1 to 2582 only.
constexpr WallSeconds kIcalFirst = -62135596800;  // 0001-01-01
constexpr WallSeconds kIcalLast = 19344441599;    // 2582-12-31 23:59:59

// Times outside libical's years are moved to the nearest end of its range, so the result cannot
// tell them from the end itself. With `isDate` the time of day is dropped.
icaltimetype WallToIcal(WallSeconds wall, bool isDate) {
  if (wall < kIcalFirst) wall = kIcalFirst;
  if (wall > kIcalLast) wall = kIcalLast;
  std::int64_t days = wall / kSecondsPerDay;
  std::int64_t seconds = wall % kSecondsPerDay;
  // Division truncates toward zero, so times before 1970 need a borrowed day: -1 gives day 0 and
  // second -1, which becomes day -1 and second 86399, that is 1969-12-31 23:59:59.
  if (seconds < 0) {
    seconds += kSecondsPerDay;
    --days;
  }
  std::int64_t year = 0;
  int month = 0;
  int day = 0;
  CivilFromDays(days, &year, &month, &day);
  icaltimetype t = icaltime_null_time();
  t.year = static_cast<int>(year);
  t.month = month;
  t.day = day;
  if (isDate) {
    t.is_date = 1;
  } else {
    t.hour = static_cast<int>(seconds / 3600);
    t.minute = static_cast<int>(seconds / 60 % 60);
    t.second = static_cast<int>(seconds % 60);
  }
  return t;
}

// A date stands for its midnight; its hour, minute and second fields are not read.
WallSeconds IcalToWall(const icaltimetype& t) {
  if (t.is_date) return MakeLocalKey(t.year, t.month, t.day, 0, 0, 0);
  return MakeLocalKey(t.year, t.month, t.day, t.hour, t.minute, t.second);
}

// Seconds in one unit of a finer-than-daily frequency. 0 means daily or coarser, which ExpandRule
// uses as its test for a fixed grid.
std::int64_t SubDailyUnit(icalrecurrencetype_frequency freq) {
  switch (freq) {
    case ICAL_SECONDLY_RECURRENCE:
      return 1;
    case ICAL_MINUTELY_RECURRENCE:
      return 60;
    case ICAL_HOURLY_RECURRENCE:
      return 3600;
    default:
      return 0;
  }
}

// libical ends each BY list with ICAL_RECURRENCE_ARRAY_MAX, so a list that begins with it is
// empty. BYDAY is left out on purpose of this test: callers look at by_day themselves, since a
// weekly rule may have it.
bool HasNoByParts(const icalrecurrencetype& rule) {
  return rule.by_second[0] == ICAL_RECURRENCE_ARRAY_MAX &&
         rule.by_minute[0] == ICAL_RECURRENCE_ARRAY_MAX &&
         rule.by_hour[0] == ICAL_RECURRENCE_ARRAY_MAX &&
         rule.by_month_day[0] == ICAL_RECURRENCE_ARRAY_MAX &&
         rule.by_year_day[0] == ICAL_RECURRENCE_ARRAY_MAX &&
         rule.by_week_no[0] == ICAL_RECURRENCE_ARRAY_MAX &&
         rule.by_month[0] == ICAL_RECURRENCE_ARRAY_MAX &&
         rule.by_set_pos[0] == ICAL_RECURRENCE_ARRAY_MAX;
}

// The start of the COUNT-th occurrence of the common rules worked out without walking them:
// no BY parts, or a weekly rule on plain weekdays.
bool ArithmeticLast(const icalrecurrencetype& rule, WallSeconds dtstart, WallSeconds* last) {
  if (rule.rscale != nullptr || !HasNoByParts(rule)) return false;
  // Steps after the first occurrence: COUNT=1 gives 0 and so dtstart itself when there is no
  // BYDAY. The caller has made sure that COUNT is positive.
  const std::int64_t n = rule.count - 1;
  const std::int64_t interval = rule.interval > 0 ? rule.interval : 1;
  // Rounds down for negative times too: -1 gives day -1 with time of day 86399, and -86400 gives
  // day -1 with time of day 0.
  const std::int64_t days =
      dtstart >= 0 ? dtstart / kSecondsPerDay : (dtstart + 1) / kSecondsPerDay - 1;
  const std::int64_t timeOfDay = dtstart - days * kSecondsPerDay;
  std::int64_t year = 0;
  int month = 0;
  int day = 0;
  CivilFromDays(days, &year, &month, &day);
  const bool byDay = rule.by_day[0] != ICAL_RECURRENCE_ARRAY_MAX;
  if (byDay && rule.freq != ICAL_WEEKLY_RECURRENCE) return false;
  if (n > (std::int64_t{1} << 31) || interval > (std::int64_t{1} << 31)) return false;
  // Past libical's last year the count is never reached: the rule is as good as endless.
  double period = 366.0 * kSecondsPerDay;
  switch (rule.freq) {
    case ICAL_SECONDLY_RECURRENCE:
      period = 1;
      break;
    case ICAL_MINUTELY_RECURRENCE:
      period = 60;
      break;
    case ICAL_HOURLY_RECURRENCE:
      period = 3600;
      break;
    case ICAL_DAILY_RECURRENCE:
      period = kSecondsPerDay;
      break;
    case ICAL_WEEKLY_RECURRENCE:
      period = 7.0 * kSecondsPerDay;
      break;
    case ICAL_MONTHLY_RECURRENCE:
      period = 31.0 * kSecondsPerDay;
      break;
    default:
      break;
  }
  // Estimated in floating point, so the estimate cannot overflow, and a rule that passes keeps the
  // integer products below in range. The period is the longest the frequency can have. For a
  // weekly rule naming all seven days the estimate is seven times too large, but a seventh of 1e12
  // seconds is still some 4,500 years, past libical's last year for any start from year 1 on.
  const double roughSpan = static_cast<double>(n) * static_cast<double>(interval) * period;
  if (roughSpan > 1e12) {
    *last = kWallMax;
    return true;
  }
  switch (rule.freq) {
    case ICAL_SECONDLY_RECURRENCE:
    case ICAL_MINUTELY_RECURRENCE:
    case ICAL_HOURLY_RECURRENCE:
      *last = dtstart + n * interval * SubDailyUnit(rule.freq);
      return true;
    case ICAL_DAILY_RECURRENCE:
      *last = dtstart + n * interval * kSecondsPerDay;
      return true;
    case ICAL_WEEKLY_RECURRENCE: {
      if (!byDay) {
        *last = dtstart + n * interval * 7 * kSecondsPerDay;
        return true;
      }
      // Weekday positions within a week that begins on WKST.
      const int weekStart =
          rule.week_start == ICAL_NO_WEEKDAY ? ICAL_MONDAY_WEEKDAY : rule.week_start;
      // Indexed by distance from WKST: with a Monday start (2), Sunday (1) lands at (1 - 2 + 7) %
      // 7 = 6, the end of the week.
      bool used[7] = {};
      for (int i = 0; i < ICAL_BY_DAY_SIZE && rule.by_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
        // A numbered weekday such as 2MO is not a plain one; the rule is left to the iterator.
        if (icalrecurrencetype_day_position(rule.by_day[i]) != 0) return false;
        const int weekday = static_cast<int>(icalrecurrencetype_day_day_of_week(rule.by_day[i]));
        if (weekday < 1 || weekday > 7) return false;
        used[(weekday - weekStart + 7) % 7] = true;
      }
      int positions[7];
      int count = 0;
      for (int p = 0; p < 7; ++p) {
        if (used[p]) positions[count++] = p;
      }
      if (count == 0) return false;
      // Day 0, 1970-01-01, gives 5, a Thursday. Adding 7 after the first remainder keeps days
      // before 1970 from giving a negative weekday.
      const int startWeekday = static_cast<int>(((days % 7) + 7 + 4) % 7) + 1;  // 1 is Sunday
      const int startPosition = (startWeekday - weekStart + 7) % 7;
      const std::int64_t weekBegin = days - startPosition;
      // Counts the listed weekdays of the starting week that fall on or after dtstart; earlier
      // ones are no occurrences and must not use up the COUNT.
      int firstWeek = 0;
      while (firstWeek < count && positions[count - 1 - firstWeek] >= startPosition) ++firstWeek;
      const std::int64_t k = n + 1;  // occurrences wanted
      std::int64_t week = 0;
      int position = 0;
      // Example: Monday, Wednesday and Friday from a Wednesday with COUNT=5. The positions are 0,
      // 2, 4 and the first week gives 2 occurrences, so 3 remain: week (3 - 1) / 3 + 1 = 1 and
      // positions[2] = 4, the Friday of the next rule week. COUNT=1 stays in the first week and
      // takes positions[1], the Wednesday itself.
      if (k <= firstWeek) {
        position = positions[count - firstWeek + (k - 1)];
      } else {
        const std::int64_t rest = k - firstWeek;
        week = (rest - 1) / count + 1;
        position = positions[(rest - 1) % count];
      }
      *last = (weekBegin + week * interval * 7 + position) * kSecondsPerDay + timeOfDay;
      return true;
    }
    case ICAL_MONTHLY_RECURRENCE: {
      // Days 29 to 31 are missing from some months, so their occurrences are not evenly spaced and
      // cannot be found by multiplying.
      if (day > 28) return false;
      // Months counted from January of the start year: a November start with three steps of one
      // month gives 10 + 3 = 13, so one year on and month 13 % 12 + 1 = 2, February.
      const std::int64_t months = (month - 1) + n * interval;
      *last = MakeLocalKey(year + months / 12, static_cast<int>(months % 12) + 1, day, 0, 0, 0) +
              timeOfDay;
      return true;
    }
    case ICAL_YEARLY_RECURRENCE:
      // 29 February exists in leap years only, so the year steps would not be even.
      if (month == 2 && day == 29) return false;
      *last = MakeLocalKey(year + n * interval, month, day, 0, 0, 0) + timeOfDay;
      return true;
    default:
      return false;
  }
}

// The occurrences within [from, to] of the rules ArithmeticLast understands, listed without
// libical's iterator; false for any other rule.
bool ArithmeticExpand(const icalrecurrencetype& rule, WallSeconds dtstart, bool isDate,
                      WallSeconds from, WallSeconds to, std::vector<WallSeconds>* out) {
  // True means the rule was handled, even when nothing lies in the window. Each refusal comes
  // before the first push, so after false the caller can fill the same `out` with the iterator
  // without duplicates.
  if (rule.count != 0 || rule.rscale != nullptr || !HasNoByParts(rule)) return false;
  const bool byDay = rule.by_day[0] != ICAL_RECURRENCE_ARRAY_MAX;
  if (byDay && rule.freq != ICAL_WEEKLY_RECURRENCE) return false;
  WallSeconds end = std::min(to, kIcalLast);
  if (!icaltime_is_null_time(rule.until)) {
    // An UNTIL of the other value type compares as libical decides.
    if ((rule.until.is_date != 0) != isDate) return false;
    // UNTIL is inclusive, as `to` is: an occurrence exactly at `end` is listed.
    end = std::min(end, IcalToWall(rule.until));
  }
  from = std::max(from, dtstart);
  if (from > end) return true;
  const std::int64_t interval = rule.interval > 0 ? rule.interval : 1;
  const std::int64_t days =
      dtstart >= 0 ? dtstart / kSecondsPerDay : (dtstart + 1) / kSecondsPerDay - 1;
  const std::int64_t timeOfDay = dtstart - days * kSecondsPerDay;
  std::int64_t year = 0;
  int month = 0;
  int day = 0;
  CivilFromDays(days, &year, &month, &day);
  std::size_t steps = 0;
  // The month, year and weekday loops may begin before `from` within their first period; this
  // drops what falls outside the window.
  auto emit = [&](WallSeconds t) {
    if (t >= from && t <= end) out->push_back(t);
  };
  std::int64_t step = 0;
  switch (rule.freq) {
    case ICAL_SECONDLY_RECURRENCE:
    case ICAL_MINUTELY_RECURRENCE:
    case ICAL_HOURLY_RECURRENCE:
      step = SubDailyUnit(rule.freq);
      break;
    case ICAL_DAILY_RECURRENCE:
      step = kSecondsPerDay;
      break;
    case ICAL_WEEKLY_RECURRENCE:
      step = 7 * kSecondsPerDay;
      break;
    case ICAL_MONTHLY_RECURRENCE: {
      if (day > 28) return false;
      std::int64_t fromYear = 0;
      int fromMonth = 0;
      int fromDay = 0;
      CivilFromDays(from / kSecondsPerDay, &fromYear, &fromMonth, &fromDay);
      const std::int64_t first = year * 12 + (month - 1);
      // Skips whole intervals instead of stepping from dtstart. Every second month from 2020-01-15
      // with `from` at 2021-04-20: 15 months apart, 15 / 2 = 7 steps, landing on 2021-03-15. That
      // lies before `from` and is dropped by emit; the next step, May, is listed.
      std::int64_t k =
          std::max<std::int64_t>(0, (fromYear * 12 + fromMonth - 1 - first) / interval);
      // When kMaxRuleSteps is reached the list simply ends there, and the rule still counts as
      // handled.
      for (; steps < kMaxRuleSteps; ++k, ++steps) {
        const std::int64_t index = first + k * interval;
        const WallSeconds t =
            MakeLocalKey(index / 12, static_cast<int>(index % 12) + 1, day, 0, 0, 0) + timeOfDay;
        if (t > end) break;
        emit(t);
      }
      return true;
    }
    case ICAL_YEARLY_RECURRENCE: {
      if (month == 2 && day == 29) return false;
      std::int64_t fromYear = 0;
      int fromMonth = 0;
      int fromDay = 0;
      CivilFromDays(from / kSecondsPerDay, &fromYear, &fromMonth, &fromDay);
      // The same skip in years: from 2000 every 4 years with `from` in 2010 begins at step 10 / 4
      // = 2, the year 2008.
      std::int64_t k = std::max<std::int64_t>(0, (fromYear - year) / interval);
      for (; steps < kMaxRuleSteps; ++k, ++steps) {
        const WallSeconds t = MakeLocalKey(year + k * interval, month, day, 0, 0, 0) + timeOfDay;
        if (t > end) break;
        emit(t);
      }
      return true;
    }
    default:
      return false;
  }
  // Seconds between occurrences of a frequency of fixed length. Months and years vary in length
  // and have returned above.
  step *= interval;
  if (!byDay) {
    // Starts at the first grid point not before `from`, by rounding up: with dtstart 0, step 60
    // and `from` 100, (100 + 59) / 60 = 2 gives 120. `from` is at least dtstart here, so the
    // dividend is never negative.
    for (WallSeconds t = dtstart + (from - dtstart + step - 1) / step * step;
         t <= end && steps < kMaxRuleSteps; t += step, ++steps) {
      out->push_back(t);
    }
    return true;
  }
  // Weekly on plain weekdays, in weeks that begin on WKST.
  const int weekStart = rule.week_start == ICAL_NO_WEEKDAY ? ICAL_MONDAY_WEEKDAY : rule.week_start;
  bool used[7] = {};
  for (int i = 0; i < ICAL_BY_DAY_SIZE && rule.by_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
    if (icalrecurrencetype_day_position(rule.by_day[i]) != 0) return false;
    const int weekday = static_cast<int>(icalrecurrencetype_day_day_of_week(rule.by_day[i]));
    if (weekday < 1 || weekday > 7) return false;
    used[(weekday - weekStart + 7) % 7] = true;
  }
  const int startWeekday = static_cast<int>(((days % 7) + 7 + 4) % 7) + 1;  // 1 is Sunday
  // The day number on which dtstart's own week begins. Weeks of the rule lie at multiples of
  // `period` from it, so WKST decides which weeks an interval above 1 picks.
  const std::int64_t firstWeek = days - (startWeekday - weekStart + 7) % 7;
  const std::int64_t period = 7 * interval;
  const std::int64_t fromDays = from / kSecondsPerDay;
  for (std::int64_t w = std::max<std::int64_t>(0, (fromDays - firstWeek) / period);
       steps < kMaxRuleSteps; ++w, ++steps) {
    const std::int64_t weekBegin = firstWeek + w * period;
    // The week's first day is the earliest it can give, so once that is past `end` no later day or
    // week can be inside.
    if (weekBegin * kSecondsPerDay + timeOfDay > end) break;
    for (int p = 0; p < 7; ++p) {
      if (!used[p]) continue;
      const WallSeconds t = (weekBegin + p) * kSecondsPerDay + timeOfDay;
      if (t >= dtstart) emit(t);
    }
  }
  return true;
}

}  // namespace

// Appends the occurrences within [from, to] in rising order and leaves what `out` already holds. A
// start outside libical's years gives nothing. With `jump` false the walk begins at dtstart.
void ExpandRule(const icalrecurrencetype& rule, WallSeconds dtstart, bool isDate, WallSeconds from,
                WallSeconds to, bool jump, std::vector<WallSeconds>* out) {
  if (rule.freq == ICAL_NO_RECURRENCE || to < dtstart || from > to || dtstart > kIcalLast ||
      dtstart < kIcalFirst) {
    return;
  }
  if (jump && ArithmeticExpand(rule, dtstart, isDate, from, to, out)) return;
  WallSeconds origin = dtstart;
  bool setStart = false;
  // A rule with COUNT must be walked from its start, since occurrences skipped over would not be
  // counted.
  if (jump && rule.count == 0 && from > dtstart) {
    if (const std::int64_t unit = SubDailyUnit(rule.freq); unit != 0) {
      // The occurrences of a finer-than-daily rule lie on a grid of interval units from
      // dtstart; any grid point is as good an origin (libical's set_start misplaces them).
      const std::int64_t step = unit * (rule.interval > 0 ? rule.interval : 1);
      // Rounds down to the grid: every 6 hours from 0 with `from` 50000 has step 21600, and 50000
      // / 21600 = 2 gives 43200. The loop below discards points before `from`.
      origin = dtstart + (from - dtstart) / step * step;
    } else if (rule.by_week_no[0] == ICAL_RECURRENCE_ARRAY_MAX) {
      // set_start misplaces BYWEEKNO rules; those walk from dtstart.
      setStart = true;
    }
  }
  IteratorPtr it(icalrecur_iterator_new(rule, WallToIcal(origin, isDate)));
  if (!it) return;
  // When libical refuses the new start, a fresh iterator walks from dtstart instead.
  if (setStart && !icalrecur_iterator_set_start(it.get(), WallToIcal(from, isDate))) {
    it.reset(icalrecur_iterator_new(rule, WallToIcal(dtstart, isDate)));
    if (!it) return;
  }
  // Occurrences before `from` use up steps as well, so a walk from a distant dtstart can reach the
  // bound before it gets to the window. A null time marks the end of the rule, and the rising
  // order allows the stop at the first one past `to`.
  for (std::size_t steps = 0; steps < kMaxRuleSteps; ++steps) {
    const icaltimetype t = icalrecur_iterator_next(it.get());
    if (icaltime_is_null_time(t)) break;
    const WallSeconds wall = IcalToWall(t);
    if (wall > to) break;
    if (wall >= from) out->push_back(wall);
  }
}

// Returns false only when the last occurrence was not found within kMaxRuleSteps; the rule then
// keeps its COUNT unchanged. A rule that has no occurrence, or that libical will not iterate, is
// marked with ICAL_NO_RECURRENCE, which ExpandRule treats as empty.
bool ReplaceCountByUntil(icalrecurrencetype* rule, WallSeconds dtstart, bool isDate) {
  if (rule->freq == ICAL_NO_RECURRENCE || rule->count <= 0) return true;
  WallSeconds computed = 0;
  if (ArithmeticLast(*rule, dtstart, &computed)) {
    // A rule may carry both limits; the earlier one ends it, so an UNTIL before the computed end
    // stays.
    const bool untilFirst =
        !icaltime_is_null_time(rule->until) && IcalToWall(rule->until) < computed;
    if (!untilFirst && computed <= kIcalLast) rule->until = WallToIcal(computed, isDate);
    // A computed end past kIcalLast leaves the rule without one: libical stops there anyway.
    rule->count = 0;
    return true;
  }
  IteratorPtr it(icalrecur_iterator_new(*rule, WallToIcal(dtstart, isDate)));
  if (!it) {
    rule->freq = ICAL_NO_RECURRENCE;
    return true;
  }
  icaltimetype last = icaltime_null_time();
  for (std::size_t steps = 0;; ++steps) {
    if (steps >= kMaxRuleSteps) return false;
    const icaltimetype t = icalrecur_iterator_next(it.get());
    if (icaltime_is_null_time(t)) break;
    last = t;
  }
  if (icaltime_is_null_time(last)) {
    rule->freq = ICAL_NO_RECURRENCE;
  } else {
    // The iterator heeds an UNTIL already in the rule, so `last` is where the tighter of the two
    // limits ended it.
    rule->until = last;
    rule->count = 0;
  }
  return true;
}

// Leaves any COUNT in place, and holds the end to libical's years.
void SetRuleUntil(icalrecurrencetype* rule, WallSeconds until, bool isDate) {
  rule->until = WallToIcal(until, isDate);
}

// False when the text is no usable rule. A rule that is valid but has nothing in the window gives
// true and adds nothing.
bool ExpandRuleText(std::string_view text, WallSeconds dtstart, bool isDate, WallSeconds from,
                    WallSeconds to, bool jump, std::vector<WallSeconds>* out) {
  // A string_view need not end in a null byte, which libical's parser relies on.
  const std::string copy(text);
  icalrecurrencetype rule = icalrecurrencetype_from_string(copy.c_str());
  // A parse failure shows in `freq`; libical's own error state is cleared so that it does not
  // linger into later calls.
  icalerror_clear_errno();
  // The buffer is released before the first return, so a refused rule does not leak it. The
  // pointer must become null: the rule is copied from here on, and the arithmetic paths accept
  // only rules without RSCALE.
  if (rule.rscale != nullptr) {
    icalmemory_free_buffer(rule.rscale);
    rule.rscale = nullptr;
  }
  if (rule.freq == ICAL_NO_RECURRENCE) return false;
  // The result may be ignored: a COUNT that could not be replaced is still in the rule, and
  // ExpandRule then walks it from dtstart.
  if (jump) ReplaceCountByUntil(&rule, dtstart, isDate);
  ExpandRule(rule, dtstart, isDate, from, to, jump, out);
  return true;
}

}  // namespace wendalore
