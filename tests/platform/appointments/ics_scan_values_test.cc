// The values the first pass over a calendar reads itself: dates and times as written.
#include <gtest/gtest.h>

#include <string>

#include "platform/appointments/ics_scan.h"
#include "platform/local_time.h"

namespace wendalore {
namespace {

TEST(IcsScanValuesTest, ReadsDatesAndTimesOfTheirOwnForms) {
  struct {
    std::string value;
    bool read;
    bool isDate;
    LocalKey wall;
  } cases[] = {
      {"20240229", true, true, MakeLocalKey(2024, 2, 29, 0, 0, 0)},
      {"20240231", true, true, MakeLocalKey(2024, 2, 31, 0, 0, 0)},  // the day checked later
      {"20240101T100000", true, false, MakeLocalKey(2024, 1, 1, 10, 0, 0)},
      {"20240101T235960Z", true, false, MakeLocalKey(2024, 1, 1, 23, 59, 60)},
      {"20240101t100000z", true, false, MakeLocalKey(2024, 1, 1, 10, 0, 0)},
      {"20240101T250000", true, false, MakeLocalKey(2024, 1, 1, 25, 0, 0)},
      {"20241301", false, false, 0},
      {"20240001", false, false, 0},
      {"20240100", false, false, 0},
      {"20240132", false, false, 0},
      {"2024010", false, false, 0},
      {"20240101T", false, false, 0},
      {"20240101T1000", false, false, 0},
      {"20240101T100000Q", false, false, 0},
      {"20240101T100000ZZ", false, false, 0},
      {"20240101X100000", false, false, 0},
      {"20240101T10a000", false, false, 0},
      {"2024-1-01", false, false, 0},
      {" 0240101", false, false, 0},
      {"", false, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    WallSeconds wall = -1;
    bool isDate = !c.isDate;
    ASSERT_EQ(ParseWallTime(c.value, &wall, &isDate), c.read);
    if (!c.read) continue;
    EXPECT_EQ(isDate, c.isDate);
    EXPECT_EQ(wall, c.wall);
  }
}

}  // namespace
}  // namespace wendalore
