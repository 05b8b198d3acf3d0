/*
 * Checks that the system clock asks the zone it was created with to convert the current UTC
 * second, and that the process zone follows the time zone set for the process. `FixedOffsetZone`
 * keeps the instant it was asked about, which lets a test compare the clock's fields with a value
 * derived from that same instant.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <ctime>

#include "platform/appointments/appointment_store_support.h"
#include "support/fake_services.h"

namespace wendalore {
namespace {

using testing::FixedOffsetZone;

std::int64_t SecondsNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

TEST(SystemClock, ReadsTheInstantInTheZoneItIsGiven) {
  for (const std::int64_t offset : {std::int64_t{0}, std::int64_t{9 * 3600},
                                    std::int64_t{-12 * 3600}, std::int64_t{14 * 3600}}) {
    const FixedOffsetZone zone(offset);
    const std::unique_ptr<Clock> clock = CreateSystemClock(zone);
    // The clock reads the precise time; time() reads a coarser one that can lag a tick behind it.
    const std::int64_t before = SecondsNow();
    // Read between two samples of the system time, so the instant passed to the zone must lie
    // within them, however slowly the test runs.
    const SYSTEMTIME now = clock->GetLocalTime();
    const std::int64_t after = SecondsNow();
    ASSERT_TRUE(zone.asked.has_value());
    EXPECT_GE(*zone.asked, before);
    EXPECT_LE(*zone.asked, after);
    // Built from the recorded instant and not from a new reading; otherwise a second passing in
    // between would make the fields differ.
    const SYSTEMTIME expected = SystemTimeFromLocalKey(*zone.asked + offset);
    EXPECT_EQ(now.wYear, expected.wYear) << offset;
    EXPECT_EQ(now.wMonth, expected.wMonth) << offset;
    EXPECT_EQ(now.wDay, expected.wDay) << offset;
    EXPECT_EQ(now.wDayOfWeek, expected.wDayOfWeek) << offset;
    EXPECT_EQ(now.wHour, expected.wHour) << offset;
    EXPECT_EQ(now.wMinute, expected.wMinute) << offset;
    EXPECT_EQ(now.wSecond, expected.wSecond) << offset;
    // The zone works in whole seconds, so the milliseconds have no expected value here, only a
    // range.
    EXPECT_LT(now.wMilliseconds, 1000);
  }
}

// With no offset the conversion fails, and the clock must still return a valid date.
TEST(SystemClock, AnInstantTheZoneCannotConvertReadsAsTheEpoch) {
  const FixedOffsetZone broken(std::nullopt);
  const SYSTEMTIME now = CreateSystemClock(broken)->GetLocalTime();
  EXPECT_EQ(now.wYear, 1970);
  EXPECT_EQ(now.wMonth, 1);
  EXPECT_EQ(now.wDay, 1);
  EXPECT_EQ(now.wHour, 0);
}

TEST(ProcessZone, FollowsTheTimeZoneOfTheProcess) {
  struct {
    const char* tz;
    std::int64_t utc;
    LocalKey expected;
  } cases[] = {
      {"UTC", 0, MakeLocalKey(1970, 1, 1, 0, 0, 0)},
      {"Asia/Tokyo", 1956528000, MakeLocalKey(2032, 1, 1, 9, 0, 0)},
      {"Europe/Berlin", 4107542400, MakeLocalKey(2100, 3, 1, 1, 0, 0)},
      {"Europe/Berlin", 4118083200, MakeLocalKey(2100, 7, 1, 2, 0, 0)},  // summer time
  };
  // Created once, before the loop sets a time zone, so the cases pass only if the zone looks the
  // setting up at each conversion. The two Berlin cases are both midnight UTC, read as 1:00 in
  // March and 2:00 in July.
  const std::unique_ptr<LocalZone> zone = CreateProcessZone();
  for (const auto& c : cases) {
    const appointment_test::ScopedTimeZone tz(c.tz);
    LocalKey key = 0;
    ASSERT_TRUE(zone->LocalKeyFromUtc(c.utc, &key)) << c.tz;
    EXPECT_EQ(key, c.expected) << c.tz << " " << c.utc;
  }
}

}  // namespace
}  // namespace wendalore
