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

// The shapes the arithmetic follows, each as libical selects its days:
// - a fixed step: finer than daily without BY parts, daily or weekly without any;
// - days: daily, limited by BYMONTH, BYMONTHDAY and plain BYDAY weekdays; or finer than daily,
//   limited by BYMONTH, plain BYDAY weekdays and the time parts, a day at a time;
// - weekdays: weekly on plain weekdays (DTSTART's by default), limited by BYMONTH;
// - months: monthly on month days and/or (ordinal) weekdays, optionally in some months; BYDAY
//   and BYMONTHDAY together keep the month days on those weekdays;
// - years: yearly in some months on month days or weekdays of the month;
// - weeks: yearly in numbered weeks on plain weekdays (DTSTART's by default), optionally in
//   some months.
// All but the fixed step take the times of day BYHOUR, BYMINUTE and BYSECOND make (DTSTART's
// where a part is missing; for a rule finer than daily, its grid's); monthly and yearly days take BYSETPOS when no such part is given
// (libical picks positions among the days, not among the times).
class SimpleRule {
 public:
  bool Init(const RecurrenceRule& rule, WallSeconds dtstart) {
    if (!rule.byYearDay.empty() || rule.scale == RuleScale::kOther) return false;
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
    const bool bySetPos = !rule.bySetPos.empty();
    const bool byTime = !rule.bySecond.empty() || !rule.byMinute.empty() || !rule.byHour.empty();
    bool ordinals = false;
    for (const short entry : rule.byDay) {
      const int weekday = DayEntryWeekday(entry);
      if (weekday < kSunday || weekday > kSaturday) return false;
      if (DayEntryOrdinal(entry) != 0) ordinals = true;
    }
    for (const short pos : rule.bySetPos) {
      if (pos == 0) return false;
    }
    if (bySetPos &&
        (byTime || (rule.freq != Frequency::kMonthly && rule.freq != Frequency::kYearly))) {
      return false;
    }
    const bool subDaily = rule.freq == Frequency::kSecondly || rule.freq == Frequency::kMinutely ||
                          rule.freq == Frequency::kHourly;
    if (subDaily ? !MakeSubDailyTimes(rule) : !MakeTimes(rule)) return false;
    if (times_.empty()) return false;  // a time of day off the rule's grid: libical's to judge
    if (byWeekNo) {
      // Weeks are numbered in years only; a weekday in them has no ordinal.
      if (rule.freq != Frequency::kYearly || byMonthDay || ordinals || bySetPos) return false;
      shape_ = kWeeks;
      return true;
    }
    switch (rule.freq) {
      case Frequency::kSecondly:
      case Frequency::kMinutely:
      case Frequency::kHourly:
        // Each day the same times when the step divides an hour (hourly: a day): the days
        // shape, a day at a time.
        if (byMonthDay || ordinals) return false;
        step_ = LongestPeriod(rule.freq) * interval_;
        shape_ = byDay || byMonth || byTime ? kDays : kStep;
        // libical keeps to the grid across the hours (minutes) its limits pass over only when
        // the interval divides them.
        if (shape_ == kDays && (rule.freq == Frequency::kHourly ? 24 : 60) % interval_ != 0) {
          return false;
        }
        break;
      case Frequency::kDaily:
        dayStep_ = interval_;
        // libical's daily rules pass over month days counted from the end.
        if (ordinals || std::any_of(rule.byMonthDay.begin(), rule.byMonthDay.end(),
                                    [](short d) { return d < 0; })) {
          return false;
        }
        shape_ = byDay || byMonthDay || byMonth || byTime ? kDays : kStep;
        step_ = kSecondsPerDay * interval_;
        break;
      case Frequency::kWeekly:
        if (byMonthDay || ordinals) return false;
        shape_ = byDay || byMonth || byTime ? kWeekdays : kStep;
        step_ = kSecondsPerWeek * interval_;
        break;
      case Frequency::kMonthly:
        if (byDay && byMonthDay && ordinals) return false;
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
    return true;
  }

  // Calls emit(start) for the occurrences within [from, to] in order, at most kMaxRuleSteps
  // periods; stops early when emit returns false. Of many starts a day, those `cap` keeps.
  template <typename Emit>
  void Enumerate(WallSeconds from, WallSeconds to, const DayCap& cap, Emit emit) const {
    from = std::max(from, dtstart_);
    if (from > to) return;
    if (shape_ == kStep) {
      EnumerateSteps(from, to, cap, emit);
      return;
    }
    std::vector<std::int64_t> days;
    std::size_t steps = 0;
    for (std::int64_t k = FirstPeriodFor(from); steps < kMaxRuleSteps; ++k, ++steps) {
      if (PeriodBegin(k) > to) return;
      PeriodDays(k, &days);
      if (!EmitDays(days, from, to, cap, emit)) return;
    }
  }

  // The start of the COUNT-th occurrence; kWallMax when it lies past the years libical
  // iterates; false when it lies beyond `maxPeriods` periods. `periods` is how many were
  // looked at (none for a closed form).
  bool Last(std::int64_t count, std::int64_t maxPeriods, WallSeconds* last,
            std::int64_t* periods) const {
    *periods = 0;
    if (count <= 0) return false;
    const std::int64_t perPeriod = static_cast<std::int64_t>(times_.size());
    if (shape_ == kStep || (shape_ == kDays && Unlimited())) {
      // A closed form: so many periods, so many occurrences in each; the first period holds
      // the times from DTSTART's on.
      const std::int64_t periodLength = shape_ == kStep ? step_ : kSecondsPerDay * dayStep_;
      if (static_cast<double>(count) / static_cast<double>(perPeriod) *
              static_cast<double>(periodLength) >
          1e12) {
        *last = kWallMax;  // past libical's last year: as good as endless
        return true;
      }
      if (shape_ == kStep) {
        *last = dtstart_ + (count - 1) * step_;
        return true;
      }
      const std::int64_t first = TimesFrom(timeOfDay_);
      std::int64_t day = startDays_;
      std::int64_t index = perPeriod - first + (count - 1);
      day += index / perPeriod * dayStep_;
      *last = day * kSecondsPerDay + times_[static_cast<std::size_t>(index % perPeriod)];
      return true;
    }
    std::vector<std::int64_t> days;
    std::int64_t seen = 0;
    for (std::int64_t k = 0; k < maxPeriods; ++k, ++*periods) {
      if (PeriodBegin(k) > kIcalLast) {
        *last = kWallMax;
        return true;
      }
      PeriodDays(k, &days);
      SelectPositions(&days);
      for (const std::int64_t day : days) {
        if (day < startDays_) continue;
        const std::int64_t skipped = day == startDays_ ? perPeriod - TimesFrom(timeOfDay_) : 0;
        const std::int64_t here = perPeriod - skipped;
        if (seen + here >= count) {
          const std::int64_t at = skipped + (count - seen - 1);
          *last = day * kSecondsPerDay + times_[static_cast<std::size_t>(at)];
          return true;
        }
        seen += here;
      }
    }
    return false;
  }

 private:
  enum Shape { kStep, kDays, kWeekdays, kMonths, kYears, kWeeks };

  // The times of day, sorted and each once: every hour, minute and second listed (DTSTART's
  // where a part lists none). False for a second libical reads apart (60, a leap second).
  bool MakeTimes(const RecurrenceRule& rule) {
    const std::int64_t h = timeOfDay_ / 3600;
    const std::int64_t m = timeOfDay_ / 60 % 60;
    const std::int64_t s = timeOfDay_ % 60;
    auto listOr = [](const std::vector<short>& list, std::int64_t own) {
      std::vector<std::int64_t> values;
      for (const short v : list) values.push_back(v);
      if (values.empty()) values.push_back(own);
      std::sort(values.begin(), values.end());
      values.erase(std::unique(values.begin(), values.end()), values.end());
      return values;
    };
    const std::vector<std::int64_t> hours = listOr(rule.byHour, h);
    const std::vector<std::int64_t> minutes = listOr(rule.byMinute, m);
    const std::vector<std::int64_t> seconds = listOr(rule.bySecond, s);
    times_.clear();
    for (const std::int64_t hour : hours) {
      if (hour < 0 || hour > 23) return false;
      for (const std::int64_t minute : minutes) {
        if (minute < 0 || minute > 59) return false;
        for (const std::int64_t second : seconds) {
          if (second < 0 || second > 59) return false;
          times_.push_back(hour * 3600 + minute * 60 + second);
        }
      }
    }
    return true;  // in order and each once: each list is
  }

  // The times of day of a rule finer than daily whose step divides a day: on its grid of
  // steps from DTSTART, limited by BYHOUR (and BYMINUTE, BYSECOND where finer than the
  // frequency), at every minute and second BYMINUTE and BYSECOND list where coarser (DTSTART's
  // where they list none). False for a part libical reads apart.
  bool MakeSubDailyTimes(const RecurrenceRule& rule) {
    const std::int64_t unit = LongestPeriod(rule.freq);
    times_.clear();
    if (rule.byHour.empty() && rule.byMinute.empty() && rule.bySecond.empty() &&
        rule.byDay.empty() && rule.byMonth.empty()) {
      times_.push_back(timeOfDay_);  // a fixed step, not listed by day
      return true;
    }
    const auto listed = [](const std::vector<short>& list, std::int64_t value) {
      return list.empty() || std::find(list.begin(), list.end(), value) != list.end();
    };
    const auto orOwn = [](const std::vector<short>& list, std::int64_t own) {
      std::vector<std::int64_t> values(list.begin(), list.end());
      if (values.empty()) values.push_back(own);
      std::sort(values.begin(), values.end());
      values.erase(std::unique(values.begin(), values.end()), values.end());
      return values;
    };
    for (const auto* list : {&rule.byHour, &rule.byMinute, &rule.bySecond}) {
      for (const short v : *list) {
        if (v < 0 || v > (list == &rule.byHour ? 23 : 59)) return false;
      }
    }
    // Parts coarser than the frequency limit, finer ones expand.
    const std::vector<std::int64_t> minutes = orOwn(rule.byMinute, timeOfDay_ / 60 % 60);
    const std::vector<std::int64_t> seconds = orOwn(rule.bySecond, timeOfDay_ % 60);
    for (std::int64_t u = timeOfDay_ / unit % interval_; u * unit < kSecondsPerDay;
         u += interval_) {
      const std::int64_t base = u * unit;
      if (!listed(rule.byHour, base / 3600)) continue;
      if (unit == 3600) {
        for (const std::int64_t m : minutes) {
          for (const std::int64_t sec : seconds) times_.push_back(base + m * 60 + sec);
        }
      } else if (unit == 60) {
        if (!listed(rule.byMinute, base / 60 % 60)) continue;
        for (const std::int64_t sec : seconds) times_.push_back(base + sec);
      } else if (listed(rule.byMinute, base / 60 % 60) && listed(rule.bySecond, base % 60)) {
        times_.push_back(base);
      }
    }
    return true;
  }

  // How many times of day lie at or after `secondOfDay`.
  std::int64_t TimesFrom(std::int64_t secondOfDay) const {
    return static_cast<std::int64_t>(times_.end() -
                                     std::lower_bound(times_.begin(), times_.end(), secondOfDay));
  }

  bool Unlimited() const {
    return rule_->byDay.empty() && rule_->byMonthDay.empty() && rule_->byMonth.empty();
  }

  std::int64_t FirstWeekOfSeries() const {
    return startDays_ - WeekPlace(startDays_, rule_->weekStart);
  }

  // The first period that can hold `from`, counted from DTSTART's.
  std::int64_t FirstPeriodFor(WallSeconds from) const {
    const std::int64_t fromDays = DayOf(from);
    std::int64_t fromYear = 0;
    int fromMonth = 0;
    int fromDay = 0;
    CivilFromDays(fromDays, &fromYear, &fromMonth, &fromDay);
    std::int64_t periods = 0;
    switch (shape_) {
      case kStep:
      case kDays:
        periods = (fromDays - startDays_) / dayStep_;
        break;
      case kWeekdays:
        periods = (fromDays - FirstWeekOfSeries()) / (7 * interval_);
        break;
      case kMonths:
        periods = (fromYear * 12 + fromMonth - 1 - (startYear_ * 12 + startMonth_ - 1)) / interval_;
        break;
      case kYears:
        periods = (fromYear - startYear_) / interval_;
        break;
      case kWeeks:
        periods = (WeekYear(fromDays, rule_->weekStart) - WeekYear(startDays_, rule_->weekStart)) /
                  interval_;
        break;
    }
    return std::max<std::int64_t>(0, periods);
  }

  // Where period k begins: no occurrence of it lies earlier.
  WallSeconds PeriodBegin(std::int64_t k) const {
    switch (shape_) {
      case kStep:
      case kDays:
        return (startDays_ + k * dayStep_) * kSecondsPerDay;
      case kWeekdays:
        return (FirstWeekOfSeries() + k * 7 * interval_) * kSecondsPerDay;
      case kMonths: {
        const std::int64_t period = startYear_ * 12 + (startMonth_ - 1) + k * interval_;
        const std::int64_t year = FloorDiv(period, 12);
        return MakeLocalKey(year, static_cast<int>(period - year * 12) + 1, 1, 0, 0, 0);
      }
      case kYears:
        return MakeLocalKey(startYear_ + k * interval_, 1, 1, 0, 0, 0);
      case kWeeks: {
        const std::int64_t year = WeekYear(startDays_, rule_->weekStart) + k * interval_;
        return FirstWeekDay(year, rule_->weekStart) * kSecondsPerDay;
      }
    }
    return kWallMax;
  }

  // The days period k selects, in order, before BYSETPOS and DTSTART.
  void PeriodDays(std::int64_t k, std::vector<std::int64_t>* days) const {
    days->clear();
    switch (shape_) {
      case kStep:
        break;
      case kDays: {
        const std::int64_t day = startDays_ + k * dayStep_;
        if (DayListed(day)) days->push_back(day);
        break;
      }
      case kWeekdays: {
        const WeekPlaces places(*rule_, startDays_);
        const std::int64_t weekBegin = FirstWeekOfSeries() + k * 7 * interval_;
        for (int p = 0; p < 7; ++p) {
          if (places.used[p] && InMonthList(MonthOf(weekBegin + p))) days->push_back(weekBegin + p);
        }
        break;
      }
      case kMonths: {
        const std::int64_t period = startYear_ * 12 + (startMonth_ - 1) + k * interval_;
        const std::int64_t year = FloorDiv(period, 12);
        const int month = static_cast<int>(period - year * 12) + 1;
        if (InMonthList(month)) MonthDays(year, month, days);
        break;
      }
      case kYears: {
        const std::int64_t year = startYear_ + k * interval_;
        for (int month = 1; month <= 12; ++month) {
          const bool wanted = rule_->byMonth.empty() ? month == startMonth_ : InMonthList(month);
          if (wanted) MonthDays(year, month, days);
        }
        break;
      }
      case kWeeks:
        WeekDays(WeekYear(startDays_, rule_->weekStart) + k * interval_, days);
        break;
    }
  }

  // A day of a daily rule that its limits keep.
  bool DayListed(std::int64_t day) const {
    if (Unlimited()) return true;
    std::int64_t year = 0;
    int month = 0;
    int monthDay = 0;
    CivilFromDays(day, &year, &month, &monthDay);
    if (!InMonthList(month)) return false;
    if (!rule_->byMonthDay.empty()) {
      const int length = DaysInMonthOfYear(year, month);
      const bool listed =
          std::any_of(rule_->byMonthDay.begin(), rule_->byMonthDay.end(),
                      [&](short v) { return (v > 0 ? v : length + 1 + v) == monthDay; });
      if (!listed) return false;
    }
    if (!rule_->byDay.empty()) {
      const int weekday = WeekdayOfDays(day) + kSunday;
      const bool listed = std::any_of(rule_->byDay.begin(), rule_->byDay.end(),
                                      [&](short e) { return DayEntryWeekday(e) == weekday; });
      if (!listed) return false;
    }
    return true;
  }

  // Keeps the days at BYSETPOS's positions, in order and each once.
  void SelectPositions(std::vector<std::int64_t>* days) const {
    if (rule_->bySetPos.empty() || days->empty()) return;
    const auto n = static_cast<std::int64_t>(days->size());
    bool kept[400] = {};  // a period holds at most 366 days
    for (const short pos : rule_->bySetPos) {
      const std::int64_t index = pos > 0 ? pos - 1 : n + pos;
      if (index >= 0 && index < n) kept[index] = true;
    }
    std::size_t out = 0;
    for (std::int64_t i = 0; i < n; ++i) {
      if (kept[i]) (*days)[out++] = (*days)[static_cast<std::size_t>(i)];
    }
    days->resize(out);
  }

  // Emits the occurrences of the period's days within [from, to]; false once past `to` or when
  // emit says stop.
  template <typename Emit>
  bool EmitDays(std::vector<std::int64_t>& days, WallSeconds from, WallSeconds to,
                const DayCap& cap, Emit& emit) const {
    SelectPositions(&days);
    for (const std::int64_t day : days) {
      const WallSeconds base = day * kSecondsPerDay;
      if (base + times_.back() < from) continue;
      if (base + times_.front() > to) return false;
      const auto first = std::lower_bound(times_.begin(), times_.end(), from - base);
      const auto end = std::upper_bound(first, times_.end(), to - base);
      for (auto stretch = first; stretch != end;) {
        const WallSeconds start = base + *stretch;
        const auto stretchEnd =
            cap.perDay == 0 ? end : std::upper_bound(stretch, end, cap.StretchEnd(start) - base);
        const auto n = static_cast<std::size_t>(stretchEnd - stretch);
        for (std::size_t i = 0; i < n; ++i) {
          if (cap.Skips(start, n, i)) i = n - 1;  // on to the stretch's last
          if (!emit(base + stretch[static_cast<std::ptrdiff_t>(i)])) return false;
        }
        stretch = stretchEnd;
      }
      if (end != times_.end()) return false;
    }
    return true;
  }

  template <typename Emit>
  void EnumerateSteps(WallSeconds from, WallSeconds to, const DayCap& cap, Emit& emit) const {
    WallSeconds t = dtstart_ + (from - dtstart_ + step_ - 1) / step_ * step_;
    if (cap.perDay == 0 || step_ >= kSecondsPerDay) {
      for (std::size_t steps = 0; t <= to && steps < kMaxRuleSteps; t += step_, ++steps) {
        if (!emit(t)) return;
      }
      return;
    }
    // A stretch at a time: its first `perDay` steps, then its last.
    for (std::size_t stretches = 0; t <= to && stretches < kMaxRuleSteps; ++stretches) {
      const WallSeconds stretchEnd = std::min(to, cap.StretchEnd(t));
      const auto n = static_cast<std::size_t>((stretchEnd - t) / step_ + 1);
      for (std::size_t i = 0; i < n; ++i) {
        if (cap.Skips(t, n, i)) i = n - 1;
        if (!emit(t + static_cast<std::int64_t>(i) * step_)) return;
      }
      t += static_cast<std::int64_t>(n) * step_;
    }
  }

  // Week n of a year and its listed weekdays, each on its own date: week 1 may begin in
  // December, the last week end in January. The years count from DTSTART's week-numbering year.
  void WeekDays(std::int64_t year, std::vector<std::int64_t>* days) const {
    const int weekStart = rule_->weekStart;
    const WeekPlaces places(*rule_, startDays_);
    const std::int64_t week1 = FirstWeekDay(year, weekStart);
    const std::int64_t weeks = (FirstWeekDay(year + 1, weekStart) - week1) / 7;
    bool listed[54] = {};
    for (const short n : rule_->byWeekNo) {
      const std::int64_t week = n > 0 ? n : weeks + 1 + n;
      if (week >= 1 && week <= weeks) listed[week] = true;
    }
    for (std::int64_t week = 1; week <= weeks; ++week) {
      if (!listed[week]) continue;
      for (int p = 0; p < 7; ++p) {
        const std::int64_t day = week1 + 7 * (week - 1) + p;
        if (places.used[p] && InMonthList(MonthOf(day))) days->push_back(day);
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

  // The days of a month the rule picks, appended in order.
  void MonthDays(std::int64_t year, int month, std::vector<std::int64_t>* days) const {
    const int length = DaysInMonthOfYear(year, month);
    bool picked[32] = {};
    const std::int64_t first = DaysFromCivil(year, month, 1);
    const int firstWeekday = WeekdayOfDays(first);
    if (!rule_->byMonthDay.empty()) {
      for (const short v : rule_->byMonthDay) {
        const int day = v > 0 ? v : length + 1 + v;
        if (day >= 1 && day <= length) picked[day] = true;
      }
      if (!rule_->byDay.empty()) {
        // Plain weekdays limit the month days.
        bool weekdays[7] = {};
        for (const short entry : rule_->byDay) weekdays[DayEntryWeekday(entry) - kSunday] = true;
        for (int day = 1; day <= length; ++day) {
          if (!weekdays[(firstWeekday + day - 1) % 7]) picked[day] = false;
        }
      }
    } else if (!rule_->byDay.empty()) {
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
      if (picked[day]) days->push_back(first + day - 1);
    }
  }

  const RecurrenceRule* rule_ = nullptr;
  Shape shape_ = kStep;
  WallSeconds dtstart_ = 0;
  std::int64_t interval_ = 1;
  std::int64_t dayStep_ = 1;  // days from one period of the days shape to the next
  std::int64_t step_ = 1;
  std::int64_t startDays_ = 0;
  std::int64_t timeOfDay_ = 0;
  std::int64_t startYear_ = 0;
  int startMonth_ = 1;
  int startDay_ = 1;
  std::vector<std::int64_t> times_;  // seconds of the day, in order
};

bool HasTimeParts(const RecurrenceRule& rule) {
  return !rule.bySecond.empty() || !rule.byMinute.empty() || !rule.byHour.empty();
}

// Times of day mean nothing to a series of whole days; SKIP is libical's to follow.
bool AllDayFits(const RecurrenceRule& rule, bool isDate) {
  return rule.skip == RuleSkip::kOmit && !(isDate && HasTimeParts(rule));
}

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

WallSeconds DayCap::StretchEnd(WallSeconds t) const {
  WallSeconds end = (DayOf(t) + 1) * kSecondsPerDay;
  const auto next = std::upper_bound(restarts.begin(), restarts.end(), t);
  if (next != restarts.end()) end = std::min(end, *next);
  return end - 1;
}

bool DayCap::Skips(WallSeconds stretchStart, std::size_t n, std::size_t i) const {
  if (perDay == 0 || n <= perDay + 1 || i != perDay) return false;
  if (unlisted != nullptr && stretchStart >= countFrom && stretchStart < countUntil) {
    *unlisted += n - perDay - 1;
  }
  return true;
}

bool ArithmeticLast(const RecurrenceRule& rule, WallSeconds dtstart, bool isDate,
                    std::int64_t maxPeriods, WallSeconds* last, std::int64_t* periods) {
  *periods = 0;
  SimpleRule simple;
  if (!AllDayFits(rule, isDate) || !simple.Init(rule, dtstart)) return false;
  if (rule.freq == Frequency::kWeekly && !rule.byDay.empty() && rule.byMonth.empty() &&
      !HasTimeParts(rule)) {
    *last = LastOfWeekdays(rule, dtstart);
    return true;
  }
  return simple.Last(rule.count, std::min<std::int64_t>(maxPeriods, kMaxRuleSteps), last, periods);
}

bool ArithmeticExpand(const RecurrenceRule& rule, WallSeconds dtstart, bool isDate,
                      WallSeconds from, WallSeconds to, const DayCap& cap,
                      std::vector<WallSeconds>* out) {
  if (rule.count != 0) return false;
  SimpleRule simple;
  if (!AllDayFits(rule, isDate) || !simple.Init(rule, dtstart)) return false;
  WallSeconds end = std::min(to, kIcalLast);
  if (rule.hasUntil) {
    // An UNTIL of the other value type compares as libical decides.
    if (rule.until.isDate != isDate) return false;
    end = std::min(end, WallOf(rule.until));
  }
  const std::size_t before = out->size();
  std::size_t counted = 0;
  simple.Enumerate(from, end, cap, [&](WallSeconds t) {
    if (cap.total != 0 && t >= cap.totalFrom && counted++ == cap.total) {
      if (cap.unlisted != nullptr && t < cap.countUntil) ++*cap.unlisted;
      return false;
    }
    out->push_back(t);
    return out->size() - before < kMaxRuleSteps;
  });
  return true;
}

}  // namespace wendalore
