// The index over a hostile calendar: rules that never match cost no walk of libical's, rules
// that rarely match share one budget for the whole run, and neither costs the rest anything.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/appointments/appointment_store_support.h"
#include "platform/appointments/ical_recurrence.h"
#include "platform/appointments/occurrence_index.h"
#include "platform/local_time.h"
#include "support/fake_services.h"

namespace wendalore {
namespace {

using appointment_test::ScopedTimeZone;

// The index of one calendar file holding `events`.
class IndexOf {
 public:
  explicit IndexOf(const std::string& events) {
    index_.AddFile(CalendarSource::Held("BEGIN:VCALENDAR\r\n" + events + "END:VCALENDAR\r\n"));
    index_.Finish();
  }
  OccurrenceIndex& operator*() { return index_; }
  OccurrenceIndex* operator->() { return &index_; }

 private:
  OccurrenceIndex index_{testing::ProcessZone()};
};

std::string Event(const std::string& summary, const std::string& start, const std::string& rule) {
  return "BEGIN:VEVENT\r\nSUMMARY:" + summary + "\r\nDTSTART:" + start + "\r\nRRULE:" + rule +
         "\r\nEND:VEVENT\r\n";
}

// The subjects of the occurrences in each month of `year`, in order.
std::vector<std::string> YearOf(OccurrenceIndex& index, int year) {
  std::vector<std::string> found;
  for (int month = 1; month <= 12; ++month) {
    const LocalKey from = MakeLocalKey(year, month, 1, 0, 0, 0);
    const LocalKey until = MakeLocalKey(year + month / 12, month % 12 + 1, 1, 0, 0, 0);
    for (const Occurrence& o : index.OccurrencesIn(from, until)) {
      found.push_back(Utf16ToUtf8(index.Event(o.content).subject));
    }
  }
  return found;
}

TEST(AppointmentIndexTest, RulesThatNeverMatchGiveTheirStartAndCostNoWalk) {
  ScopedTimeZone zone("UTC");
  const char* const rules[] = {
      "FREQ=MONTHLY;COUNT=9;BYDAY=+6WE",
      "FREQ=MONTHLY;BYDAY=-6MO",
      "FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=30",
      "FREQ=MONTHLY;BYMONTH=4,6,9,11;BYMONTHDAY=31",
      "FREQ=YEARLY;BYYEARDAY=370",
      "FREQ=YEARLY;COUNT=5;BYWEEKNO=54",
      "FREQ=SECONDLY;BYMONTH=2;BYMONTHDAY=31",
      "FREQ=DAILY;BYMONTHDAY=31;BYMONTH=6",
      "FREQ=MONTHLY;BYMONTHDAY=1;BYDAY=2TU",
      "FREQ=MONTHLY;BYDAY=FR;BYSETPOS=7",
  };
  std::string events;
  for (int i = 0; i < 100; ++i) {
    char start[32];
    std::snprintf(start, sizeof start, "2024%02d%02dT090000Z", 1 + i % 12, 1 + i / 12);
    events += Event("never " + std::to_string(i), start, rules[i % 10]);
  }
  IndexOf index(events);
  const std::vector<std::string> found = YearOf(*index, 2024);
  EXPECT_EQ(found.size(), 100u);
  EXPECT_EQ(index->walkCandidatesLeft(), kRunWalkCandidates);
  EXPECT_TRUE(YearOf(*index, 2025).empty());
  EXPECT_EQ(index->walkCandidatesLeft(), kRunWalkCandidates);
}

TEST(AppointmentIndexTest, RulesThatRarelyMatchShareOneBudgetForTheRun) {
  ScopedTimeZone zone("UTC");
  // Each month's walk of such a rule tries every minute of it, over 40,000 times.
  std::string events;
  for (int i = 0; i < 100; ++i) {
    events += Event("rare " + std::to_string(i), "20231201T000000Z",
                    "FREQ=MINUTELY;BYMONTHDAY=15;BYHOUR=12;BYMINUTE=0");
  }
  // Series the arithmetic lists owe libical nothing.
  events += Event("weekly", "20240101T080000Z", "FREQ=WEEKLY");
  IndexOf index(events);
  const std::vector<std::string> found = YearOf(*index, 2024);
  const auto weekly = std::count(found.begin(), found.end(), "weekly");
  EXPECT_EQ(weekly, 53);
  // Without the budget each series would give twelve, 1,200 in all.
  const std::int64_t rare = static_cast<std::int64_t>(found.size()) - weekly;
  EXPECT_GT(rare, 0);
  EXPECT_LE(rare, kRunWalkCandidates / (28 * 1440) + 1);
  EXPECT_LT(index->walkCandidatesLeft(), 31 * 1440);
  // Later searches find the run's budget spent and cost nothing more.
  const std::int64_t left = index->walkCandidatesLeft();
  const std::vector<std::string> later = YearOf(*index, 2025);
  EXPECT_EQ(std::count(later.begin(), later.end(), "weekly"), 52);
  EXPECT_EQ(index->walkCandidatesLeft(), left);
}

// Calendars of one run share its budget: a second hostile calendar costs no more walks than the
// first left, while its common series are still listed.
TEST(AppointmentIndexTest, TheCalendarsOfARunShareOneBudget) {
  ScopedTimeZone zone("UTC");
  std::string events;
  for (int i = 0; i < 100; ++i) {
    events += Event("rare " + std::to_string(i), "20231201T000000Z",
                    "FREQ=MINUTELY;BYMONTHDAY=15;BYHOUR=12;BYMINUTE=0");
  }
  std::int64_t runLeft = kRunWalkCandidates;
  const auto indexOf = [&](const std::string& calendar) {
    auto index = std::make_unique<OccurrenceIndex>(testing::ProcessZone(), &runLeft);
    index->AddFile(CalendarSource::Held("BEGIN:VCALENDAR\r\n" + calendar + "END:VCALENDAR\r\n"));
    index->Finish();
    return index;
  };
  const auto first = indexOf(events);
  EXPECT_FALSE(YearOf(*first, 2024).empty());
  const std::int64_t left = runLeft;
  EXPECT_LT(left, 31 * 1440);
  const auto second = indexOf(events + Event("weekly", "20240101T080000Z", "FREQ=WEEKLY"));
  const std::vector<std::string> found = YearOf(*second, 2024);
  EXPECT_EQ(std::count(found.begin(), found.end(), "weekly"), 53);
  EXPECT_LE(static_cast<std::int64_t>(found.size()) - 53, 1) << "at most what the budget left";
  EXPECT_EQ(second->walkCandidatesLeft(), runLeft);
  EXPECT_LE(runLeft, left);
}

TEST(AppointmentIndexTest, EachSeriesHasItsOwnShareOfTheBudget) {
  ScopedTimeZone zone("UTC");
  IndexOf index(
      Event("rare", "20231201T000000Z", "FREQ=MINUTELY;BYMONTHDAY=15;BYHOUR=12;BYMINUTE=0") +
      Event("other", "20231201T000000Z", "FREQ=MINUTELY;BYMONTHDAY=15;BYHOUR=13;BYMINUTE=0"));
  const std::vector<std::string> found = YearOf(*index, 2024);
  const auto rare = std::count(found.begin(), found.end(), "rare");
  // Months of minutes, each more than 28 days' worth, from the series' allowance.
  EXPECT_GT(rare, 0);
  EXPECT_LE(rare, kSeriesWalkCandidates / (28 * 1440) + 1);
  EXPECT_EQ(std::count(found.begin(), found.end(), "other"), rare);
  EXPECT_GT(index->walkCandidatesLeft(), kRunWalkCandidates - 2 * kSeriesWalkCandidates - 1);
}

// Thousands of single events over seven centuries, in no order and some at one time: each is
// found in the year it starts in, in start order and then file order.
TEST(AppointmentIndexTest, ManySingleEventsAreFoundWhereTheyStart) {
  ScopedTimeZone zone("UTC");
  std::uint64_t state = 20240229;
  const auto pick = [&](std::uint64_t n) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return static_cast<int>((state >> 33) % n);
  };
  std::string events;
  std::vector<std::vector<std::pair<LocalKey, std::string>>> byYear(700);
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  for (int i = 0; i < 6000; ++i) {
    // Every tenth starts when the one before it does.
    if (i % 10 != 9) {
      year = 1650 + pick(700);
      month = 1 + pick(12);
      day = 1 + pick(28);
      hour = pick(24);
    }
    char subject[16];
    std::snprintf(subject, sizeof subject, "e%d", i);
    char event[160];
    std::snprintf(event, sizeof event,
                  "BEGIN:VEVENT\r\nUID:%s\r\nSUMMARY:%s\r\nDTSTART:%04d%02d%02dT%02d0000\r\n"
                  "END:VEVENT\r\n",
                  subject, subject, year, month, day, hour);
    events += event;
    byYear[year - 1650].push_back({MakeLocalKey(year, month, day, hour, 0, 0), subject});
  }
  IndexOf index(events);
  for (year = 1650; year < 2350; ++year) {
    std::vector<std::pair<LocalKey, std::string>>& expected = byYear[year - 1650];
    std::stable_sort(expected.begin(), expected.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::pair<LocalKey, std::string>> found;
    for (const Occurrence& o : index->OccurrencesIn(MakeLocalKey(year, 1, 1, 0, 0, 0),
                                                    MakeLocalKey(year + 1, 1, 1, 0, 0, 0))) {
      found.push_back({o.key, Utf16ToUtf8(index->Event(o.content).subject)});
    }
    ASSERT_EQ(found, expected) << year;
  }
}

}  // namespace
}  // namespace wendalore
