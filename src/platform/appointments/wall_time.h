// Wall-clock times of the appointment store and the arithmetic it does on them.
#pragma once

#include <cstdint>
#include <limits>

#include "platform/local_time.h"

namespace wendalore {

// A time as written, read as wall-clock seconds since 1970 whatever its zone: the zone moves
// the true start by at most a day or so, which searches allow for.
using WallSeconds = std::int64_t;
// Far enough from the ends of the type that a day or a zone offset added never overflows.
constexpr WallSeconds kWallMin = std::numeric_limits<WallSeconds>::min() / 4;
constexpr WallSeconds kWallMax = std::numeric_limits<WallSeconds>::max() / 4;

constexpr std::int64_t kSecondsPerWeek = 7 * kSecondsPerDay;

// a / b rounded towards minus infinity, for b > 0.
constexpr std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The day (since 1970-01-01) a wall-clock time falls on.
constexpr std::int64_t DayOf(WallSeconds wall) { return FloorDiv(wall, kSecondsPerDay); }

// 0 is Sunday; 1970-01-01 was a Thursday.
constexpr int WeekdayOfDays(std::int64_t days) {
  return static_cast<int>(((days % 7) + 7 + 4) % 7);
}

// a + b, held at kWallMin and kWallMax.
constexpr WallSeconds SaturatingAdd(WallSeconds a, std::int64_t b) {
  if (b > 0 && a > kWallMax - b) return kWallMax;
  if (b < 0 && a < kWallMin - b) return kWallMin;
  return a + b;
}

}  // namespace wendalore
