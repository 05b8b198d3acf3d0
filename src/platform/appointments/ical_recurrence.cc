#include "platform/appointments/ical_recurrence.h"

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

icaltimetype WallToIcal(WallSeconds wall, bool isDate) {
  if (wall < kIcalFirst) wall = kIcalFirst;
  if (wall > kIcalLast) wall = kIcalLast;
  const CivilTime c = CivilFromLocalKey(wall);
  icaltimetype t = icaltime_null_time();
  t.year = static_cast<int>(c.year);
  t.month = c.month;
  t.day = c.day;
  if (isDate) {
    t.is_date = 1;
  } else {
    t.hour = c.hour;
    t.minute = c.minute;
    t.second = c.second;
  }
  return t;
}

WallSeconds IcalToWall(const icaltimetype& t) {
  if (t.is_date) return MakeLocalKey(t.year, t.month, t.day, 0, 0, 0);
  return MakeLocalKey(t.year, t.month, t.day, t.hour, t.minute, t.second);
}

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

bool Empty(const short* list) { return list[0] == ICAL_RECURRENCE_ARRAY_MAX; }

// Entries of a BY list, at least 1: an empty list leaves one time of the period.
template <std::size_t Size>
double Entries(const short (&list)[Size]) {
  std::size_t n = 0;
  while (n < Size && list[n] != ICAL_RECURRENCE_ARRAY_MAX) ++n;
  return static_cast<double>(std::max<std::size_t>(n, 1));
}

// Candidate times libical tries in one walk. Inside one call to icalrecur_iterator_next it
// steps through every unit of a finer-than-daily rule's interval and every time of day that
// BYHOUR, BYMINUTE and BYSECOND make, however few pass the rule's other parts, at a few
// microseconds each: a rule that matches rarely or never (FREQ=SECONDLY;BYMONTH=2;BYMONTHDAY=30)
// would walk to the year 2582. Each walk therefore ends no further than this many candidates
// away: a month and a half of minutes, 180 years of days.
constexpr double kMaxRuleCandidates = 1 << 16;

// The latest time a walk of `rule` from `origin` may reach within kMaxRuleCandidates.
WallSeconds WalkHorizon(const icalrecurrencetype& rule, WallSeconds origin) {
  const double interval = rule.interval > 0 ? rule.interval : 1;
  double perDay = 1;  // daily and coarser rules try at most a day at a time
  switch (rule.freq) {
    case ICAL_SECONDLY_RECURRENCE:
      perDay = 86400 / interval;
      break;
    case ICAL_MINUTELY_RECURRENCE:
      perDay = 1440 / interval * Entries(rule.by_second);
      break;
    case ICAL_HOURLY_RECURRENCE:
      perDay = 24 / interval * Entries(rule.by_minute) * Entries(rule.by_second);
      break;
    default:
      perDay = Entries(rule.by_hour) * Entries(rule.by_minute) * Entries(rule.by_second);
      break;
  }
  const double reach = kMaxRuleCandidates / std::max(perDay, 1.0) * kSecondsPerDay;
  if (reach >= static_cast<double>(kIcalLast - std::max(origin, kIcalFirst))) return kIcalLast;
  return origin + static_cast<WallSeconds>(reach);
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

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// 0 is Sunday.
int WeekdayOfDays(std::int64_t days) { return static_cast<int>(((days % 7) + 7 + 4) % 7); }

// The shapes of rule that calendars mostly hold, listed by arithmetic instead of libical's
// iterator (which works through ICU calendars, about 3 us a step): a fixed step (no BY parts
// beyond weekly BYDAY); weekly on plain weekdays; monthly on month days or (ordinal) weekdays,
// optionally in some months; yearly in some months on month days or weekdays of the month.
class SimpleRule {
 public:
  bool Init(const icalrecurrencetype& rule, WallSeconds dtstart) {
    if (rule.rscale != nullptr || !Empty(rule.by_second) || !Empty(rule.by_minute) ||
        !Empty(rule.by_hour) || !Empty(rule.by_year_day) || !Empty(rule.by_week_no) ||
        !Empty(rule.by_set_pos)) {
      return false;
    }
    rule_ = &rule;
    dtstart_ = dtstart;
    interval_ = rule.interval > 0 ? rule.interval : 1;
    if (interval_ > (std::int64_t{1} << 31)) return false;
    startDays_ = FloorDiv(dtstart, kSecondsPerDay);
    timeOfDay_ = dtstart - startDays_ * kSecondsPerDay;
    CivilFromDays(startDays_, &startYear_, &startMonth_, &startDay_);
    const bool byDay = !Empty(rule.by_day);
    const bool byMonthDay = !Empty(rule.by_month_day);
    const bool byMonth = !Empty(rule.by_month);
    for (int i = 0; i < ICAL_BY_DAY_SIZE && rule.by_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
      const int weekday = static_cast<int>(icalrecurrencetype_day_day_of_week(rule.by_day[i]));
      if (weekday < 1 || weekday > 7) return false;
      if (icalrecurrencetype_day_position(rule.by_day[i]) != 0) ordinals_ = true;
    }
    switch (rule.freq) {
      case ICAL_SECONDLY_RECURRENCE:
      case ICAL_MINUTELY_RECURRENCE:
      case ICAL_HOURLY_RECURRENCE:
      case ICAL_DAILY_RECURRENCE:
        if (byDay || byMonthDay || byMonth) return false;
        shape_ = kStep;
        step_ = rule.freq == ICAL_SECONDLY_RECURRENCE   ? 1
                : rule.freq == ICAL_MINUTELY_RECURRENCE ? 60
                : rule.freq == ICAL_HOURLY_RECURRENCE   ? 3600
                                                        : kSecondsPerDay;
        break;
      case ICAL_WEEKLY_RECURRENCE:
        if (byMonthDay || byMonth || ordinals_) return false;
        shape_ = byDay ? kWeekdays : kStep;
        step_ = 7 * kSecondsPerDay;
        break;
      case ICAL_MONTHLY_RECURRENCE:
        if (byDay && byMonthDay) return false;
        shape_ = kMonths;
        break;
      case ICAL_YEARLY_RECURRENCE:
        // Without BYMONTH, BYDAY ordinals count in the year and BYMONTHDAY means every month.
        if ((byDay || byMonthDay) && !byMonth) return false;
        if (byDay && byMonthDay) return false;
        shape_ = kYears;
        break;
      default:
        return false;
    }
    step_ *= interval_;
    return true;
  }

  // Calls emit(start) for the occurrences within [from, to] in order, at most kMaxRuleSteps
  // periods; stops early when emit returns false.
  template <typename Emit>
  void Enumerate(WallSeconds from, WallSeconds to, Emit emit) const {
    from = std::max(from, dtstart_);
    if (from > to) return;
    std::size_t steps = 0;
    switch (shape_) {
      case kStep: {
        for (WallSeconds t = dtstart_ + (from - dtstart_ + step_ - 1) / step_ * step_;
             t <= to && steps < kMaxRuleSteps; t += step_, ++steps) {
          if (!emit(t)) return;
        }
        return;
      }
      case kWeekdays: {
        const int weekStart =
            rule_->week_start == ICAL_NO_WEEKDAY ? ICAL_MONDAY_WEEKDAY : rule_->week_start;
        bool used[7] = {};
        for (int i = 0; i < ICAL_BY_DAY_SIZE && rule_->by_day[i] != ICAL_RECURRENCE_ARRAY_MAX;
             ++i) {
          const int weekday =
              static_cast<int>(icalrecurrencetype_day_day_of_week(rule_->by_day[i]));
          used[(weekday - weekStart + 7) % 7] = true;
        }
        const std::int64_t firstWeek =
            startDays_ - (WeekdayOfDays(startDays_) + 1 - weekStart + 7) % 7;
        const std::int64_t period = 7 * interval_;
        for (std::int64_t w =
                 std::max<std::int64_t>(0, (FloorDiv(from, kSecondsPerDay) - firstWeek) / period);
             steps < kMaxRuleSteps; ++w, ++steps) {
          const std::int64_t weekBegin = firstWeek + w * period;
          if (weekBegin * kSecondsPerDay + timeOfDay_ > to) return;
          for (int p = 0; p < 7; ++p) {
            if (!used[p]) continue;
            const WallSeconds t = (weekBegin + p) * kSecondsPerDay + timeOfDay_;
            if (t >= from && t <= to && !emit(t)) return;
          }
        }
        return;
      }
      case kMonths:
      case kYears: {
        std::int64_t fromYear = 0;
        int fromMonth = 0;
        int fromDay = 0;
        CivilFromDays(FloorDiv(from, kSecondsPerDay), &fromYear, &fromMonth, &fromDay);
        const bool monthly = shape_ == kMonths;
        const std::int64_t first = monthly ? startYear_ * 12 + (startMonth_ - 1) : startYear_;
        const std::int64_t target = monthly ? fromYear * 12 + (fromMonth - 1) : fromYear;
        for (std::int64_t k = std::max<std::int64_t>(0, (target - first) / interval_);
             steps < kMaxRuleSteps; ++k, ++steps) {
          const std::int64_t period = first + k * interval_;
          if (monthly) {
            const std::int64_t year = FloorDiv(period, 12);
            const int month = static_cast<int>(period - year * 12) + 1;
            if (MakeLocalKey(year, month, 1, 0, 0, 0) > to) return;
            if (InMonthList(month) && !EmitMonth(year, month, from, to, emit)) return;
          } else {
            if (MakeLocalKey(period, 1, 1, 0, 0, 0) > to) return;
            for (int month = 1; month <= 12; ++month) {
              const bool wanted =
                  Empty(rule_->by_month) ? month == startMonth_ : InMonthList(month);
              if (wanted && !EmitMonth(period, month, from, to, emit)) return;
            }
          }
        }
        return;
      }
    }
  }

  // The start of the COUNT-th occurrence, false when it lies beyond kMaxRuleSteps periods.
  bool Last(std::int64_t count, WallSeconds* last) const {
    if (count <= 0) return false;
    if (shape_ == kStep || shape_ == kWeekdays) {
      // A closed form: so many periods, so many occurrences in each.
      const double rough = static_cast<double>(count) *
                           static_cast<double>(step_ > 0 ? step_ : 7 * kSecondsPerDay * interval_);
      if (rough > 1e12) {
        *last = kWallMax;  // past libical's last year: as good as endless
        return true;
      }
    }
    if (shape_ == kStep) {
      *last = dtstart_ + (count - 1) * step_;
      return true;
    }
    std::int64_t seen = 0;
    bool done = false;
    Enumerate(dtstart_, kWallMax / 2, [&](WallSeconds t) {
      *last = t;
      done = ++seen == count;
      return !done;
    });
    return done;
  }

 private:
  enum Shape { kStep, kWeekdays, kMonths, kYears };

  bool InMonthList(int month) const {
    if (Empty(rule_->by_month)) return true;
    for (int i = 0; i < ICAL_BY_MONTH_SIZE && rule_->by_month[i] != ICAL_RECURRENCE_ARRAY_MAX;
         ++i) {
      if (rule_->by_month[i] == month) return true;
    }
    return false;
  }

  template <typename Emit>
  bool EmitMonth(std::int64_t year, int month, WallSeconds from, WallSeconds to, Emit& emit) const {
    const int length = DaysInMonthOfYear(year, month);
    bool picked[32] = {};
    if (!Empty(rule_->by_month_day)) {
      for (int i = 0;
           i < ICAL_BY_MONTHDAY_SIZE && rule_->by_month_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
        const int v = rule_->by_month_day[i];
        const int day = v > 0 ? v : length + 1 + v;
        if (day >= 1 && day <= length) picked[day] = true;
      }
    } else if (!Empty(rule_->by_day)) {
      const int firstWeekday = WeekdayOfDays(DaysFromCivil(year, month, 1));
      for (int i = 0; i < ICAL_BY_DAY_SIZE && rule_->by_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
        const int weekday =
            static_cast<int>(icalrecurrencetype_day_day_of_week(rule_->by_day[i])) - 1;
        const int position = icalrecurrencetype_day_position(rule_->by_day[i]);
        const int firstDay = 1 + (weekday - firstWeekday + 7) % 7;
        const int lastDay = firstDay + (length - firstDay) / 7 * 7;
        if (position == 0) {
          for (int day = firstDay; day <= length; day += 7) picked[day] = true;
        } else {
          const int day =
              position > 0 ? firstDay + 7 * (position - 1) : lastDay + 7 * (position + 1);
          if (day >= 1 && day <= length) picked[day] = true;
        }
      }
    } else if (startDay_ <= length) {
      picked[startDay_] = true;
    }
    for (int day = 1; day <= length; ++day) {
      if (!picked[day]) continue;
      const WallSeconds t = MakeLocalKey(year, month, day, 0, 0, 0) + timeOfDay_;
      if (t < from) continue;
      if (t > to) return false;
      if (!emit(t)) return false;
    }
    return true;
  }

  const icalrecurrencetype* rule_ = nullptr;
  Shape shape_ = kStep;
  WallSeconds dtstart_ = 0;
  std::int64_t interval_ = 1;
  std::int64_t step_ = 1;
  std::int64_t startDays_ = 0;
  std::int64_t timeOfDay_ = 0;
  std::int64_t startYear_ = 0;
  int startMonth_ = 1;
  int startDay_ = 1;
  bool ordinals_ = false;
};

// The start of the COUNT-th occurrence of a rule SimpleRule lists, when it can be found without
// libical; kWallMax when it lies past the years libical iterates.
bool ArithmeticLast(const icalrecurrencetype& rule, WallSeconds dtstart, WallSeconds* last) {
  SimpleRule simple;
  if (!simple.Init(rule, dtstart)) return false;
  if (rule.freq == ICAL_WEEKLY_RECURRENCE && !Empty(rule.by_day)) {
    // Weekly on plain weekdays: whole weeks of occurrences after the first, partial, week.
    const int weekStart =
        rule.week_start == ICAL_NO_WEEKDAY ? ICAL_MONDAY_WEEKDAY : rule.week_start;
    bool used[7] = {};
    for (int i = 0; i < ICAL_BY_DAY_SIZE && rule.by_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
      const int weekday = static_cast<int>(icalrecurrencetype_day_day_of_week(rule.by_day[i]));
      used[(weekday - weekStart + 7) % 7] = true;
    }
    int positions[7];
    int perWeek = 0;
    for (int p = 0; p < 7; ++p) {
      if (used[p]) positions[perWeek++] = p;
    }
    const std::int64_t days = FloorDiv(dtstart, kSecondsPerDay);
    const std::int64_t timeOfDay = dtstart - days * kSecondsPerDay;
    const int startPosition = (WeekdayOfDays(days) + 1 - weekStart + 7) % 7;
    const std::int64_t interval = rule.interval > 0 ? rule.interval : 1;
    if (static_cast<double>(rule.count) / perWeek * interval * 7 * kSecondsPerDay > 1e12) {
      *last = kWallMax;
      return true;
    }
    int inFirstWeek = 0;
    while (inFirstWeek < perWeek && positions[perWeek - 1 - inFirstWeek] >= startPosition) {
      ++inFirstWeek;
    }
    const std::int64_t wanted = rule.count;
    std::int64_t week = 0;
    int position = 0;
    if (wanted <= inFirstWeek) {
      position = positions[perWeek - inFirstWeek + (wanted - 1)];
    } else {
      const std::int64_t rest = wanted - inFirstWeek;
      week = (rest - 1) / perWeek + 1;
      position = positions[(rest - 1) % perWeek];
    }
    *last = (days - startPosition + week * interval * 7 + position) * kSecondsPerDay + timeOfDay;
    return true;
  }
  return simple.Last(rule.count, last);
}

// The occurrences within [from, to] of a rule SimpleRule lists; false for any other rule.
bool ArithmeticExpand(const icalrecurrencetype& rule, WallSeconds dtstart, bool isDate,
                      WallSeconds from, WallSeconds to, std::vector<WallSeconds>* out) {
  if (rule.count != 0) return false;
  SimpleRule simple;
  if (!simple.Init(rule, dtstart)) return false;
  WallSeconds end = std::min(to, kIcalLast);
  if (!icaltime_is_null_time(rule.until)) {
    // An UNTIL of the other value type compares as libical decides.
    if ((rule.until.is_date != 0) != isDate) return false;
    end = std::min(end, IcalToWall(rule.until));
  }
  simple.Enumerate(from, end, [out](WallSeconds t) {
    out->push_back(t);
    return true;
  });
  return true;
}

}  // namespace

void ExpandRule(const icalrecurrencetype& rule, WallSeconds dtstart, bool isDate, WallSeconds from,
                WallSeconds to, bool jump, std::vector<WallSeconds>* out) {
  if (rule.freq == ICAL_NO_RECURRENCE || to < dtstart || from > to || dtstart > kIcalLast ||
      dtstart < kIcalFirst) {
    return;
  }
  if (jump && ArithmeticExpand(rule, dtstart, isDate, from, to, out)) return;
  WallSeconds origin = dtstart;
  bool setStart = false;
  if (jump && rule.count == 0 && from > dtstart) {
    if (const std::int64_t unit = SubDailyUnit(rule.freq); unit != 0) {
      // The occurrences of a finer-than-daily rule lie on a grid of interval units from
      // dtstart; any grid point is as good an origin (libical's set_start misplaces them).
      const std::int64_t step = unit * (rule.interval > 0 ? rule.interval : 1);
      origin = dtstart + (from - dtstart) / step * step;
    } else if (rule.by_week_no[0] == ICAL_RECURRENCE_ARRAY_MAX) {
      // set_start misplaces BYWEEKNO rules; those walk from dtstart.
      setStart = true;
    }
  }
  // Occurrences after `to` are not needed: the walk ends there, or earlier when it would try
  // too many candidates.
  icalrecurrencetype bounded;
  EndingBy(rule, std::min(to, WalkHorizon(rule, setStart ? std::max(from, origin) : origin)),
           isDate, &bounded);
  IteratorPtr it(icalrecur_iterator_new(bounded, WallToIcal(origin, isDate)));
  if (!it) return;
  if (setStart && !icalrecur_iterator_set_start(it.get(), WallToIcal(from, isDate))) {
    EndingBy(rule, std::min(to, WalkHorizon(rule, dtstart)), isDate, &bounded);
    it.reset(icalrecur_iterator_new(bounded, WallToIcal(dtstart, isDate)));
    if (!it) return;
  }
  for (std::size_t steps = 0; steps < kMaxRuleSteps; ++steps) {
    const icaltimetype t = icalrecur_iterator_next(it.get());
    if (icaltime_is_null_time(t)) break;
    const WallSeconds wall = IcalToWall(t);
    if (wall > to) break;
    if (wall >= from) out->push_back(wall);
  }
}

bool ReplaceCountByUntil(icalrecurrencetype* rule, WallSeconds dtstart, bool isDate) {
  if (rule->freq == ICAL_NO_RECURRENCE || rule->count <= 0) return true;
  WallSeconds computed = 0;
  if (ArithmeticLast(*rule, dtstart, &computed)) {
    const bool untilFirst =
        !icaltime_is_null_time(rule->until) && IcalToWall(rule->until) < computed;
    if (!untilFirst && computed <= kIcalLast) rule->until = WallToIcal(computed, isDate);
    // A computed end past kIcalLast leaves the rule without one: libical stops there anyway.
    rule->count = 0;
    return true;
  }
  // A walk cut short by the horizon before its COUNT cannot tell where the series ends.
  icalrecurrencetype bounded;
  const bool cut = EndingBy(*rule, WalkHorizon(*rule, dtstart), isDate, &bounded);
  IteratorPtr it(icalrecur_iterator_new(bounded, WallToIcal(dtstart, isDate)));
  if (!it) {
    rule->freq = ICAL_NO_RECURRENCE;
    return true;
  }
  icaltimetype last = icaltime_null_time();
  for (std::size_t steps = 0;; ++steps) {
    if (steps >= kMaxRuleSteps) return false;
    const icaltimetype t = icalrecur_iterator_next(it.get());
    if (icaltime_is_null_time(t)) {
      if (cut && steps < static_cast<std::size_t>(rule->count)) return false;
      break;
    }
    last = t;
  }
  if (icaltime_is_null_time(last)) {
    rule->freq = ICAL_NO_RECURRENCE;
  } else {
    rule->until = last;
    rule->count = 0;
  }
  return true;
}

void SetRuleUntil(icalrecurrencetype* rule, WallSeconds until, bool isDate) {
  rule->until = WallToIcal(until, isDate);
}

bool ExpandRuleText(std::string_view text, WallSeconds dtstart, bool isDate, WallSeconds from,
                    WallSeconds to, bool jump, std::vector<WallSeconds>* out) {
  const std::string copy(text);
  icalrecurrencetype rule = icalrecurrencetype_from_string(copy.c_str());
  icalerror_clear_errno();
  if (rule.rscale != nullptr) {
    icalmemory_free_buffer(rule.rscale);
    rule.rscale = nullptr;
  }
  if (rule.freq == ICAL_NO_RECURRENCE) return false;
  if (jump) ReplaceCountByUntil(&rule, dtstart, isDate);
  ExpandRule(rule, dtstart, isDate, from, to, jump, out);
  return true;
}

}  // namespace wendalore
