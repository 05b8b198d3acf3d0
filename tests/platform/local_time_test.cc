// The local zone that remembers each day's offset gives what the process zone gives, at every
// instant, across the changes of zones that have them.
#include "platform/local_time.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/appointments/appointment_store_support.h"

namespace wendalore {
namespace {

TEST(DayOffsetZoneTest, GivesWhatTheProcessZoneGivesAcrossEveryChange) {
  const char* zones[] = {
      "Europe/Berlin",
      "America/Los_Angeles",
      "Australia/Lord_Howe",
      "Asia/Gaza",
      "Africa/Freetown",
      "Pacific/Apia",
      "America/St_Johns",
      "Asia/Kolkata",
      "right/Europe/London",
      "CET-1CEST,M3.5.0,M10.5.0/3",
      "UTC",
  };
  const std::unique_ptr<LocalZone> process = CreateProcessZone();
  for (const char* name : zones) {
    SCOPED_TRACE(name);
    appointment_test::ScopedTimeZone tz(name);
    const DayOffsetZone remembering(*process);
    std::size_t changes = 0;
    auto same = [&](std::int64_t t) {
      LocalKey expected = 0;
      LocalKey got = 0;
      const bool expectedOk = process->LocalKeyFromUtc(t, &expected);
      ASSERT_EQ(remembering.LocalKeyFromUtc(t, &got), expectedOk) << t;
      if (expectedOk) {
        ASSERT_EQ(got, expected) << t;
      }
    };
    // 1900 to 2040, day by day; within a day of a change, the seconds around it.
    for (std::int64_t day = -25567; day < 25567; ++day) {
      const std::int64_t first = day * kSecondsPerDay;
      const std::int64_t last = first + kSecondsPerDay - 1;
      same(first + (day * 7919) % kSecondsPerDay);
      LocalKey a = 0;
      LocalKey b = 0;
      if (!process->LocalKeyFromUtc(first, &a) || !process->LocalKeyFromUtc(last, &b) ||
          a - first == b - last) {
        continue;
      }
      ++changes;
      std::int64_t low = first;  // the offset of `first` holds here
      std::int64_t high = last;  // and no longer here
      while (high - low > 1) {
        const std::int64_t mid = low + (high - low) / 2;
        LocalKey m = 0;
        process->LocalKeyFromUtc(mid, &m);
        (m - mid == a - first ? low : high) = mid;
      }
      for (std::int64_t t = high - 3; t <= high + 3; ++t) same(t);
      same(first);
      same(last);
    }
    if (std::string(name) != "UTC" && std::string(name) != "Asia/Kolkata") {
      EXPECT_GT(changes, 10u);
    }
  }
}

// Keys in a row, on one day, across midnights both ways, before 1970 and far apart: each gives
// what converting it alone gives.
TEST(SystemTimesTest, EachKeyGivesWhatItsOwnConversionGives) {
  const LocalKey day = kSecondsPerDay;
  const LocalKey keys[] = {
      MakeLocalKey(2026, 3, 29, 1, 59, 59),
      MakeLocalKey(2026, 3, 29, 23, 59, 59),
      MakeLocalKey(2026, 3, 30, 0, 0, 0),
      MakeLocalKey(2026, 3, 29, 0, 0, 0),
      MakeLocalKey(2026, 3, 28, 23, 59, 59),
      MakeLocalKey(1969, 12, 31, 23, 59, 59),
      MakeLocalKey(1970, 1, 1, 0, 0, 0),
      MakeLocalKey(1969, 12, 31, 0, 0, 1),
      MakeLocalKey(1601, 1, 1, 0, 0, 0),
      MakeLocalKey(30827, 12, 31, 23, 59, 59),
      MakeLocalKey(2024, 2, 29, 12, 0, 0),
      MakeLocalKey(2024, 2, 29, 12, 0, 0) + day,
      MakeLocalKey(2024, 2, 29, 12, 0, 0),
      -1,
      0,
      -day,
  };
  SystemTimes times;
  for (const LocalKey key : keys) {
    SCOPED_TRACE(key);
    const SYSTEMTIME a = SystemTimeFromLocalKey(key);
    const SYSTEMTIME b = times.Of(key);
    EXPECT_EQ(b.wYear, a.wYear);
    EXPECT_EQ(b.wMonth, a.wMonth);
    EXPECT_EQ(b.wDay, a.wDay);
    EXPECT_EQ(b.wDayOfWeek, a.wDayOfWeek);
    EXPECT_EQ(b.wHour, a.wHour);
    EXPECT_EQ(b.wMinute, a.wMinute);
    EXPECT_EQ(b.wSecond, a.wSecond);
    EXPECT_EQ(b.wMilliseconds, a.wMilliseconds);
  }
}

}  // namespace
}  // namespace wendalore
