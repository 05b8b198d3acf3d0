// Recurring series expanded over a window only must give what walking them from their first
// occurrence gives; and the first pass over calendar text must find events and bound them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/appointments/ical_recurrence.h"
#include "platform/appointments/ics_scan.h"
#include "platform/appointments/libical_handles.h"
#include "platform/appointments/recurrence_rule.h"
#include "platform/local_time.h"

namespace wendalore {
namespace {

// The result counts wall-clock seconds with no zone, so tests shift it by plain arithmetic: 60
// more is the next minute, kSecondsPerDay more is the same time a day later.
WallSeconds Wall(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return MakeLocalKey(y, mo, d, h, mi, s);
}

// What a series has for its walks at the start of a run.
struct FreshAllowance {
  // Both counters live in this object, and the budget made from it points at them. A fresh one per
  // call keeps a second expansion from running on what the first one left.
  std::int64_t series = kSeriesWalkCandidates;
  std::int64_t run = kRunWalkCandidates;
  // The budget holds pointers into this object. A temporary FreshAllowance() passed as an argument
  // lives until the full expression ends, which covers the call; a WalkBudget kept in a variable
  // beyond that would dangle.
  operator WalkBudget() { return WalkBudget(&series, &run); }
};

// A rule as "FREQ count until interval wkst BY...", or "none".
std::string Describe(const RecurrenceRule& r) {
  // Indexed by the numeric value of Frequency, so the order here has to follow the enum.
  static const char* const kFreq[] = {"none",  "SECONDLY", "MINUTELY", "HOURLY",
                                      "DAILY", "WEEKLY",   "MONTHLY",  "YEARLY"};
  // Weekday numbers start at 1 for Sunday here, which leaves index 0 as a visible "?" should an
  // entry carry no weekday.
  static const char* const kDays[] = {"?", "SU", "MO", "TU", "WE", "TH", "FR", "SA"};
  std::string text = kFreq[static_cast<int>(r.freq)];
  // A rule that could not be read ends here, so its other fields do not show, whatever they hold.
  if (r.freq == Frequency::kNone) return text;
  // A count of 0 stands for no COUNT, which is how COUNT=-1 and COUNT=0 come out as a rule without
  // one.
  if (r.count != 0) text += " count=" + std::to_string(r.count);
  if (r.hasUntil) {
    char until[32];
    // The date format uses the first three numbers, and printf ignores the surplus arguments. The
    // longest normal text, 20240101T000000, has 15 characters and fits the buffer; the Z is added
    // afterwards.
    std::snprintf(until, sizeof until,
                  r.until.isDate ? "%04d%02d%02d" : "%04d%02d%02dT%02d%02d%02d", r.until.year,
                  r.until.month, r.until.day, r.until.hour, r.until.minute, r.until.second);
    text += std::string(" until=") + until + (r.until.isUtc ? "Z" : "");
  }
  if (r.interval != 1) text += " interval=" + std::to_string(r.interval);
  // Monday is the default and is left out, so a rule with WKST=MO and one without WKST describe
  // alike.
  if (r.weekStart != kMonday) text += std::string(" wkst=") + kDays[r.weekStart];
  if (!r.byDay.empty()) {
    text += " byday=";
    for (const short d : r.byDay) {
      // One short packs a position and a weekday. Position 0 means every such weekday, so MO
      // prints bare, while the last Sunday prints as -1SU.
      if (DayEntryOrdinal(d) != 0) text += std::to_string(DayEntryOrdinal(d));
      text += std::string(kDays[DayEntryWeekday(d)]) + ",";
    }
    text.pop_back();
  }
  // These are the lists the text can show. A case about BYMINUTE or BYSETPOS would need its list
  // added here, or a wrong reading of it would go unnoticed.
  const std::pair<const char*, const std::vector<short>*> lists[] = {{"bymonthday", &r.byMonthDay},
                                                                     {"bymonth", &r.byMonth},
                                                                     {"byhour", &r.byHour},
                                                                     {"byweekno", &r.byWeekNo}};
  for (const auto& [name, list] : lists) {
    if (list->empty()) continue;
    text += std::string(" ") + name + "=";
    for (const short v : *list) text += std::to_string(v) + ",";
    // Takes off the comma after the last value; the check for an empty list above guarantees there
    // is one to take.
    text.pop_back();
  }
  return text;
}

// The one reader of RRULE values: libical's readings, blanks and all, but for COUNT.
TEST(AppointmentRecurrenceTest, ReadsRulesAsLibicalDoesButForCount) {
  // The expected texts also pin the order of lists. BYDAY follows the week from WKST, so MO,SU
  // under WKST=SU becomes SU,MO, and +1MO,-1SU,3WE becomes 1MO,3WE,-1SU. BYMONTHDAY keeps the
  // written order, as -1,15 shows. An empty last entry, as in BYHOUR=9, with its trailing comma,
  // reads as 0.
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,FR", "WEEKLY interval=2 byday=MO,FR"},
      {"freq=daily;count=4", "DAILY count=4"},
      {" FREQ=DAILY;COUNT=3\t", "DAILY count=3"},
      {"FREQ=WEEKLY;BYDAY=MO, FR", "WEEKLY byday=MO,FR"},  // as Outlook writes it
      {"FREQ=MONTHLY;BYDAY=2 TH", "MONTHLY byday=2TH"},
      {"FREQ=MONTHLY;BYDAY=255SU", "MONTHLY byday=-1SU"},  // Novell's last Sunday
      {"FREQ=MONTHLY;BYDAY=+1MO,-1SU,3WE", "MONTHLY byday=1MO,3WE,-1SU"},
      {"FREQ=MONTHLY;BYMONTHDAY=+3,-04", "MONTHLY bymonthday=3,-4"},
      {"FREQ=WEEKLY;BYDAY=MO,SU;WKST=SU", "WEEKLY wkst=SU byday=SU,MO"},
      {"FREQ=MONTHLY;BYMONTHDAY=-1,15", "MONTHLY bymonthday=-1,15"},
      {"FREQ=YEARLY;BYMONTH=13", "YEARLY bymonth=13"},
      {"FREQ=YEARLY;BYWEEKNO=-1,53;BYDAY=TH", "YEARLY byday=TH byweekno=-1,53"},
      {"FREQ=DAILY;BYHOUR=9,", "DAILY byhour=9,0"},
      {"FREQ=DAILY;COUNT=10abc", "DAILY count=10"},
      {"FREQ=DAILY;;COUNT=3", "DAILY"},  // an empty part ends the rule
      {"FREQ=DAILY;COUNT=3;", "DAILY count=3"},
      {"FREQ=WEEKLY;UNTIL=20240101T000000Z", "WEEKLY until=20240101T000000Z"},
      {"FREQ=WEEKLY;UNTIL=20240101", "WEEKLY until=20240101"},
      {"FREQ=WEEKLY;UNTIL=2024-01-01", "WEEKLY until=20240101"},
      // A COUNT below 1 says nothing; COUNT may stand beside UNTIL.
      {"FREQ=WEEKLY;COUNT=-1", "WEEKLY"},
      {"FREQ=WEEKLY;COUNT=0;INTERVAL=4", "WEEKLY interval=4"},
      {"FREQ=WEEKLY;UNTIL=20240331;COUNT=-1;INTERVAL=4;BYDAY=MO",
       "WEEKLY until=20240331 interval=4 byday=MO"},
      {"FREQ=WEEKLY;COUNT=5;UNTIL=20240101", "WEEKLY count=5 until=20240101"},
      {"FREQ=WEEKLY;UNTIL=20240101;COUNT=5", "WEEKLY count=5 until=20240101"},
      // What spoils a rule.
      {"FREQ=WEEKLY;COUNT=3;COUNT=4", "none"},
      {"FREQ=WEEKLY;UNTL=20191023", "none"},
      {"FREQ=WEEKLY; COUNT=3", "none"},
      {"FREQ=WEEKLY;FREQ=DAILY", "none"},
      {"FREQ=FORTNIGHTLY", "none"},
      {"INTERVAL=2", "none"},
      {"FREQ=DAILY;INTERVAL=0", "none"},
      {"FREQ=WEEKLY;BYDAY=XX", "none"},
      {"FREQ=WEEKLY;BYDAY=MO;BYDAY=TU", "none"},
      {"FREQ=MONTHLY;BYMONTHDAY=0", "none"},
      {"FREQ=MONTHLY;BYMONTHDAY=32", "none"},
      {"FREQ=DAILY;BYHOUR=24", "none"},
      {"FREQ=WEEKLY;UNTIL=20240101T0000", "none"},
      {"FREQ=WEEKLY;WKST=XX", "none"},
      {"", "none"},
  };
  // One object serves all cases on purpose: a read has to clear what the previous one left.
  // COUNT=3 in one case must not show in the UNTIL case after it, and a failed read must leave the
  // frequency at kNone.
  RecurrenceRule rule;
  for (const auto& c : cases) {
    const bool read = ReadRecurrenceRule(c.text, &rule);
    EXPECT_EQ(Describe(rule), c.expected) << c.text;
    EXPECT_EQ(read, std::string(c.expected) != "none") << c.text;
  }
}

// The slow walk is the reference, so no dates are written out by hand. A new rule can simply be
// added to the list, as long as its walk gets from each start to the windows within the allowance.
TEST(AppointmentRecurrenceTest, JumpingToTheWindowMatchesWalkingFromTheStart) {
  // Each rule meets series in different states. FREQ=DAILY;COUNT=4000 from 1 January 1999 ends in
  // December 2009, before both windows, but from 29 February 2012 it runs until February 2023,
  // past both. FREQ=WEEKLY;COUNT=250 from the 2012 start ends in December 2016, between the
  // windows.
  const char* rules[] = {
      "FREQ=DAILY",
      "FREQ=DAILY;INTERVAL=3",
      "FREQ=DAILY;COUNT=4000",
      "FREQ=DAILY;INTERVAL=5;BYDAY=MO,TU,WE,TH,FR",
      "FREQ=DAILY;BYMONTH=1,7;BYHOUR=9,17",
      "FREQ=WEEKLY",
      "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,FR",
      "FREQ=WEEKLY;INTERVAL=4;BYDAY=SU;WKST=SU",
      "FREQ=WEEKLY;COUNT=700;BYDAY=TU,TH",
      "FREQ=WEEKLY;COUNT=333;INTERVAL=3;BYDAY=SU,WE,SA;WKST=SU",
      "FREQ=WEEKLY;COUNT=500;INTERVAL=2;BYDAY=MO,SA;WKST=SU",
      "FREQ=WEEKLY;COUNT=250",
      "FREQ=WEEKLY;UNTIL=20240101T000000;BYDAY=WE",
      "FREQ=MONTHLY;BYDAY=-1FR",
      "FREQ=MONTHLY;INTERVAL=2;BYDAY=2TU",
      "FREQ=MONTHLY;BYMONTHDAY=-1",
      "FREQ=MONTHLY;BYMONTHDAY=31",
      "FREQ=MONTHLY;COUNT=200",
      "FREQ=MONTHLY;COUNT=150;INTERVAL=5",
      "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1",
      "FREQ=MONTHLY;BYDAY=5FR",
      "FREQ=MONTHLY;BYDAY=1MO,-1MO,3WE",
      "FREQ=MONTHLY;BYDAY=SA,SU;BYMONTH=6,7,8",
      "FREQ=MONTHLY;COUNT=300;BYDAY=2TU",
      "FREQ=MONTHLY;COUNT=100;INTERVAL=3;BYMONTHDAY=1,15,-1",
      "FREQ=MONTHLY;BYMONTHDAY=30,31,-31",
      "FREQ=MONTHLY;INTERVAL=7;BYMONTH=1,2,3,4,5,9,10,11,12;BYDAY=+3WE",
      "FREQ=YEARLY;BYMONTH=3;BYMONTHDAY=17",
      "FREQ=YEARLY;COUNT=40;BYMONTH=2;BYMONTHDAY=29",
      "FREQ=YEARLY;BYMONTH=1,6",
      "FREQ=YEARLY;INTERVAL=2;BYMONTH=3,10;BYDAY=-1SU",
      "FREQ=YEARLY;COUNT=25;BYMONTH=5;BYDAY=TH",
      "FREQ=YEARLY",
      "FREQ=YEARLY;COUNT=30",
      "FREQ=YEARLY;INTERVAL=3;BYMONTH=2;BYMONTHDAY=29",
      "FREQ=YEARLY;BYMONTH=11;BYDAY=4TH",
      "FREQ=YEARLY;BYYEARDAY=100,200",
      "FREQ=YEARLY;BYWEEKNO=1;BYDAY=MO",
      "FREQ=HOURLY;INTERVAL=7",
      "FREQ=HOURLY;INTERVAL=5;COUNT=30000",
      "FREQ=MINUTELY;INTERVAL=450;UNTIL=20250101T000000",
      "FREQ=MINUTELY;INTERVAL=997",
      // Times of the day, positions in the month or year, days limited by their month,
      // month day or weekday.
      "FREQ=DAILY;BYHOUR=9,17",
      "FREQ=DAILY;COUNT=8000;BYHOUR=9,17",
      "FREQ=DAILY;COUNT=5001;INTERVAL=2;BYHOUR=17,8;BYMINUTE=45,0",
      "FREQ=DAILY;BYMINUTE=0,20,40;BYSECOND=30",
      "FREQ=DAILY;COUNT=3000;BYDAY=MO,WE;BYMONTHDAY=1,2,3,4,5,6,7,-1",
      "FREQ=DAILY;BYMONTHDAY=1,15",
      "FREQ=DAILY;INTERVAL=3;BYDAY=SA,SU;BYMONTH=12",
      "FREQ=WEEKLY;BYDAY=MO,FR;BYMONTH=2,3",
      "FREQ=WEEKLY;COUNT=900;BYDAY=TU;BYHOUR=8,12,18",
      "FREQ=WEEKLY;INTERVAL=2;BYHOUR=7",
      "FREQ=MONTHLY;COUNT=400;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1",
      "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=1,3,-2",
      "FREQ=MONTHLY;COUNT=300;BYMONTHDAY=1,15,28,-1;BYSETPOS=-1",
      "FREQ=MONTHLY;INTERVAL=2;BYDAY=SA,SU;BYSETPOS=2;BYMONTH=1,3,5,7,9,11",
      "FREQ=MONTHLY;COUNT=100;BYDAY=FR;BYMONTHDAY=13",
      "FREQ=MONTHLY;BYDAY=MO,TU;BYSETPOS=10",
      "FREQ=MONTHLY;BYHOUR=9,17;BYMINUTE=0,30",
      "FREQ=MONTHLY;COUNT=500;BYDAY=2TU,-1TH;BYHOUR=10,15",
      "FREQ=YEARLY;BYMONTH=3,6;BYDAY=MO;BYSETPOS=1,-1",
      "FREQ=YEARLY;COUNT=60;BYMONTH=1,2,3,4,5,6,7,8,9,10,11,12;BYMONTHDAY=-1;BYSETPOS=-3",
      "FREQ=YEARLY;BYMONTH=7;BYDAY=-1FR;BYHOUR=20;BYMINUTE=15",
      "FREQ=YEARLY;COUNT=40;BYWEEKNO=20;BYDAY=MO,TH;BYHOUR=6,18",
      "FREQ=HOURLY;INTERVAL=12;COUNT=9000;BYMINUTE=0,30",
      "FREQ=HOURLY;INTERVAL=4;COUNT=6000;BYHOUR=8,16",
  };
  // Walks from these starts reach the windows within the step bound.
  const WallSeconds starts[] = {Wall(1999, 1, 1, 9, 30), Wall(2000, 1, 31, 10, 0),
                                Wall(2012, 2, 29, 12, 0)};
  // With 40 days each, the first window crosses a year's end, to 3 February 2014, and the second
  // holds a leap day and runs to 12 March 2020. Together with starts on 31 January and 29 February
  // they reach the dates that many months or years lack.
  const WallSeconds windows[] = {Wall(2013, 12, 25), Wall(2020, 2, 1)};
  for (const char* rule : rules) {
    for (const WallSeconds start : starts) {
      for (const WallSeconds from : windows) {
        const WallSeconds to = from + 40 * kSecondsPerDay;
        std::vector<WallSeconds> jumped;
        std::vector<WallSeconds> walked;
        // The first flag says whether the series is all-day, the second whether the expansion may
        // jump. Apart from that second flag both calls get the same arguments, so a difference in
        // the results comes from jumping.
        ASSERT_TRUE(ExpandRuleText(rule, start, false, from, to, true, FreshAllowance(), &jumped))
            << rule;
        ASSERT_TRUE(ExpandRuleText(rule, start, false, from, to, false, FreshAllowance(), &walked))
            << rule;
        // libical gives a day's times in the order BYHOUR lists them; searches sort them.
        std::sort(walked.begin(), walked.end());
        // The jumped list is compared as it came, unsorted, so this also checks that a jump gives
        // its occurrences in ascending order.
        EXPECT_EQ(jumped, walked) << rule << " from " << start << " window " << from;
      }
    }
  }
}

// Rules finer than a day, limited by the hour, weekday or month or at given minutes and
// seconds, from starts a walk reaches the window from.
TEST(AppointmentRecurrenceTest, RulesFinerThanADayJumpAsTheyWalk) {
  // The lengths keep the reference walk affordable. A rule that tries each minute from 10 days and
  // 3:17 hours before a 30-day window makes about 57,800 tries, so such rules get shorter spans
  // than the hourly ones.
  const struct {
    const char* rule;
    std::int64_t before;  // from the start to the window
    std::int64_t length;  // of the window
  } cases[] = {
      {"FREQ=HOURLY;BYHOUR=9,10,11,12,13,14,15,16,17;BYDAY=MO,TU,WE,TH,FR", 300, 40},
      {"FREQ=HOURLY;INTERVAL=3;BYMINUTE=0,30", 300, 40},
      {"FREQ=HOURLY;INTERVAL=2;COUNT=3000;BYHOUR=8,16;BYSECOND=0,20", 200, 40},
      {"FREQ=HOURLY;INTERVAL=5;BYHOUR=10,15", 300, 40},  // 5 hours do not divide a day
      {"FREQ=MINUTELY;BYHOUR=9;BYMINUTE=0,15,30,45", 10, 30},
      {"FREQ=MINUTELY;INTERVAL=20;BYDAY=SA;BYMONTH=1,2,3,12", 10, 30},
      {"FREQ=MINUTELY;INTERVAL=45;COUNT=900;BYHOUR=7,8,9", 10, 30},
      {"FREQ=MINUTELY;INTERVAL=3;BYSECOND=10", 10, 20},
  };
  for (const auto& c : cases) {
    for (const WallSeconds from : {Wall(2024, 3, 5), Wall(2024, 12, 29, 13)}) {
      // The extra 3 hours 17 minutes put the start off the window's own time: for a window from
      // midnight the series starts at 20:43. A jump that counted its intervals from midnight or
      // from the window instead of from the start would land on other times.
      const WallSeconds start = from - c.before * kSecondsPerDay - 3 * 3600 - 17 * 60;
      const WallSeconds to = from + c.length * kSecondsPerDay;
      std::vector<WallSeconds> jumped;
      std::vector<WallSeconds> walked;
      ASSERT_TRUE(ExpandRuleText(c.rule, start, false, from, to, true, FreshAllowance(), &jumped));
      ASSERT_TRUE(ExpandRuleText(c.rule, start, false, from, to, false, FreshAllowance(), &walked));
      std::sort(walked.begin(), walked.end());
      EXPECT_EQ(jumped, walked) << c.rule << " window " << from;
    }
  }
}

// Rules of seconds with limits: every second of the grid from DTSTART that the limits keep,
// tried one by one (libical's walks of these depend on where they begin).
TEST(AppointmentRecurrenceTest, RulesOfSecondsGiveEverySecondTheirLimitsKeep) {
  const struct {
    const char* rule;
    int interval;
    // These columns restate the rule by hand and must change together with it. Weekdays count from
    // 0 for Sunday here, as CivilTime gives them, so TU,WE is {2, 3}; the rule's own day entries
    // count from 1.
    std::vector<int> hours, minutes, seconds, weekdays, months;  // empty: any
  } cases[] = {
      {"FREQ=SECONDLY;BYHOUR=10;BYMINUTE=5,6", 1, {10}, {5, 6}, {}, {}, {}},
      {"FREQ=SECONDLY;INTERVAL=15;BYDAY=TU,WE;BYMINUTE=0,1,2", 15, {}, {0, 1, 2}, {}, {2, 3}, {}},
      {"FREQ=SECONDLY;BYMONTH=3;BYHOUR=11;BYSECOND=59", 1, {11}, {}, {59}, {}, {3}},
      {"FREQ=SECONDLY;INTERVAL=20;BYHOUR=23,0;BYDAY=SU,MO", 20, {23, 0}, {}, {}, {0, 1}, {}},
  };
  const auto any = [](const std::vector<int>& list, int value) {
    return list.empty() || std::find(list.begin(), list.end(), value) != list.end();
  };
  for (const auto& c : cases) {
    // The first window is a Tuesday from 9:58 to 12:58, the second runs from Sunday 22:30 to
    // Monday 1:30. Each rule has matches in one of them and none in the other, so both a filled
    // and an empty result are checked, and the second window crosses midnight.
    for (const WallSeconds from : {Wall(2024, 3, 5, 9, 58), Wall(2024, 3, 10, 22, 30)}) {
      // The odd 17 seconds shift the grid against the minute. The window opens 10,817 seconds
      // after the start, so with INTERVAL=15 the first grid second is 13 seconds into the window,
      // and with INTERVAL=20 it is 3 seconds in.
      const WallSeconds start = from - 3 * 3600 - 17;
      const WallSeconds to = from + 3 * 3600;
      std::vector<WallSeconds> jumped;
      ASSERT_TRUE(ExpandRuleText(c.rule, start, false, from, to, true, FreshAllowance(), &jumped));
      std::vector<WallSeconds> expected;
      // The window includes its last second, hence <=. The start lies before the window, so t -
      // start is positive and the remainder below is a true grid test.
      for (WallSeconds t = from; t <= to; ++t) {
        const CivilTime civil = CivilFromLocalKey(t);
        if ((t - start) % c.interval == 0 && any(c.hours, civil.hour) &&
            any(c.minutes, civil.minute) && any(c.seconds, civil.second) &&
            any(c.weekdays, civil.weekday) && any(c.months, civil.month)) {
          expected.push_back(t);
        }
      }
      EXPECT_EQ(jumped, expected) << c.rule << " window " << from;
    }
  }
}

TEST(AppointmentRecurrenceTest, AllDaySeriesJumpToo) {
  std::vector<WallSeconds> jumped;
  std::vector<WallSeconds> walked;
  // This day is a Sunday, so the start is itself an occurrence. At two a week, 3000 occurrences
  // last 1500 weeks, into late 2029, so the COUNT must not cut the searched month short.
  const WallSeconds start = Wall(2001, 3, 4);
  ASSERT_TRUE(ExpandRuleText("FREQ=WEEKLY;COUNT=3000;BYDAY=SU,WE", start, true, Wall(2024, 2, 1),
                             Wall(2024, 2, 29), true, FreshAllowance(), &jumped));
  ASSERT_TRUE(ExpandRuleText("FREQ=WEEKLY;COUNT=3000;BYDAY=SU,WE", start, true, Wall(2024, 2, 1),
                             Wall(2024, 2, 29), false, FreshAllowance(), &walked));
  EXPECT_EQ(jumped, walked);
  // February 2024 has Sundays on 4, 11, 18 and 25 and Wednesdays on 7, 14, 21 and 28. The fixed
  // number guards against both expansions being equally empty, and it has to stop the test here
  // because front() needs an element.
  ASSERT_EQ(jumped.size(), 8u);
  EXPECT_EQ(jumped.front(), Wall(2024, 2, 4));
}

TEST(AppointmentRecurrenceTest, EndlessAndAbsurdRulesStayBounded) {
  // Each rule would run away if followed literally. FREQ=SECONDLY has over 126 million occurrences
  // before the window and 2.6 million in it; two billion days from the year 1 end some 5.5 million
  // years later; others name days that no month has.
  const struct {
    const char* rule;
    WallSeconds start;
  } cases[] = {
      {"FREQ=SECONDLY", Wall(2020, 1, 1)},
      {"FREQ=DAILY;COUNT=2000000000", Wall(1, 1, 1)},
      {"FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=30", Wall(2020, 1, 1)},  // never occurs
      {"FREQ=MONTHLY;BYMONTHDAY=31;BYMONTH=4", Wall(2020, 1, 1)},
      {"FREQ=MONTHLY;COUNT=2000000000;BYDAY=5SU", Wall(2020, 1, 1)},
      {"FREQ=DAILY", Wall(9999, 12, 31)},
      {"FREQ=YEARLY;COUNT=2000000000;BYWEEKNO=53;BYDAY=TH", Wall(2020, 1, 1)},
      {"FREQ=YEARLY;BYWEEKNO=54", Wall(2020, 1, 1)},  // no year has a week 54
  };
  for (const auto& c : cases) {
    std::vector<WallSeconds> out;
    // The return value is left alone here: the check is that the call comes back at all and that
    // what it collected stays within the step bound.
    ExpandRuleText(c.rule, c.start, false, Wall(2024, 1, 1), Wall(2024, 2, 1), true,
                   FreshAllowance(), &out);
    EXPECT_LE(out.size(), kMaxRuleSteps) << c.rule;
  }
  std::vector<WallSeconds> none;
  // The misspelt part makes the whole rule unreadable, and that must be reported as false.
  // Skipping just that part would turn the series into an endless weekly one.
  EXPECT_FALSE(ExpandRuleText("FREQ=WEEKLY;UNTL=20191023", Wall(2019, 8, 1), false,
                              Wall(2019, 8, 1), Wall(2019, 9, 1), true, FreshAllowance(), &none));
}

// libical tries every second (or minute, or time of day) such rules make, however few pass
// their date parts; walks end at the window or a horizon instead of at the year 2582.
TEST(AppointmentRecurrenceTest, RulesThatRarelyOrNeverMatchEndTheirWalk) {
  const WallSeconds start = Wall(2024, 1, 31, 9, 0);
  const WallSeconds leapDay = Wall(2024, 2, 29, 9, 0);
  // The flag makes some rules walk without a jump. The daily one offers 3 * 6 * 6 = 108 times a
  // day, none of them on a date that exists, so the walk has to end without ever having found an
  // occurrence.
  const struct {
    const char* rule;
    bool jump;
    std::vector<WallSeconds> expected;  // over February 2024
  } cases[] = {
      {"FREQ=SECONDLY;BYMONTH=2;BYMONTHDAY=30", true, {}},
      {"FREQ=MINUTELY;COUNT=3;BYMONTH=2;BYMONTHDAY=30", true, {}},
      {"FREQ=DAILY;BYMONTH=2;BYMONTHDAY=30;BYHOUR=1,2,3;BYMINUTE=0,10,20,30,40,50;"
       "BYSECOND=0,10,20,30,40,50",
       false,
       {}},
      // Rare but real: a month of minutes is within the horizon.
      {"FREQ=MINUTELY;BYMONTH=2;BYMONTHDAY=29;BYHOUR=9;BYMINUTE=0", true, {leapDay}},
      {"FREQ=MINUTELY;COUNT=2;BYMONTH=2;BYMONTHDAY=29;BYHOUR=9;BYMINUTE=0,1",
       true,
       {leapDay, leapDay + 60}},
      {"FREQ=HOURLY;BYMONTHDAY=29;BYHOUR=9", false, {leapDay}},
  };
  for (const auto& c : cases) {
    std::vector<WallSeconds> out;
    // A readable rule with no occurrences still gives true and an empty list; false is for rules
    // that cannot be read. The window's end is inclusive, so one second is taken off to keep 1
    // March out.
    ASSERT_TRUE(ExpandRuleText(c.rule, start, false, Wall(2024, 2, 1), Wall(2024, 3, 1) - 1, c.jump,
                               FreshAllowance(), &out))
        << c.rule;
    EXPECT_EQ(out, c.expected) << c.rule;
  }
}

// libical's walks are paid from the series' allowance and the run's: a walk they pay in part
// ends early, one they cannot pay at all is not begun.
TEST(AppointmentRecurrenceTest, WalksArePaidFromTheSeriesAndTheRun) {
  // 12:00 on the 15th, found by trying every minute: a month's walk tries about 44,600 times.
  const char* rule = "FREQ=MINUTELY;BYMONTHDAY=15;BYHOUR=12;BYMINUTE=0";
  // The series starts on 1 January but the window two months later. The cost expected below is
  // that of the window's month alone, so the walk has to begin near the window and not at DTSTART.
  const WallSeconds from = Wall(2024, 3, 1);
  const WallSeconds to = Wall(2024, 3, 31, 23);
  constexpr std::int64_t kMonth = 31 * 1440;
  // Noon on the 15th is 14.5 days, or 20,880 minutes, after the window opens. An allowance of
  // 21,600 therefore reaches it with half a day to spare, while one day less, 20,160, runs out at
  // midnight before it and finds nothing.
  constexpr std::int64_t kToThe15th = 15 * 1440;  // and half a day
  const struct {
    std::int64_t series;
    std::int64_t run;
    std::vector<WallSeconds> expected;
  } cases[] = {
      {kSeriesWalkCandidates, kRunWalkCandidates, {Wall(2024, 3, 15, 12)}},
      {kToThe15th, kRunWalkCandidates, {Wall(2024, 3, 15, 12)}},
      {kRunWalkCandidates, kToThe15th, {Wall(2024, 3, 15, 12)}},
      {kToThe15th - 1440, kRunWalkCandidates, {}},
      {kRunWalkCandidates, kToThe15th - 1440, {}},
      {0, kRunWalkCandidates, {}},
      {kRunWalkCandidates, 10, {}},
  };
  for (const auto& c : cases) {
    // Local copies, because the budget is charged through pointers; what is missing from them
    // afterwards is what the walk spent.
    std::int64_t series = c.series;
    std::int64_t run = c.run;
    std::vector<WallSeconds> found;
    // Running out of allowance is not a failure: the call still gives true, with the occurrences
    // found up to that point, or with none if the walk was not begun.
    ASSERT_TRUE(ExpandRuleText(rule, Wall(2024, 1, 1), false, from, to, true,
                               WalkBudget(&series, &run), &found));
    EXPECT_EQ(found, c.expected) << c.series << " " << c.run;
    const std::int64_t spent = c.series - series;
    // Each try is charged to both counters alike, so whichever is smaller ends the walk. The cases
    // limit first one and then the other to show that neither is ignored.
    EXPECT_EQ(c.run - run, spent) << c.series << " " << c.run;
    // No walk may overdraw the smaller counter, nor cost more than the window's month; the 200
    // leaves room for a few tries outside the window.
    EXPECT_LE(spent, std::min<std::int64_t>(std::min(c.series, c.run), kMonth + 200))
        << c.series << " " << c.run;
    // Three outcomes are told apart by the smaller counter. Enough for the month means close to a
    // month is spent. With 21,600 more than 21,400 must go, although the occurrence is found after
    // about 20,880, since the walk looks on for further ones. With 0 or 10 nothing is spent.
    if (std::min(c.series, c.run) > kMonth + 200) {
      EXPECT_GT(spent, kMonth - 1440);  // the window's minutes
    } else if (std::min(c.series, c.run) > 1000) {
      EXPECT_GT(spent, std::min(c.series, c.run) - 200);  // all there was
    } else {
      EXPECT_EQ(spent, 0);  // not begun
    }
  }
}

TEST(AppointmentRecurrenceTest, ReadsUntilAsLibicalDoes) {
  const char* const values[] = {"20240301",         "20240301T101500",  "20240301T101500Z",
                                "20241399T256199Z", "00000000",         "00000000T000000",
                                "20240301t101500",  "20240301T101500z", "2024-03-01",
                                "2024030",          "+0240301",         " 20240301",
                                "20240301T1015",    "20240301T10150x",  "20240301T101500ZZ"};
  for (const char* value : values) {
    SCOPED_TRACE(value);
    // A new rule for each value, so hasUntil cannot be left over from the one before.
    RecurrenceRule rule;
    const bool read = ReadRecurrenceRule(std::string("FREQ=DAILY;UNTIL=") + value, &rule);
    // libical itself supplies the expected reading, so even a value with month 13 and hour 25
    // needs no answer written here: the reader must do whatever libical does with it.
    const icaltimetype t = icaltime_from_string(value);
    // libical records an unreadable value in its error state; clearing it keeps one bad value from
    // colouring the next check.
    icalerror_clear_errno();
    // libical signals failure with the null time, whose fields are all zero. 00000000 and
    // 00000000T000000 give the same, so they too count as unreadable.
    const bool libicalReads = !icaltime_is_null_time(t);
    EXPECT_EQ(read, libicalReads);
    EXPECT_EQ(rule.hasUntil, libicalReads);
    if (!libicalReads) continue;
    const RuleTime expected = RuleTimeOf(t);
    EXPECT_EQ(rule.until.year, expected.year);
    EXPECT_EQ(rule.until.month, expected.month);
    EXPECT_EQ(rule.until.day, expected.day);
    EXPECT_EQ(rule.until.hour, expected.hour);
    EXPECT_EQ(rule.until.minute, expected.minute);
    EXPECT_EQ(rule.until.second, expected.second);
    EXPECT_EQ(rule.until.isDate, expected.isDate);
    EXPECT_EQ(rule.until.isUtc, expected.isUtc);
  }
}

TEST(AppointmentScanTest, FindsEventsOfCalendarsOnly) {
  // Three events should remain: a, b and the one with a RECURRENCE-ID. Those inside the alarm and
  // the to-do are nested in other components, one has no DTSTART and the last is never closed. The
  // text also mixes upper and lower case, CRLF and bare LF, and opens with a byte order mark.
  const std::string text =
      "\xEF\xBB\xBF"
      "BEGIN:VCALENDAR\r\n"
      "BEGIN:VTIMEZONE\r\nTZID:Far\r\nBEGIN:STANDARD\r\nTZOFFSETTO:+1400\r\n"
      "TZOFFSETFROM:-1100\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n"
      "begin:vevent\r\ndtstart;value=date:20240102\r\nUID:a\r\n"
      "BEGIN:VALARM\r\nDTSTART:19990101T000000\r\nBEGIN:VEVENT\r\nEND:VEVENT\r\nEND:VALARM\r\n"
      "END:VEVENT\r\n"
      "BEGIN:VTODO\r\nBEGIN:VEVENT\r\nDTSTART:20240101T000000\r\nEND:VEVENT\r\nEND:VTODO\r\n"
      "BEGIN:VEVENT\r\nDTST\r\n ART;TZID=Far:2024\r\n\t0305T101500\r\nRRULE:FREQ=WEEKLY;COUNT=3\r\n"
      "UID:b\r\nSEQUENCE:7\r\nEND:VEVENT\r\n"
      "BEGIN:VEVENT\nDTSTART:20240401T000000Z\nRECURRENCE-ID;RANGE=THISANDFUTURE:20240301T000000Z\n"
      "END:VEVENT\n"
      "BEGIN:VEVENT\r\nSUMMARY:no start\r\nEND:VEVENT\r\n"
      "BEGIN:VEVENT\r\nDTSTART:20240601T000000\r\n";  // never ends
  const ScannedCalendar scan = ScanCalendarText(text);
  EXPECT_TRUE(scan.isCalendar);
  ASSERT_EQ(scan.events.size(), 3u);
  // The alarm inside this event has a DTSTART in 1999, which must not be taken for the event's
  // own.
  EXPECT_EQ(scan.events[0].first, Wall(2024, 1, 2));
  EXPECT_EQ(scan.Uid(scan.events[0]), "a");
  EXPECT_FALSE(scan.events[0].recurring);
  // The offset counts from the start of the text as given, byte order mark included, and points at
  // the BEGIN line itself, so the event can be cut out of the original text.
  EXPECT_EQ(text.substr(scan.events[0].begin, 12), "begin:vevent");
  // Unfolding joins the pieces to DTSTART;TZID=Far:20240305T101500. The result is the clock time
  // as written, without applying the zone's offset.
  EXPECT_EQ(scan.events[1].first, Wall(2024, 3, 5, 10, 15));
  EXPECT_TRUE(scan.events[1].recurring);
  // The occurrences are 5, 12 and 19 March. The scan gives a bound and not the exact end, so it
  // may be later than the 19th but never earlier, or a search would pass over the last one.
  EXPECT_GE(scan.events[1].last, Wall(2024, 3, 19, 10, 15));
  EXPECT_LE(scan.events[1].last, Wall(2024, 4, 30));
  EXPECT_EQ(scan.events[1].sequence, 7);
  EXPECT_TRUE(scan.events[2].hasRecurrenceId);
  EXPECT_TRUE(scan.events[2].thisAndFuture);
  EXPECT_EQ(scan.events[2].recurrenceId, Wall(2024, 3, 1));
  ASSERT_EQ(scan.zones.size(), 1u);
  EXPECT_EQ(scan.zones[0].tzid, "Far");
  // The zone's offsets are +14 and -11 hours; the larger one must be covered so that times in this
  // zone can be allowed for.
  EXPECT_GE(scan.largestOffsetSeconds, 14 * 3600);

  // Bare events and zones are read as if a VCALENDAR held them.
  const ScannedCalendar bare = ScanCalendarText(
      "BEGIN:VEVENT\r\nDTSTART:20240101T000000\r\nEND:VEVENT\r\n"
      "BEGIN:VTIMEZONE\r\nTZID:Z\r\nEND:VTIMEZONE\r\n"
      "BEGIN:VEVENT\r\nDTSTART:20240102T000000\r\nEND:VEVENT\r\n");
  EXPECT_TRUE(bare.isCalendar);
  ASSERT_EQ(bare.events.size(), 2u);
  EXPECT_EQ(bare.events[1].first, Wall(2024, 1, 2));
  // The zone stands between the two events, so finding it and both events shows that the scan
  // carries on after each bare component.
  ASSERT_EQ(bare.zones.size(), 1u);
  EXPECT_EQ(ScanCalendarText("BEGIN:VTIMEZONE\r\nTZID:Z\r\nEND:VTIMEZONE\r\n"
                             "BEGIN:VEVENT\r\nDTSTART:20240101T000000\r\nEND:VEVENT\r\n")
                .events.size(),
            1u);
  // Without a VCALENDAR around it, an event inside a to-do does not make the text a calendar,
  // unlike a bare event at the top level.
  EXPECT_FALSE(ScanCalendarText("BEGIN:VTODO\r\nBEGIN:VEVENT\r\nDTSTART:20240101T000000\r\n"
                                "END:VEVENT\r\nEND:VTODO\r\n")
                   .isCalendar);
  // The length is given because the text begins with a NUL, where a plain C string would end: 3
  // bytes and the 15 of BEGIN:VCALENDAR make 18. The literal is split because B and E are hex
  // digits and would be taken into the \x02 escape.
  EXPECT_FALSE(ScanCalendarText(std::string("\0\x01\x02"
                                            "BEGIN:VCALENDAR",
                                            18))
                   .isCalendar);
}

// Folded lines the index does not need are passed over whole, whatever their folds hold; a
// needed one is read joined, also when its name is folded.
TEST(AppointmentScanTest, PassesOverFoldedLinesItDoesNotNeed) {
  const ScannedCalendar scan = ScanCalendarText(
      "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDESCRIPTION:a long text\r\n DTSTART:19990101T000000\r\n"
      "\tUID:wrong\r\nUID:ri\r\n ght\r\nX-LONG;X-A=1:x\r\n DTSTART:19980101T000000\r\n"
      "DT\r\n START:20240105T101500\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
  ASSERT_EQ(scan.events.size(), 1u);
  // The indented lines hold dates in 1999 and 1998 and the UID wrong. Had a continuation been
  // taken for a line of its own, one of them would turn up here.
  EXPECT_EQ(scan.events[0].first, Wall(2024, 1, 5, 10, 15));
  EXPECT_EQ(scan.Uid(scan.events[0]), "right");
}

// UIDs of any length are kept whole, each event's own, however long the ones before it.
TEST(AppointmentScanTest, KeepsUidsOfAnyLength) {
  // 70,000 characters are more than a 16-bit length can hold. In the list below, an empty UID
  // stands between two long ones that differ in their last character, and the final short one
  // follows 140,006 characters of others.
  const std::string longUid(70000, 'u');
  const std::string uids[] = {"short", longUid, "", longUid + "x", "after"};
  std::string text = "BEGIN:VCALENDAR\r\n";
  for (const std::string& uid : uids) {
    text += "BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTART:20240101T000000\r\nEND:VEVENT\r\n";
  }
  const ScannedCalendar scan = ScanCalendarText(text);
  ASSERT_EQ(scan.events.size(), std::size(uids));
  for (std::size_t i = 0; i < std::size(uids); ++i) {
    EXPECT_EQ(scan.Uid(scan.events[i]), uids[i]) << "event " << i;
  }
}

TEST(AppointmentScanTest, BoundsSeriesByTheirRules) {
  // The bound may be late but not early: atLeast is the true last occurrence where the rule ends
  // in a known way, and atMost limits the slack. WEEKLY;COUNT=4;BYDAY=MO,TU gives 1, 2, 8 and 9
  // January, so 9 January is the least. kWallMax stands for no bound. An RDATE before DTSTART also
  // moves first back, here to 2023.
  const struct {
    const char* properties;
    WallSeconds first, atLeast, atMost;
  } cases[] = {
      {"RRULE:FREQ=DAILY;COUNT=10", Wall(2024, 1, 1), Wall(2024, 1, 10), Wall(2024, 1, 12)},
      {"RRULE:FREQ=DAILY;UNTIL=20240301T000000Z", Wall(2024, 1, 1), Wall(2024, 3, 1),
       Wall(2024, 3, 1)},
      {"RRULE:FREQ=WEEKLY;COUNT=4;BYDAY=MO,TU", Wall(2024, 1, 1), Wall(2024, 1, 9),
       Wall(2024, 2, 1)},
      {"RRULE:FREQ=MONTHLY;COUNT=3;BYDAY=-1FR", Wall(2024, 1, 1), Wall(2024, 3, 29),
       Wall(2024, 5, 1)},
      {"RRULE:FREQ=YEARLY", Wall(2024, 1, 1), kWallMax, kWallMax},
      {"RRULE:FREQ=MONTHLY;COUNT=3;BYSETPOS=1;BYDAY=MO", Wall(2024, 1, 1), kWallMax, kWallMax},
      {"RRULE:FREQ=YEARLY;COUNT=2;BYMONTH=2;BYMONTHDAY=30", Wall(2024, 1, 1), kWallMax, kWallMax},
      // Mondays that are the 13th: the third is almost two years on.
      {"RRULE:FREQ=MONTHLY;COUNT=3;BYDAY=MO;BYMONTHDAY=13", Wall(2024, 1, 1), Wall(2025, 10, 13),
       kWallMax},
      {"RDATE:20230101T000000,20250101T000000/PT1H", Wall(2023, 1, 1), Wall(2025, 1, 1),
       Wall(2025, 1, 1)},
  };
  for (const auto& c : cases) {
    // The rule comes before DTSTART in the text, so the scan cannot bound the series while reading
    // that line; it has to wait until the event's start is known.
    const std::string text = std::string("BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\n") + c.properties +
                             "\r\nDTSTART:20240101T000000\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    const ScannedCalendar scan = ScanCalendarText(text);
    ASSERT_EQ(scan.events.size(), 1u) << c.properties;
    EXPECT_TRUE(scan.events[0].recurring) << c.properties;
    EXPECT_EQ(scan.events[0].first, c.first) << c.properties;
    EXPECT_GE(scan.events[0].last, c.atLeast) << c.properties;
    EXPECT_LE(scan.events[0].last, c.atMost) << c.properties;
  }
}

// Counting a COUNT by arithmetic goes period by period from DTSTART and is paid from the run's
// allowance of periods: what it cannot pay leaves the COUNT to libical's walks.
TEST(AppointmentRecurrenceTest, CountingPeriodsIsPaidFromTheRunsAllowance) {
  // 31 January 1997 is a Friday and the last weekday of its month, so DTSTART itself is the first
  // of the 400 that BYSETPOS=-1 counts.
  const WallSeconds start = Wall(1997, 1, 31, 9);
  const struct {
    const char* rule;
    std::int64_t periods;
    bool counted;
    std::int64_t spent;
  } cases[] = {
      // 400 months from January 1997: the last in April 2030.
      {"FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1;COUNT=400", 1000, true, 399},
      {"FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1;COUNT=400", 399, false, 399},
      {"FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1;COUNT=400", 0, false, 0},
      // Closed forms cost nothing.
      {"FREQ=DAILY;BYHOUR=9,17;COUNT=8000", 0, true, 0},
      {"FREQ=WEEKLY;BYDAY=MO,TH;COUNT=8000", 0, true, 0},
  };
  for (const auto& c : cases) {
    RecurrenceRule rule;
    ASSERT_TRUE(ReadRecurrenceRule(c.rule, &rule));
    // With nothing for walks, a COUNT can be replaced by arithmetic alone, so the result depends
    // on the allowance of periods.
    std::int64_t series = 0;  // no walks of libical's either
    std::int64_t run = 0;
    std::int64_t periods = c.periods;
    ReplaceCountByUntil(&rule, start, false, WalkBudget(&series, &run, nullptr, &periods));
    // A counted rule has its COUNT turned into an UNTIL and count set to 0. One that could not be
    // paid for keeps its COUNT, though the periods tried are still charged: 399 are spent in vain
    // where 1000 would have been enough.
    EXPECT_EQ(rule.count == 0, c.counted) << c.rule << " " << c.periods;
    EXPECT_EQ(c.periods - periods, c.spent) << c.rule << " " << c.periods;
    // The date below belongs to the BYSETPOS rows; the closed-form rows end elsewhere and are
    // checked for the replacement and its cost.
    if (c.counted && std::string(c.rule).find("BYSETPOS") != std::string::npos) {
      // Month 400 counted from January 1997 is 399 months later, April 2030. Its last weekday is
      // Tuesday the 30th, and the time of day comes from DTSTART.
      EXPECT_EQ(WallOf(rule.until), Wall(2030, 4, 30, 9)) << c.rule;
    }
  }
}

}  // namespace
}  // namespace wendalore
