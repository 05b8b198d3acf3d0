// Rules that can never give an occurrence are told from those that rarely do, before libical
// spends seconds looking for a first occurrence that never comes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/appointments/ical_recurrence.h"
#include "platform/appointments/recurrence_rule.h"
#include "platform/appointments/rule_arithmetic.h"
#include "platform/appointments/rule_matching.h"
#include "platform/local_time.h"

namespace wendalore {
namespace {

WallSeconds Wall(int y, int mo, int d, int h = 0) { return MakeLocalKey(y, mo, d, h, 0, 0); }

bool NeverMatches(const std::string& text, WallSeconds dtstart) {
  RecurrenceRule rule;
  EXPECT_TRUE(ReadRecurrenceRule(text, &rule)) << text;
  return RuleNeverMatches(rule, dtstart);
}

TEST(AppointmentRuleMatchingTest, TellsRulesThatNeverMatchFromRareOnes) {
  const WallSeconds jan31 = Wall(2024, 1, 31, 9);
  const WallSeconds apr30 = Wall(2024, 4, 30, 9);
  const struct {
    const char* rule;
    WallSeconds dtstart;
    bool never;
  } cases[] = {
      // No month has a sixth weekday, or a day 30 in February.
      {"FREQ=MONTHLY;COUNT=9;BYDAY=+6WE", jan31, true},
      {"FREQ=MONTHLY;BYDAY=-6FR", jan31, true},
      {"FREQ=MONTHLY;BYDAY=+6WE,-7MO", jan31, true},
      {"FREQ=MONTHLY;BYDAY=5WE", jan31, false},
      {"FREQ=MONTHLY;INTERVAL=7;BYDAY=+6WE", jan31, true},
      {"FREQ=YEARLY;BYMONTH=3;BYDAY=+6WE", jan31, true},
      {"FREQ=YEARLY;BYDAY=+53MO", jan31, false},  // in years of 53 Mondays
      {"FREQ=YEARLY;BYDAY=+54MO", jan31, true},
      {"FREQ=MONTHLY;BYMONTHDAY=30;BYMONTH=2", jan31, true},
      {"FREQ=YEARLY;BYMONTHDAY=30;BYMONTH=2", jan31, true},
      {"FREQ=DAILY;BYMONTHDAY=30;BYMONTH=2", jan31, true},
      {"FREQ=SECONDLY;BYMONTHDAY=30;BYMONTH=2", jan31, true},
      {"FREQ=YEARLY;BYMONTHDAY=29;BYMONTH=2", jan31, false},
      {"FREQ=MONTHLY;BYMONTHDAY=-30;BYMONTH=2", jan31, true},
      {"FREQ=MONTHLY;BYMONTHDAY=31;BYMONTH=4,6,9,11", jan31, true},
      {"FREQ=MONTHLY;BYMONTHDAY=31;BYMONTH=4,6,9,12", jan31, false},
      {"FREQ=MONTHLY;BYMONTHDAY=31", apr30, false},
      // DTSTART's day and month stand in for the missing parts.
      {"FREQ=MONTHLY;BYMONTH=2", jan31, true},
      {"FREQ=YEARLY;BYMONTHDAY=31", apr30, true},
      {"FREQ=YEARLY;BYMONTHDAY=30", apr30, false},
      {"FREQ=YEARLY;INTERVAL=12;BYMONTH=13", jan31, true},
      // Days of the year and weeks no year has.
      {"FREQ=YEARLY;BYYEARDAY=367,-380", jan31, true},
      {"FREQ=YEARLY;BYYEARDAY=366", jan31, false},
      {"FREQ=HOURLY;BYYEARDAY=370", jan31, true},
      {"FREQ=YEARLY;BYWEEKNO=54,-55", jan31, true},
      {"FREQ=YEARLY;BYWEEKNO=53;BYDAY=TH", jan31, false},
      // Weekdays on dates: Monday 29 February comes every 28 years, Friday 31 February never.
      {"FREQ=MONTHLY;BYMONTH=2;BYMONTHDAY=29;BYDAY=MO", jan31, false},
      {"FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=31;BYDAY=FR", jan31, true},
      {"FREQ=MONTHLY;BYMONTHDAY=1;BYDAY=2MO", jan31, true},
      {"FREQ=MONTHLY;BYMONTHDAY=8;BYDAY=2MO", jan31, false},
      // Positions beyond the set.
      {"FREQ=MONTHLY;BYDAY=MO;BYSETPOS=6", jan31, true},
      {"FREQ=MONTHLY;BYDAY=MO;BYSETPOS=-5", jan31, false},
      {"FREQ=YEARLY;BYMONTH=6;BYDAY=SA,SU;BYSETPOS=10", jan31, false},  // June from a Saturday
      {"FREQ=YEARLY;BYMONTH=6;BYDAY=SA,SU;BYSETPOS=11", jan31, true},
      // The years an interval visits: every fourth year from 2023 is never a leap year.
      {"FREQ=YEARLY;INTERVAL=4;BYMONTH=2;BYMONTHDAY=29", Wall(2023, 1, 1), true},
      {"FREQ=YEARLY;INTERVAL=4;BYMONTH=2;BYMONTHDAY=29", Wall(2024, 1, 1), false},
      {"FREQ=YEARLY;INTERVAL=100;BYMONTH=2;BYMONTHDAY=29", Wall(2100, 1, 1), false},  // 2400
      {"FREQ=YEARLY;INTERVAL=400;BYMONTH=2;BYMONTHDAY=29", Wall(2100, 1, 1), true},
      {"FREQ=MONTHLY;INTERVAL=12;BYMONTHDAY=31", apr30, true},
      {"FREQ=MONTHLY;INTERVAL=11;BYMONTHDAY=31", apr30, false},
      // SKIP moves a missing day elsewhere; a missing weekday stays missing.
      {"FREQ=MONTHLY;RSCALE=GREGORIAN;SKIP=FORWARD;BYMONTHDAY=30;BYMONTH=2", jan31, false},
      {"FREQ=MONTHLY;RSCALE=GREGORIAN;SKIP=BACKWARD;BYDAY=+6WE", jan31, true},
      // Finer rules let a day through or not, whatever their ordinals and counts from the end.
      {"FREQ=DAILY;BYMONTHDAY=-1", jan31, false},
      {"FREQ=DAILY;BYMONTH=4;BYMONTHDAY=-31", jan31, true},
      {"FREQ=WEEKLY;BYMONTH=2;BYDAY=MO", jan31, false},
      {"FREQ=MINUTELY;BYMONTH=2;BYMONTHDAY=29;BYHOUR=9", jan31, false},
      {"FREQ=DAILY", jan31, false},
      {"FREQ=YEARLY", Wall(2024, 2, 29), false},
  };
  for (const auto& c : cases) EXPECT_EQ(NeverMatches(c.rule, c.dtstart), c.never) << c.rule;
}

// The arithmetic lists the common shapes as libical does: over a whole cycle of the calendar,
// a rule gives an occurrence exactly when it is not one that never matches.
TEST(AppointmentRuleMatchingTest, AgreesWithTheArithmeticOverACycle) {
  const std::vector<std::string> frequencies = {
      "FREQ=MONTHLY", "FREQ=YEARLY", "FREQ=MONTHLY;INTERVAL=5", "FREQ=YEARLY;INTERVAL=3"};
  const std::vector<std::string> months = {"", ";BYMONTH=2", ";BYMONTH=4,6,9,11", ";BYMONTH=2,13"};
  const std::vector<std::string> days = {
      "",           ";BYMONTHDAY=29",   ";BYMONTHDAY=30", ";BYMONTHDAY=-31", ";BYMONTHDAY=31,-30",
      ";BYDAY=5SU", ";BYDAY=-5MO,+6TU", ";BYDAY=+6WE",    ";BYDAY=FR"};
  const WallSeconds starts[] = {Wall(2024, 1, 31, 9), Wall(2023, 4, 30), Wall(2024, 2, 29)};
  int never = 0;
  int some = 0;
  for (const std::string& frequency : frequencies) {
    for (const std::string& month : months) {
      for (const std::string& day : days) {
        for (const WallSeconds start : starts) {
          const std::string text = frequency + month + day;
          RecurrenceRule rule;
          ASSERT_TRUE(ReadRecurrenceRule(text, &rule)) << text;
          std::vector<WallSeconds> listed;
          // Yearly rules without BYMONTH on weekdays count them in the year: libical's.
          if (!ArithmeticExpand(rule, start, false, start + 1, start + 401 * 366 * kSecondsPerDay,
                                0, &listed)) {
            continue;
          }
          const bool expected = listed.empty();
          EXPECT_EQ(RuleNeverMatches(rule, start), expected) << text << " from " << start;
          ++(expected ? never : some);
        }
      }
    }
  }
  EXPECT_GT(never, 100);
  EXPECT_GT(some, 200);
}

// Shapes only libical lists: what this takes for possible does occur.
TEST(AppointmentRuleMatchingTest, RareRulesOfLibicalsShapesDoOccur) {
  const char* const rules[] = {
      "FREQ=MONTHLY;BYMONTH=2;BYMONTHDAY=29;BYDAY=MO", "FREQ=YEARLY;BYMONTHDAY=13;BYDAY=FR",
      "FREQ=MONTHLY;BYDAY=MO,TU;BYSETPOS=10",          "FREQ=YEARLY;BYYEARDAY=-366;BYDAY=SU",
      "FREQ=DAILY;BYMONTH=2;BYMONTHDAY=29;BYDAY=SU",
  };
  const WallSeconds start = Wall(2001, 1, 1, 9);
  for (const char* text : rules) {
    RecurrenceRule rule;
    ASSERT_TRUE(ReadRecurrenceRule(text, &rule)) << text;
    EXPECT_FALSE(RuleNeverMatches(rule, start)) << text;
    std::int64_t series = kSeriesWalkCandidates;
    std::int64_t run = kRunWalkCandidates;
    std::vector<WallSeconds> found;
    ExpandRule(rule, start, false, start + 1, Wall(2100, 1, 1), false, 0, WalkBudget(&series, &run),
               &found);
    EXPECT_FALSE(found.empty()) << text;
  }
}

}  // namespace
}  // namespace wendalore
