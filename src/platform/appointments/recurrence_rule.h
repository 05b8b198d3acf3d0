// A recurrence rule (the value of an RRULE) read once into a record that the first pass's
// bounds, the arithmetic listing of common rules and libical's iterator all work from.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/appointments/wall_time.h"

namespace wendalore {

enum class Frequency { kNone, kSecondly, kMinutely, kHourly, kDaily, kWeekly, kMonthly, kYearly };

// Weekdays as libical numbers them.
enum Weekday : int {
  kNoWeekday = 0,
  kSunday = 1,
  kMonday,
  kTuesday,
  kWednesday,
  kThursday,
  kFriday,
  kSaturday
};

enum class RuleScale { kNone, kGregorian, kOther };  // RSCALE
enum class RuleSkip { kOmit, kBackward, kForward };  // SKIP

// An UNTIL value as written; a written field may lie outside its usual range.
struct RuleTime {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  bool isDate = false;
  bool isUtc = false;
};

// The wall-clock time a rule time stands for, its zone aside.
inline WallSeconds WallOf(const RuleTime& t) {
  return MakeLocalKey(t.year, t.month, t.day, t.isDate ? 0 : t.hour, t.isDate ? 0 : t.minute,
                      t.isDate ? 0 : t.second);
}

struct RecurrenceRule {
  Frequency freq = Frequency::kNone;  // kNone: the text is no rule
  int count = 0;                      // 0: no COUNT
  bool hasUntil = false;
  RuleTime until;
  int interval = 1;
  int weekStart = kMonday;
  RuleScale scale = RuleScale::kNone;
  RuleSkip skip = RuleSkip::kOmit;
  // The BY parts, empty when absent. BYDAY entries are weekday + 8 * ordinal, negated for an
  // ordinal counted from the end; a BYMONTH entry has kLeapMonth set for a leap month.
  std::vector<short> bySecond;
  std::vector<short> byMinute;
  std::vector<short> byHour;
  std::vector<short> byDay;
  std::vector<short> byMonthDay;
  std::vector<short> byYearDay;
  std::vector<short> byWeekNo;
  std::vector<short> byMonth;
  std::vector<short> bySetPos;
};

constexpr short kLeapMonth = 0x1000;

inline int DayEntryWeekday(short entry) { return (entry < 0 ? -entry : entry) % 8; }
// 0 for every such weekday of the period.
inline int DayEntryOrdinal(short entry) {
  const int magnitude = entry < 0 ? -entry : entry;
  return (magnitude - magnitude % 8) / 8 * (entry < 0 ? -1 : 1);
}

// The longest a period of the frequency lasts (a month of 31 days, a year of 366); 0 for kNone.
std::int64_t LongestPeriod(Frequency freq);

// Reads an RRULE value as libical reads it, but for COUNT: a part it does not know or a
// malformed or repeated part leaves no rule at all (freq kNone, false), and an empty part ends
// the rule. A COUNT below 1 is passed over, and COUNT may stand beside UNTIL (the series ends
// at whichever comes first). Blanks around the value are passed over. `rule` may be reused.
bool ReadRecurrenceRule(std::string_view text, RecurrenceRule* rule);

}  // namespace wendalore
