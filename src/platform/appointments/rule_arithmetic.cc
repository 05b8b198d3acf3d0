#include "platform/appointments/rule_arithmetic.h"

#include <algorithm>
#include <cstdint>

#include "platform/local_time.h"

namespace wendalore {
namespace {

// The place from WKST (0 the first day of the week) of the weekday of `days`.
int WeekPlace(std::int64_t days, int weekStart) {
  return (WeekdayOfDays(days) + kSunday - weekStart + 7) % 7;
}

// The weekdays of a rule by their place in the week: BYDAY's, or without it DTSTART's.
struct WeekPlaces {
  bool used[7] = {};

  WeekPlaces(const RecurrenceRule& rule, std::int64_t startDays) {
    for (const short entry : rule.byDay) {
      used[(DayEntryWeekday(entry) - rule.weekStart + 7) % 7] = true;
    }
    if (rule.byDay.empty()) used[WeekPlace(startDays, rule.weekStart)] = true;
  }
};

// The first day of week 1 of a week-numbering year: the week from WKST that holds at least
// four days of the year, so 4 January always.
std::int64_t FirstWeekDay(std::int64_t year, int weekStart) {
  const std::int64_t fourth = DaysFromCivil(year, 1, 4);
  return fourth - WeekPlace(fourth, weekStart);
}

// The week-numbering year a day belongs to: the days before week 1 belong to the year before,
// those from the next year's week 1 on to the year after.
std::int64_t WeekYear(std::int64_t days, int weekStart) {
  std::int64_t year = 0;
  int month = 0;
  int day = 0;
  CivilFromDays(days, &year, &month, &day);
  if (days >= FirstWeekDay(year + 1, weekStart)) return year + 1;
  if (days < FirstWeekDay(year, weekStart)) return year - 1;
  return year;
}

// A fixed step (no BY parts beyond weekly BYDAY); weekly on plain weekdays; monthly on month
// days or (ordinal) weekdays, optionally in some months; yearly in some months on month days or
// weekdays of the month; yearly in numbered weeks on plain weekdays (DTSTART's by default),
// optionally in some months.
class SimpleRule {
 public:
  bool Init(const RecurrenceRule& rule, WallSeconds dtstart) {
    if (!rule.bySecond.empty() || !rule.byMinute.empty() || !rule.byHour.empty() ||
        !rule.byYearDay.empty() || !rule.bySetPos.empty()) {
      return false;
    }
    rule_ = &rule;
    dtstart_ = dtstart;
    interval_ = rule.interval > 0 ? rule.interval : 1;
    startDays_ = DayOf(dtstart);
    timeOfDay_ = dtstart - startDays_ * kSecondsPerDay;
    CivilFromDays(startDays_, &startYear_, &startMonth_, &startDay_);
    const bool byDay = !rule.byDay.empty();
    const bool byMonthDay = !rule.byMonthDay.empty();
    const bool byMonth = !rule.byMonth.empty();
    const bool byWeekNo = !rule.byWeekNo.empty();
    bool ordinals = false;
    for (const short entry : rule.byDay) {
      const int weekday = DayEntryWeekday(entry);
      if (weekday < kSunday || weekday > kSaturday) return false;
      if (DayEntryOrdinal(entry) != 0) ordinals = true;
    }
    if (byWeekNo) {
      // Weeks are numbered in years only; a weekday in them has no ordinal.
      if (rule.freq != Frequency::kYearly || byMonthDay || ordinals) return false;
      shape_ = kWeeks;
      return true;
    }
    switch (rule.freq) {
      case Frequency::kSecondly:
      case Frequency::kMinutely:
      case Frequency::kHourly:
      case Frequency::kDaily:
        if (byDay || byMonthDay || byMonth) return false;
        shape_ = kStep;
        step_ = LongestPeriod(rule.freq);
        break;
      case Frequency::kWeekly:
        if (byMonthDay || byMonth || ordinals) return false;
        shape_ = byDay ? kWeekdays : kStep;
        step_ = LongestPeriod(rule.freq);
        break;
      case Frequency::kMonthly:
        if (byDay && byMonthDay) return false;
        shape_ = kMonths;
        break;
      case Frequency::kYearly:
        // Without BYMONTH, BYDAY ordinals count in the year and BYMONTHDAY means every month.
        if ((byDay || byMonthDay) && !byMonth) return false;
        if (byDay && byMonthDay) return false;
        shape_ = kYears;
        break;
      case Frequency::kNone:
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
    switch (shape_) {
      case kStep:
        EnumerateSteps(from, to, emit);
        return;
      case kWeekdays:
        EnumerateWeekdays(from, to, emit);
        return;
      case kMonths:
      case kYears:
        EnumerateMonths(from, to, emit);
        return;
      case kWeeks:
        EnumerateWeeks(from, to, emit);
        return;
    }
  }

  // The start of the COUNT-th occurrence, false when it lies beyond kMaxRuleSteps periods.
  bool Last(std::int64_t count, WallSeconds* last) const {
    if (count <= 0) return false;
    if (shape_ == kStep || shape_ == kWeekdays) {
      // A closed form: so many periods, so many occurrences in each.
      const double rough = static_cast<double>(count) *
                           static_cast<double>(step_ > 0 ? step_ : kSecondsPerWeek * interval_);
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
  enum Shape { kStep, kWeekdays, kMonths, kYears, kWeeks };

  template <typename Emit>
  void EnumerateSteps(WallSeconds from, WallSeconds to, Emit& emit) const {
    std::size_t steps = 0;
    for (WallSeconds t = dtstart_ + (from - dtstart_ + step_ - 1) / step_ * step_;
         t <= to && steps < kMaxRuleSteps; t += step_, ++steps) {
      if (!emit(t)) return;
    }
  }

  template <typename Emit>
  void EnumerateWeekdays(WallSeconds from, WallSeconds to, Emit& emit) const {
    const WeekPlaces places(*rule_, startDays_);
    const std::int64_t firstWeek = startDays_ - WeekPlace(startDays_, rule_->weekStart);
    const std::int64_t period = 7 * interval_;
    std::size_t steps = 0;
    for (std::int64_t w = std::max<std::int64_t>(0, (DayOf(from) - firstWeek) / period);
         steps < kMaxRuleSteps; ++w, ++steps) {
      const std::int64_t weekBegin = firstWeek + w * period;
      if (weekBegin * kSecondsPerDay + timeOfDay_ > to) return;
      for (int p = 0; p < 7; ++p) {
        if (!places.used[p]) continue;
        const WallSeconds t = (weekBegin + p) * kSecondsPerDay + timeOfDay_;
        if (t >= from && t <= to && !emit(t)) return;
      }
    }
  }

  template <typename Emit>
  void EnumerateMonths(WallSeconds from, WallSeconds to, Emit& emit) const {
    std::int64_t fromYear = 0;
    int fromMonth = 0;
    int fromDay = 0;
    CivilFromDays(DayOf(from), &fromYear, &fromMonth, &fromDay);
    const bool monthly = shape_ == kMonths;
    const std::int64_t first = monthly ? startYear_ * 12 + (startMonth_ - 1) : startYear_;
    const std::int64_t target = monthly ? fromYear * 12 + (fromMonth - 1) : fromYear;
    std::size_t steps = 0;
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
          const bool wanted = rule_->byMonth.empty() ? month == startMonth_ : InMonthList(month);
          if (wanted && !EmitMonth(period, month, from, to, emit)) return;
        }
      }
    }
  }

  // Week n of a year and its listed weekdays, each on its own date: week 1 may begin in
  // December, the last week end in January. The years count from DTSTART's week-numbering year.
  template <typename Emit>
  void EnumerateWeeks(WallSeconds from, WallSeconds to, Emit& emit) const {
    const int weekStart = rule_->weekStart;
    const WeekPlaces places(*rule_, startDays_);
    const std::int64_t first = WeekYear(startDays_, weekStart);
    const std::int64_t target = WeekYear(DayOf(from), weekStart);
    std::size_t steps = 0;
    for (std::int64_t k = std::max<std::int64_t>(0, (target - first) / interval_);
         steps < kMaxRuleSteps; ++k, ++steps) {
      const std::int64_t year = first + k * interval_;
      const std::int64_t week1 = FirstWeekDay(year, weekStart);
      if (week1 * kSecondsPerDay + timeOfDay_ > to) return;
      const std::int64_t weeks = (FirstWeekDay(year + 1, weekStart) - week1) / 7;
      bool listed[54] = {};
      for (const short n : rule_->byWeekNo) {
        const std::int64_t week = n > 0 ? n : weeks + 1 + n;
        if (week >= 1 && week <= weeks) listed[week] = true;
      }
      for (std::int64_t week = 1; week <= weeks; ++week) {
        if (!listed[week]) continue;
        for (int p = 0; p < 7; ++p) {
          if (!places.used[p]) continue;
          const std::int64_t day = week1 + 7 * (week - 1) + p;
          const WallSeconds t = day * kSecondsPerDay + timeOfDay_;
          if (t < from || !InMonthList(MonthOf(day))) continue;
          if (t > to || !emit(t)) return;
        }
      }
    }
  }

  static int MonthOf(std::int64_t days) {
    std::int64_t year = 0;
    int month = 0;
    int day = 0;
    CivilFromDays(days, &year, &month, &day);
    return month;
  }

  bool InMonthList(int month) const {
    return rule_->byMonth.empty() ||
           std::find(rule_->byMonth.begin(), rule_->byMonth.end(), month) != rule_->byMonth.end();
  }

  template <typename Emit>
  bool EmitMonth(std::int64_t year, int month, WallSeconds from, WallSeconds to, Emit& emit) const {
    const int length = DaysInMonthOfYear(year, month);
    bool picked[32] = {};
    if (!rule_->byMonthDay.empty()) {
      for (const short v : rule_->byMonthDay) {
        const int day = v > 0 ? v : length + 1 + v;
        if (day >= 1 && day <= length) picked[day] = true;
      }
    } else if (!rule_->byDay.empty()) {
      const int firstWeekday = WeekdayOfDays(DaysFromCivil(year, month, 1));
      for (const short entry : rule_->byDay) {
        const int weekday = DayEntryWeekday(entry) - kSunday;
        const int position = DayEntryOrdinal(entry);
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

  const RecurrenceRule* rule_ = nullptr;
  Shape shape_ = kStep;
  WallSeconds dtstart_ = 0;
  std::int64_t interval_ = 1;
  std::int64_t step_ = 1;
  std::int64_t startDays_ = 0;
  std::int64_t timeOfDay_ = 0;
  std::int64_t startYear_ = 0;
  int startMonth_ = 1;
  int startDay_ = 1;
};

// Weekly on plain weekdays: whole weeks of occurrences after the first, partial, week.
WallSeconds LastOfWeekdays(const RecurrenceRule& rule, WallSeconds dtstart) {
  const WeekPlaces places(rule, DayOf(dtstart));
  int positions[7];
  int perWeek = 0;
  for (int p = 0; p < 7; ++p) {
    if (places.used[p]) positions[perWeek++] = p;
  }
  const std::int64_t days = DayOf(dtstart);
  const std::int64_t timeOfDay = dtstart - days * kSecondsPerDay;
  const int startPosition = WeekPlace(days, rule.weekStart);
  const std::int64_t interval = rule.interval > 0 ? rule.interval : 1;
  if (static_cast<double>(rule.count) / perWeek * interval * 7 * kSecondsPerDay > 1e12) {
    return kWallMax;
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
  return (days - startPosition + week * interval * 7 + position) * kSecondsPerDay + timeOfDay;
}

}  // namespace

bool ArithmeticLast(const RecurrenceRule& rule, WallSeconds dtstart, WallSeconds* last) {
  SimpleRule simple;
  if (!simple.Init(rule, dtstart)) return false;
  if (rule.freq == Frequency::kWeekly && !rule.byDay.empty()) {
    *last = LastOfWeekdays(rule, dtstart);
    return true;
  }
  return simple.Last(rule.count, last);
}

bool ArithmeticExpand(const RecurrenceRule& rule, WallSeconds dtstart, bool isDate,
                      WallSeconds from, WallSeconds to, std::vector<WallSeconds>* out) {
  if (rule.count != 0) return false;
  SimpleRule simple;
  if (!simple.Init(rule, dtstart)) return false;
  WallSeconds end = std::min(to, kIcalLast);
  if (rule.hasUntil) {
    // An UNTIL of the other value type compares as libical decides.
    if (rule.until.isDate != isDate) return false;
    end = std::min(end, WallOf(rule.until));
  }
  simple.Enumerate(from, end, [out](WallSeconds t) {
    out->push_back(t);
    return true;
  });
  return true;
}

}  // namespace wendalore
