// The locale date and time texts.
#include <gtest/gtest.h>

#include <string>

#include "platform/local_time.h"
#include "platform/locale.h"
#include "platform/text.h"
#include "support/dates.h"

namespace wendalore {
namespace {

constexpr char16_t kSentinel = u'#';

using testing::At;

// Formats into a 32-unit buffer of sentinels with the given capacity; returns the text, or
// "untouched" when no unit changed, and fails the test when a unit past `capacity` changed.
template <typename Format>
std::string FormatInto(Format format, const SYSTEMTIME& t, int capacity) {
  char16_t buffer[32];
  std::fill(std::begin(buffer), std::end(buffer), kSentinel);
  format(t, buffer, capacity);
  for (int i = capacity < 0 ? 0 : capacity; i < 32; ++i) {
    EXPECT_EQ(buffer[i], kSentinel) << "written past the capacity at " << i;
  }
  if (std::all_of(std::begin(buffer), std::end(buffer),
                  [](char16_t c) { return c == kSentinel; })) {
    return "untouched";
  }
  return Utf16ToUtf8(std::u16string(buffer));
}

TEST(AppointmentLocaleTest, ShortDateIsYearMonthDayWithSlashes) {
  const struct {
    int year, month, day, capacity;
    const char* expected;
  } cases[] = {
      {2008, 2, 29, 64, "2008/02/29"},
      {2008, 2, 1, 64, "2008/02/01"},
      {1601, 1, 1, 64, "1601/01/01"},
      {30827, 12, 31, 64, "30827/12/31"},
      {2031, 12, 31, 11, "2031/12/31"},  // exactly fits with its terminator
      {2031, 12, 31, 10, "untouched"},   // one unit short
      {2031, 12, 31, 0, "untouched"},
      {2007, 2, 29, 64, "untouched"},  // not a leap year
      {2008, 2, 30, 64, "untouched"},
      {2008, 2, 0, 64, "untouched"},  // the day 0 of a month outside 1904-2031
      {2008, 4, 31, 64, "untouched"},
      {2008, 0, 1, 64, "untouched"},
      {2008, 13, 1, 64, "untouched"},
      {1600, 12, 31, 64, "untouched"},
      {30828, 1, 1, 64, "untouched"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatInto(FormatShortDate, At(c.year, c.month, c.day), c.capacity), c.expected)
        << c.year << "-" << c.month << "-" << c.day << " capacity " << c.capacity;
  }
}

TEST(AppointmentLocaleTest, TimeWithoutSecondsIsHourAndTwoDigitMinutes) {
  const struct {
    int hour, minute, second, ms, capacity;
    const char* expected;
  } cases[] = {
      {23, 59, 59, 0, 64, "23:59"},    {0, 0, 0, 0, 64, "0:00"},
      {9, 5, 0, 0, 64, "9:05"},        {12, 30, 0, 999, 64, "12:30"},
      {0, 0, 0, 0, 5, "0:00"},         {23, 59, 0, 0, 5, "untouched"},
      {24, 0, 0, 0, 64, "untouched"},  {12, 60, 0, 0, 64, "untouched"},
      {12, 0, 60, 0, 64, "untouched"}, {12, 0, 0, 1000, 64, "untouched"},
      {1, 2, 0, 0, -1, "untouched"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatInto(FormatTimeNoSeconds, At(2008, 2, 29, c.hour, c.minute, c.second, c.ms),
                         c.capacity),
              c.expected)
        << c.hour << ":" << c.minute << ":" << c.second << "." << c.ms << " capacity "
        << c.capacity;
  }
}

}  // namespace
}  // namespace wendalore
