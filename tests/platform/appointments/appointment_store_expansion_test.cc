// Calendars of thousands of series that began decades ago, and rules finer than a day: every
// occurrence of a searched month is there, whatever the series' age, and a rule of seconds
// costs what the days searched can show.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/appointments/appointment_store_support.h"
#include "platform/appointments/occurrence_index.h"
#include "platform/appointments/series_expansion.h"
#include "platform/local_time.h"
#include "support/fake_services.h"
#include "support/recording_explain.h"

namespace wendalore {
namespace {

using appointment_test::ScopedTimeZone;
using appointment_test::ScratchFolder;
using appointment_test::SearchMonth;
using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::year_month_day;

std::string Stamp(sys_days day, int hour, int minute, int second = 0) {
  const year_month_day ymd(day);
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02u%02uT%02d%02d%02d", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), hour, minute,
                second);
  return text;
}

std::string Series(const std::string& summary, const std::string& start, const std::string& rule) {
  return "BEGIN:VEVENT\r\nUID:" + summary + "\r\nSUMMARY:" + summary + "\r\nDTSTART:" + start +
         "\r\nRRULE:" + rule + "\r\nEND:VEVENT\r\n";
}

std::string Calendar(const std::string& events) {
  return "BEGIN:VCALENDAR\r\n" + events + "END:VCALENDAR\r\n";
}

// "s<i>": the name of series i.
std::string Name(int i) {
  std::string name = "s";
  name += std::to_string(i);
  return name;
}

// The store over one calendar file, and what it said.
struct StoreOf {
  explicit StoreOf(const std::string& text) {
    folder.Write("Calendar/c.ics", text);
    store = CreateCalendarFolderStore(*files, folder / "Calendar", testing::ProcessZone(), explain);
  }
  ScratchFolder folder;
  std::unique_ptr<FileSystem> files = CreatePosixFileSystem();
  testing::RecordingExplain explain;
  std::unique_ptr<AppointmentStore> store;
};

bool SaysCut(const std::vector<std::string>& lines) {
  return std::any_of(lines.begin(), lines.end(),
                     [](const std::string& l) { return l.find(" is cut: ") != l.npos; });
}

// The last weekday of every month, 400 times, for 2,000 series from 1997: a month of 2026
// holds each of them once, on its last weekday.
TEST(AppointmentExpansionTest, ThousandsOfOldLastWeekdaySeriesAllShowInTheMonthSearched) {
  ScopedTimeZone zone("UTC");
  constexpr int kSeries = 2000;
  std::string events;
  for (int i = 0; i < kSeries; ++i) {
    events += Series(Name(i), Stamp(sys_days(std::chrono::year{1997} / 1 / 31), 8 + i % 10, i % 60),
                     "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1;COUNT=400");
  }
  StoreOf calendar(Calendar(events));
  const struct {
    int year;
    int month;
    int expected;  // the 400th falls in April 2030
  } cases[] = {{2026, 3, kSeries}, {2026, 5, kSeries}, {2030, 4, kSeries}, {2030, 5, 0}};
  for (const auto& c : cases) {
    sys_days last = sys_days(std::chrono::year{c.year} / c.month / std::chrono::last);
    while (std::chrono::weekday(last) == std::chrono::Saturday ||
           std::chrono::weekday(last) == std::chrono::Sunday) {
      last -= days{1};
    }
    const year_month_day ymd(last);
    char day[16];
    std::snprintf(day, sizeof day, "%04d-%02u-%02u ", c.year, static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()));
    const auto result = SearchMonth(*calendar.store, c.year, c.month);
    ASSERT_EQ(result.hr, S_OK);
    EXPECT_EQ(static_cast<int>(result.found.size()), c.expected) << c.year << "-" << c.month;
    EXPECT_TRUE(std::all_of(result.found.begin(), result.found.end(),
                            [&](const std::string& f) { return f.rfind(day, 0) == 0; }))
        << c.year << "-" << c.month;
  }
  EXPECT_FALSE(SaysCut(calendar.explain.lines));
}

// Twice a day, 8,000 times: each series' 4,000 days, counted from its own start.
TEST(AppointmentExpansionTest, TwiceDailySeriesWithCountEndWhereTheirCountDoes) {
  ScopedTimeZone zone("UTC");
  constexpr int kSeries = 1000;
  const sys_days first = sys_days(std::chrono::year{2014} / 6 / 1);
  std::string events;
  for (int i = 0; i < kSeries; ++i) {
    events +=
        Series(Name(i), Stamp(first + days{3 * i}, 9, 0), "FREQ=DAILY;BYHOUR=9,17;COUNT=8000");
  }
  StoreOf calendar(Calendar(events));
  for (const int month : {3, 9}) {
    const sys_days begin = sys_days(std::chrono::year{2026} / month / 1);
    const sys_days end = sys_days(std::chrono::year{2026} / (month + 1) / 1);
    std::map<std::string, int> expected;  // by day, "yyyy-mm-dd"
    int total = 0;
    for (int i = 0; i < kSeries; ++i) {
      const sys_days start = first + days{3 * i};
      for (sys_days d = std::max(begin, start); d < std::min(end, start + days{4000});
           d += days{1}) {
        expected[Stamp(d, 0, 0).substr(0, 8)] += 2;
        total += 2;
      }
    }
    const auto result = SearchMonth(*calendar.store, 2026, month);
    ASSERT_EQ(result.hr, S_OK);
    std::map<std::string, int> found;
    for (const std::string& f : result.found) {
      found[f.substr(0, 4) + f.substr(5, 2) + f.substr(8, 2)] += 1;
    }
    EXPECT_EQ(static_cast<int>(result.found.size()), total) << month;
    EXPECT_EQ(found, expected) << month;
  }
  EXPECT_FALSE(SaysCut(calendar.explain.lines));
}

// 1,000 series of every second: each day searched shows each series, with the starts a day can
// show and the last that covers the next, not 86,400 starts a series and day.
TEST(AppointmentExpansionTest, SeriesOfSecondsGiveEachDayWhatItCanShow) {
  ScopedTimeZone zone("UTC");
  constexpr int kSeries = 1000;
  std::string events;
  for (int i = 0; i < kSeries; ++i) {
    events += "BEGIN:VEVENT\r\nUID:";
    events += Name(i);
    events += "\r\nDTSTART:";
    events += Stamp(sys_days(std::chrono::year{2026} / 1 / 1), 0, i / 60, i % 60);
    events += "\r\nDURATION:PT30M\r\nRRULE:FREQ=SECONDLY\r\nEND:VEVENT\r\n";
  }
  OccurrenceIndex index(testing::ProcessZone());
  index.AddFile(CalendarSource::Held(Calendar(events)));
  index.Finish();
  const LocalKey from = MakeLocalKey(2026, 3, 1, 0, 0, 0);
  constexpr int kDays = 9;  // the sanitizer build is slow enough with these
  const LocalKey until = MakeLocalKey(2026, 3, 1 + kDays, 0, 0, 0);
  for (const bool covering : {false, true}) {
    const std::vector<Occurrence>& found =
        covering ? index.OccurrencesCovering(from, until) : index.OccurrencesIn(from, until);
    // Per series and day (from the day before the window): how many starts, and the latest.
    const std::int64_t firstDay = DayOf(from) - 1;
    std::vector<std::size_t> counts(kSeries * (kDays + 1));
    std::vector<LocalKey> latest(kSeries * (kDays + 1));
    for (const Occurrence& o : found) {
      const std::int64_t day = DayOf(o.key) - firstDay;
      ASSERT_LT(o.content, static_cast<std::uint32_t>(kSeries));
      ASSERT_TRUE(day >= 0 && day <= kDays) << o.key;
      const std::size_t cell = o.content * (kDays + 1) + static_cast<std::size_t>(day);
      ++counts[cell];
      latest[cell] = std::max(latest[cell], o.key);
    }
    for (std::size_t cell = 0; cell < counts.size(); ++cell) {
      const std::int64_t day = firstDay + static_cast<std::int64_t>(cell % (kDays + 1));
      // A covering search also holds the last start of the day before, which reaches into March.
      const std::size_t expected =
          day >= DayOf(from) ? kStartsPerSeriesDay + 1 : (covering ? 1 : 0);
      ASSERT_EQ(counts[cell], expected) << "series " << cell / (kDays + 1) << " day " << day;
      if (expected != 0) {
        ASSERT_EQ(latest[cell], (day + 1) * kSecondsPerDay - 1) << day;  // 23:59:59
      }
    }
  }
  // A search that lists (an agenda of 200 lines) is given what it can draw of each series: its
  // first 201 starts of half an hour that reach the window, however many days it spans.
  const std::vector<Occurrence>& listed = index.OccurrencesCovering(from, until, 201);
  EXPECT_GT(index.UnlistedStarts(), 0u);
  std::vector<std::size_t> perSeries(kSeries);
  std::vector<LocalKey> earliest(kSeries, kWallMax);
  for (const Occurrence& o : listed) {
    ASSERT_LT(o.content, static_cast<std::uint32_t>(kSeries));
    ++perSeries[o.content];
    earliest[o.content] = std::min(earliest[o.content], o.key);
  }
  for (int i = 0; i < kSeries; ++i) {
    ASSERT_EQ(perSeries[i], 201u) << "series " << i;
    ASSERT_EQ(earliest[i], from - 1800) << "series " << i;
  }
}

// The local time of a UTC time, read with the C library as an independent reader.
LocalKey LocalOfUtc(std::int64_t utc) {
  const std::time_t t = static_cast<std::time_t>(utc);
  std::tm local{};
  localtime_r(&t, &local);
  return MakeLocalKey(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                      local.tm_min, local.tm_sec);
}

// A search that lists starts (an agenda's) asks for so many of a series a day: the series then
// gives the first that many whose occurrences reach the window, whatever the zones, a change of
// daylight saving or where in the day the window begins, and no more than a few days' worth of
// others; the store says when it left starts out.
TEST(AppointmentExpansionTest, AListingSearchGetsEachDaysFirstStartsFromTheWindow) {
  const struct {
    const char* what;
    const char* zone;
    const char* rule;  // from 2026-01-01 00:00 UTC
    int step;          // seconds between starts
    int firstHour;     // of the UTC day, the starts' hours [firstHour, lastHour]
    int lastHour;
    int minutes;  // how long each lasts
    const char* from;
    int days;
    bool covering;
    std::size_t perDay;
    bool leftOut;
  } cases[] = {
      {"minutes from mid-morning", "UTC", "FREQ=MINUTELY", 60, 0, 23, 0, "2026/03/02 10:00", 2,
       true, 101, true},
      {"half-hour occurrences an hour apart from the UTC day", "Europe/Berlin", "FREQ=MINUTELY",
       60, 0, 23, 30, "2026/03/02 23:40", 2, true, 101, true},
      {"every 20 s over the spring change", "America/New_York", "FREQ=SECONDLY;INTERVAL=20", 20, 0,
       23, 0, "2026/03/07 22:00", 3, true, 9, true},
      {"minutes over the autumn change, starting only", "Europe/Berlin", "FREQ=MINUTELY", 60, 0,
       23, 0, "2026/10/24 12:00", 2, false, 9, true},
      {"minutes of some hours", "UTC", "FREQ=MINUTELY;BYHOUR=9,10,11,12,13,14", 60, 9, 14, 5,
       "2026/03/02 10:30", 2, true, 20, true},
      {"hours: nothing left out", "Asia/Tokyo", "FREQ=HOURLY", 3600, 0, 23, 90,
       "2026/03/02 10:30", 3, true, 100, false},
  };
  for (const auto& c : cases) {
    ScopedTimeZone zone(c.zone);
    StoreOf calendar(Calendar("BEGIN:VEVENT\r\nUID:x\r\nSUMMARY:x\r\nDTSTART:20260101T000000Z"
                              "\r\nDURATION:PT" +
                              std::to_string(c.minutes) + "M\r\nRRULE:" + c.rule +
                              "\r\nEND:VEVENT\r\n"));
    AppointmentQuery query;
    query.from = appointment_test::Minute(c.from);
    query.until = (DayOf(query.from) + c.days) * kSecondsPerDay;
    query.covering = c.covering;
    query.startsPerSeriesDay = c.perDay;
    // Every start whose occurrence the search is for, in order.
    std::vector<LocalKey> all;
    const std::int64_t length = c.minutes * 60;
    const std::int64_t first = MakeLocalKey(2026, 1, 1, 0, 0, 0);
    for (std::int64_t utc = (query.from - 2 * kSecondsPerDay - first) / c.step * c.step + first;
         utc < query.until + 2 * kSecondsPerDay; utc += c.step) {
      const int hour = static_cast<int>(utc % kSecondsPerDay / 3600);
      if (hour < c.firstHour || hour > c.lastHour) continue;
      const LocalKey key = LocalOfUtc(utc);
      const bool reaches = c.covering ? key + length >= query.from : key >= query.from;
      if (reaches && key < query.until) all.push_back(key);
    }
    std::sort(all.begin(), all.end());
    Appointment item;
    bool found = false;
    ASSERT_EQ(calendar.store->Find(query, &item, &found), S_OK) << c.what;
    std::vector<LocalKey> listed;
    while (found) {
      listed.push_back(MakeLocalKey(item.start.wYear, item.start.wMonth, item.start.wDay,
                                    item.start.wHour, item.start.wMinute, item.start.wSecond));
      ASSERT_EQ(calendar.store->FindNext(&item, &found), S_OK);
    }
    EXPECT_EQ(calendar.store->LeftOutStarts(), c.leftOut) << c.what;
    const std::size_t head = std::min(all.size(), c.perDay);
    ASSERT_GE(listed.size(), head) << c.what;
    EXPECT_TRUE(std::equal(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(head),
                           listed.begin()))
        << c.what << ": the first starts";
    EXPECT_TRUE(std::includes(all.begin(), all.end(), listed.begin(), listed.end())) << c.what;
    // What the search is given stays within a few stretches.
    EXPECT_LE(listed.size(), 4 * (c.perDay + 1)) << c.what;
    if (!c.leftOut) {
      EXPECT_EQ(listed, all) << c.what;
    }
  }
}

// A calendar of 2,000 series of the shapes calendars hold (COUNT and UNTIL, BYSETPOS, BYHOUR,
// EXDATEs, moved and cancelled occurrences), from 1960 on: its days and occurrences in four
// months are those python-dateutil's rrule gives (tests/data/expansion, made by make_heavy.py).
TEST(AppointmentExpansionTest, AHeavyCalendarGivesWhatAnIndependentReaderGives) {
  ScopedTimeZone zone("UTC");
  const std::string folder = WENDALORE_SOURCE_DIR "/tests/data/expansion";
  std::ifstream table(folder + "/heavy-expected.txt");
  ASSERT_TRUE(table.good());
  std::map<std::string, std::pair<long long, long long>> expected;  // by "yyyy-mm-dd"
  for (std::string line; std::getline(table, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string day;
    long long count = 0;
    long long checksum = 0;
    fields >> day >> count >> checksum;
    expected[day] = {count, checksum};
  }
  ASSERT_GT(expected.size(), 100u);
  const std::unique_ptr<FileSystem> files = CreatePosixFileSystem();
  testing::RecordingExplain explain;
  const std::unique_ptr<AppointmentStore> store =
      CreateNamedCalendarStore(*files, folder + "/heavy.ics", testing::ProcessZone(), explain);
  ASSERT_NE(store, nullptr);
  std::map<std::string, std::pair<long long, long long>> found;
  for (const auto& [year, month] : {std::pair{2026, 2}, {2026, 3}, {2029, 11}, {2031, 6}}) {
    const auto result = SearchMonth(*store, year, month);
    ASSERT_EQ(result.hr, S_OK);
    for (const Appointment& a : result.items) {
      const std::string subject = Utf16ToUtf8(a.subject);
      char day[32];
      std::snprintf(day, sizeof day, "%04u-%02u-%02u", a.start.wYear, a.start.wMonth, a.start.wDay);
      auto& [count, checksum] = found[day];
      ++count;
      checksum += std::stoll(subject.substr(1)) * 1440 + a.start.wHour * 60 + a.start.wMinute;
    }
  }
  EXPECT_EQ(found, expected);
  EXPECT_FALSE(SaysCut(explain.lines)) << explain.All();
}

}  // namespace
}  // namespace wendalore
