// Local wall-clock times as second counts: the form in which the appointment store compares,
// sorts and converts starts; and the zone that turns an instant into one.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/types.h"

namespace wendalore {

// Seconds of local wall-clock time since 1970-01-01 00:00 (proleptic Gregorian calendar).
using LocalKey = std::int64_t;

constexpr std::int64_t kSecondsPerDay = 86400;

bool IsLeapYear(std::int64_t year);
// 0 for a month outside 1-12.
int DaysInMonthOfYear(std::int64_t year, int month);

// Days since 1970-01-01 of a Gregorian date; the date need not be valid (day 0 is the last of
// the month before).
std::int64_t DaysFromCivil(std::int64_t year, int month, int day);
void CivilFromDays(std::int64_t days, std::int64_t* year, int* month, int* day);

// A key split into its calendar date and time of day.
struct CivilTime {
  std::int64_t year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int weekday = 0;  // 0 Sunday
};
CivilTime CivilFromLocalKey(LocalKey key);

LocalKey MakeLocalKey(std::int64_t year, int month, int day, int hour, int minute, int second);

// The time zone of the user's local time: the one today's date and the appointments' starts are
// read in.
class LocalZone {
 public:
  LocalZone() = default;
  LocalZone(const LocalZone&) = delete;
  LocalZone& operator=(const LocalZone&) = delete;
  virtual ~LocalZone() = default;
  // The local wall-clock time of an instant (seconds since the epoch, UTC); false when the zone
  // cannot convert it, *key then untouched.
  virtual bool LocalKeyFromUtc(std::int64_t utcSeconds, LocalKey* key) const = 0;
};

// The process's time zone: TZ, else the system's zone, as the C library reads them.
std::unique_ptr<LocalZone> CreateProcessZone();

// `zone` with the offset of each UTC day it has been asked about remembered, for a run that
// converts many instants: a day whose first and last second have the same offset has it
// throughout, since no zone changes its offset and back within a day (the shortest such span
// in the time zone database is four days); any other day is asked of `zone` second by second.
// `zone` must outlive it and keep its rules meanwhile.
class DayOffsetZone final : public LocalZone {
 public:
  explicit DayOffsetZone(const LocalZone& zone) : zone_(zone) {}
  bool LocalKeyFromUtc(std::int64_t utcSeconds, LocalKey* key) const override;

 private:
  struct Day {
    std::int64_t day = 0;
    std::int32_t delta = 0;  // local less UTC, when steady
    bool known = false;
    bool steady = false;  // one offset the whole day
  };
  // A search asks about the days near its window, a few hundred at most: a small table, which
  // a run touches little of.
  static constexpr std::size_t kDays = 512;
  const LocalZone& zone_;
  mutable std::unique_ptr<Day[]> days_;
};

// Years outside 1601-30827 are not representable; the caller keeps keys inside them.
SYSTEMTIME SystemTimeFromLocalKey(LocalKey key);

// The same for many keys in a row, most on the day of the one before: a day's date is worked
// out once while its keys come.
class SystemTimes {
 public:
  SYSTEMTIME Of(LocalKey key);

 private:
  std::int64_t day_ = 0;
  bool known_ = false;
  SYSTEMTIME date_{};  // 00:00 of day_
};

}  // namespace wendalore
