/*
 * Checks which days an appointment covers, given as a span whose first and last day both count. An
 * all-day end is exclusive, while a timed appointment covers each day it touches, except a last
 * day it reaches only at midnight. No span is shorter than one day. SpanOf builds the appointment
 * from its times and hands it to CoveredDays.
 */
#include "render/occurrence_days.h"

#include <gtest/gtest.h>

#include "support/dates.h"

namespace wendalore {
namespace {

using testing::At;

DaySpan SpanOf(const SYSTEMTIME& start, const SYSTEMTIME& end, bool allDay) {
  Appointment appointment;
  appointment.start = start;
  appointment.end = end;
  appointment.allDay = allDay;
  return CoveredDays(appointment);
}

TEST(OccurrenceDaysTest, AllDayUpToItsEndTimedEveryDayItTouches) {
  const struct {
    const char* what;
    SYSTEMTIME start, end;
    bool allDay;
    // Day 1 is 1 March, so 0 and below count back into February: -1 is 27 February, and four days
    // from there end on 2 March.
    int firstDay, days;  // the first day of March 2027 covered, and how many
  } cases[] = {
      {"one all-day day", At(2027, 3, 10), At(2027, 3, 11), true, 10, 1},
      {"three all-day days", At(2027, 3, 10), At(2027, 3, 13), true, 10, 3},
      {"an all-day end before its start", At(2027, 3, 10), At(2027, 3, 9), true, 10, 1},
      {"an all-day end on its start", At(2027, 3, 10), At(2027, 3, 10), true, 10, 1},
      {"an hour", At(2027, 3, 10, 9), At(2027, 3, 10, 10), false, 10, 1},
      {"no time at all", At(2027, 3, 10, 9), At(2027, 3, 10, 9), false, 10, 1},
      {"across midnight", At(2027, 3, 10, 23), At(2027, 3, 11, 1), false, 10, 2},
      {"to midnight exactly", At(2027, 3, 10, 22), At(2027, 3, 11), false, 10, 1},
      {"a second past midnight", At(2027, 3, 10, 22), At(2027, 3, 11, 0, 0, 1), false, 10, 2},
      {"from midnight", At(2027, 3, 10), At(2027, 3, 10, 1), false, 10, 1},
      {"over a month's end", At(2027, 2, 27), At(2027, 3, 3), true, -1, 4},
  };
  for (const auto& c : cases) {
    const DaySpan span = SpanOf(c.start, c.end, c.allDay);
    EXPECT_EQ(span.first, CivilDate::Of(2027, 3, 1)->AddDays(c.firstDay - 1)) << c.what;
    EXPECT_EQ(span.Days(), c.days) << c.what;
    EXPECT_EQ(DaysBetween(span.first, span.last) + 1, c.days) << c.what;
  }
}

TEST(OccurrenceDaysTest, TheLastDayOf9999IsCovered) {
  const struct {
    const char* what;
    // Ends in the year 10000 fit in a SYSTEMTIME but lie past the last CivilDate. The span stops
    // at 31 December 9999, so running to 2:00 the next morning gives one day here, where it would
    // give two in any other month.
    SYSTEMTIME start, end;
    bool allDay;
  } cases[] = {
      {"all-day, ending on the day after it", At(9999, 12, 31), At(10000, 1, 1), true},
      {"timed, to the midnight after it", At(9999, 12, 31, 22), At(10000, 1, 1), false},
      {"timed, past that midnight", At(9999, 12, 31, 22), At(10000, 1, 1, 2), false},
      {"an hour of it", At(9999, 12, 31, 20), At(9999, 12, 31, 21), false},
  };
  for (const auto& c : cases) {
    const DaySpan span = SpanOf(c.start, c.end, c.allDay);
    EXPECT_EQ(span.first, CivilDate::Last()) << c.what;
    EXPECT_EQ(span.last, CivilDate::Last()) << c.what;
    EXPECT_EQ(span.Days(), 1) << c.what;
  }
}

}  // namespace
}  // namespace wendalore
