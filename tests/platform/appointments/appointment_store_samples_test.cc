// The store over real calendars exported by common programs, many from users' bug reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/appointments/appointment_store_support.h"
#include "platform/appointments/libical_store.h"
#include "support/fake_services.h"

namespace wendalore {
namespace {

using appointment_test::Restriction;
using appointment_test::SamplePath;
using appointment_test::ScopedTimeZone;
using appointment_test::ScratchFolder;
using appointment_test::Search;
using appointment_test::SearchMonth;
using Found = std::vector<std::string>;

std::vector<std::filesystem::path> AllSamples() {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  for (const auto& entry :
       std::filesystem::directory_iterator(appointment_test::SamplesFolder(), error)) {
    if (entry.path().extension() == ".ics") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(AppointmentStoreSamplesTest, EverySampleLoadsQuietlyOrIsSkipped) {
  const auto samples = AllSamples();
  ASSERT_GE(samples.size(), 90u) << appointment_test::SamplesFolder();
  ScopedTimeZone zone("Europe/Berlin");
  const std::unique_ptr<FileSystem> files = CreatePosixFileSystem();
  SilentExplain silent;
  ScratchFolder all;
  for (const auto& sample : samples) {
    ScratchFolder one;
    one.Copy(sample, sample.filename().string());
    all.Copy(sample, sample.filename().string());
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    auto store = CreateCalendarFolderStore(*files, one.str(), testing::ProcessZone(), silent);
    const auto month = SearchMonth(*store, 2019, 3);
    const auto decades = Search(*store, Restriction("2000/01/01 0:00", "2030/12/31 23:59"));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << sample;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << sample;
    EXPECT_EQ(month.hr, S_OK) << sample;
    EXPECT_EQ(decades.hr, S_OK) << sample;
    EXPECT_TRUE(std::is_sorted(decades.found.begin(), decades.found.end(),
                               [](const std::string& a, const std::string& b) {
                                 return a.substr(0, 16) < b.substr(0, 16);
                               }))
        << sample;
  }
  auto store = CreateCalendarFolderStore(*files, all.str(), testing::ProcessZone(), silent);
  const auto year = Search(*store, Restriction("2019/01/01 0:00", "2019/12/31 23:59"));
  EXPECT_EQ(year.hr, S_OK);
  EXPECT_GT(year.found.size(), 100u);
}

struct SampleCase {
  const char* file;
  const char* zone;
  const char* from;
  const char* to;
  Found expected;
};

void ExpectOccurrences(const SampleCase& c) {
  ASSERT_TRUE(std::filesystem::exists(SamplePath(c.file))) << c.file;
  ScopedTimeZone zone(c.zone);
  const std::unique_ptr<FileSystem> files = CreatePosixFileSystem();
  SilentExplain silent;
  ScratchFolder folder;
  folder.Copy(SamplePath(c.file), c.file);
  auto store = CreateCalendarFolderStore(*files, folder.str(), testing::ProcessZone(), silent);
  const auto result = Search(*store, Restriction(c.from, c.to));
  EXPECT_EQ(result.hr, S_OK) << c.file;
  EXPECT_EQ(result.found, c.expected) << c.file << " " << c.from << " - " << c.to << " " << c.zone;
}

TEST(AppointmentStoreSamplesTest, MovedDeletedAndCancelledOccurrences) {
  const SampleCase cases[] = {
      // The second of three daily occurrences is cancelled by its own change.
      {"issue_18_cancel_status.ics",
       "Europe/Berlin",
       "2020/01/01 0:00",
       "2020/01/31 23:59",
       {"2020-01-28 22:00 one is cancelled", "2020-01-30 22:00 one is cancelled"}},
      // EXDATE in UTC deletes the 11 March local occurrence of a zoned weekly series.
      {"each_week_but_one_deleted.ics",
       "Europe/Berlin",
       "2019/03/01 0:00",
       "2019/04/30 23:59",
       {"2019-03-04 00:30 test6", "2019-03-18 00:30 test6", "2019-03-25 00:30 test6",
        "2019-04-01 00:30 test6", "2019-04-08 00:30 test6", "2019-04-15 00:30 test6",
        "2019-04-22 00:30 test6"}},
      // The last Friday of December moved two weeks earlier; January's stays.
      {"issue_62_moved_event.ics",
       "Europe/Berlin",
       "2021/12/01 0:00",
       "2022/01/31 23:59",
       {"2021-12-17 21:30 Karaoke", "2022-01-28 21:30 Karaoke"}},
      // A change of one occurrence applies even with a lower SEQUENCE than its series.
      {"recurrence_sequence_number.ics",
       "Europe/Berlin",
       "2020/09/01 0:00",
       "2020/09/30 23:59",
       {"2020-09-08 00:00 Base event", "2020-09-15 00:00 Base event",
        "2020-09-22 00:00 Modified event", "2020-09-29 00:00 Base event"}},
      // The newer version of a series (higher SEQUENCE) replaces the older with its EXDATE
      // and RDATE.
      {"issue_148_exdate_and_rdate_updated.ics",
       "Europe/Berlin",
       "2024/07/01 0:00",
       "2024/07/31 23:59",
       {"2024-07-01 00:00 test123 - edited", "2024-07-15 00:00 test123 - edited",
        "2024-07-30 00:00 test123 - edited"}},
      // A deleted occurrence also drops its earlier change.
      {"issue_163_deleted_modification.ics",
       "Europe/Berlin",
       "2024/07/01 0:00",
       "2024/08/31 23:59",
       {"2024-07-29 00:00 test123"}},
      // Two identical changes of one occurrence count once.
      {"issue_164_duplicated_event.ics",
       "Europe/Berlin",
       "2024/08/01 0:00",
       "2024/08/31 23:59",
       {"2024-08-05 00:00 test123", "2024-08-26 00:00 test123"}},
      // Changes for this and all later occurrences shift them and give them their subject.
      {"issue_75_range_parameter.ics",
       "UTC",
       "2024/09/10 0:00",
       "2024/09/25 23:59",
       {"2024-09-11 12:00 ORIGINAL EVENT", "2024-09-13 09:00 MODIFIED EVENT",
        "2024-09-14 06:00 MODIFIED EVENT", "2024-09-15 17:00 MODIFIED EVENT",
        "2024-09-17 09:00 MODIFIED EVENT", "2024-09-19 09:00 MODIFIED EVENT",
        "2024-09-22 14:22 EDITED EVENT", "2024-09-24 14:22 EDITED EVENT"}},
  };
  for (const auto& c : cases) ExpectOccurrences(c);
}

// Outlook's all-day series: changes named by the start of their day in Outlook's zone, an
// UNTIL that is the start of the last day in UTC; read alike from every zone.
TEST(AppointmentStoreSamplesTest, OutlookAllDaySeriesReadAlikeEverywhere) {
  for (const char* zone : {"UTC", "America/New_York", "Europe/London", "Pacific/Auckland"}) {
    const SampleCase cases[] = {
        {"issue_28_rrule_with_UTC_endinginZ.ics",
         zone,
         "2020/04/01 0:00",
         "2020/04/30 23:59",
         {"2020-04-02 00:00 Refuse black bin", "2020-04-09 00:00 Blue Recycle bin",
          "2020-04-17 00:00 Refuse black bin", "2020-04-23 00:00 Blue Recycle bin",
          "2020-04-30 00:00 Refuse black bin"}},
        {"issue_28_rrule_with_UTC_endinginZ.ics",
         zone,
         "2020/09/01 0:00",
         "2020/10/31 23:59",
         {"2020-09-04 00:00 Refuse black bin", "2020-09-10 00:00 Blue Recycle bin",
          "2020-09-17 00:00 Refuse black bin", "2020-09-24 00:00 Blue Recycle bin"}},
        // RECURRENCE-ID 20200921T000000Z names 21 September in the calendar's zone, UTC.
        {"issue_36_recurrence_ID_format.ics",
         zone,
         "2020/09/19 0:00",
         "2020/09/22 23:59",
         {"2020-09-21 00:00 Modified event 2"}},
        // COUNT=-1 beside UNTIL, from a wiki's export.
        {"issue_128_only_first_event.ics",
         zone,
         "2023/10/01 0:00",
         "2024/04/30 23:59",
         {"2023-10-02 00:00 test123", "2023-10-30 00:00 test123", "2023-11-27 00:00 test123",
          "2023-12-25 00:00 test123", "2024-01-22 00:00 test123", "2024-02-19 00:00 test123",
          "2024-03-18 00:00 test123"}},
    };
    for (const auto& c : cases) ExpectOccurrences(c);
  }
}

TEST(AppointmentStoreSamplesTest, RulesDatesAndPeriods) {
  const SampleCase cases[] = {
      // RDATE periods and an EXDATE in the series' own zone.
      {"issue_113_period_in_rdate.ics",
       "America/Vancouver",
       "2023/11/01 0:00",
       "2023/12/31 23:59",
       {"2023-11-15 12:00 Test RDATE", "2023-12-13 12:00 Test RDATE"}},
      {"issue_113_period_rdate_duration.ics",
       "UTC",
       "2024/09/01 0:00",
       "2024/09/30 23:59",
       {"2024-09-12 12:00 The RDATE is a period with a duration.",
        "2024-09-13 12:00 The RDATE is a period with a duration."}},
      // Identical rules give each occurrence once; different rules add up.
      {"duplicated_rrule.ics",
       "Europe/Berlin",
       "2023/01/01 0:00",
       "2023/01/31 23:59",
       {"2023-01-12 11:00 My repeating event", "2023-01-19 11:00 My repeating event",
        "2023-01-26 11:00 My repeating event"}},
      {"multiple_rrule.ics",
       "Europe/Berlin",
       "2023/02/01 0:00",
       "2023/02/28 23:59",
       {"2023-02-02 11:00 My repeating event", "2023-02-09 11:00 My repeating event",
        "2023-02-13 11:00 My repeating event", "2023-02-16 11:00 My repeating event",
        "2023-02-23 11:00 My repeating event"}},
      // A rule libical cannot read leaves the event its first occurrence.
      {"bad_rrule_missing_until_event.ics",
       "Europe/Berlin",
       "2019/08/01 0:00",
       "2019/08/31 23:59",
       {"2019-08-01 15:00 blabla"}},
      // UNTIL before the start: the start alone.
      {"issue_117_until_before_dtstart.ics",
       "Europe/Berlin",
       "2023/09/01 0:00",
       "2023/12/31 23:59",
       {"2023-10-02 00:00 test123"}},
      // A daily series begun ten years before the searched month.
      {"issue_243_recurrence_id_is_not_identical_to_dtstart.ics",
       "UTC",
       "2025/06/29 0:00",
       "2025/07/02 23:59",
       {"2025-06-29 08:00 daily testing", "2025-06-30 08:00 daily testing",
        "2025-07-01 08:00 daily testing", "2025-07-02 08:00 daily testing"}},
      // An RDATE that falls on a rule's occurrence counts once; EXDATE removes both.
      {"rdate.ics",
       "UTC",
       "2014/07/04 0:00",
       "2014/07/06 23:59",
       {"2014-07-04 19:00 rdate and rrule overlap", "2014-07-05 19:00 rdate and rrule overlap",
        "2014-07-06 19:00 rdate and rrule overlap"}},
      {"rdate.ics",
       "UTC",
       "2015/07/04 0:00",
       "2015/07/06 23:59",
       {"2015-07-04 19:00 rdate and rrule overlap but exdate removes the date again",
        "2015-07-06 19:00 rdate and rrule overlap but exdate removes the date again"}},
      {"rdate.ics", "UTC", "2025/07/01 0:00", "2025/07/31 23:59", {}},
      // All-day holidays written as a bare date, with an empty RRULE.
      {"Germany_Holidays.ics",
       "Pacific/Auckland",
       "2020/12/01 0:00",
       "2020/12/31 23:59",
       {"2020-12-25 00:00 Christmas Day", "2020-12-26 00:00 Boxing Day"}},
      {"issue_201_mixed_datetime_and_date.ics",
       "America/New_York",
       "2023/07/01 0:00",
       "2023/07/31 23:59",
       {"2023-07-24 00:00 Congés"}},
      // Journals and to-dos are not appointments.
      {"issue_97_simple_todo.ics", "UTC", "1990/01/01 0:00", "2040/12/31 23:59", {}},
      {"issue_97_simple_journal.ics", "UTC", "1990/01/01 0:00", "2040/12/31 23:59", {}},
      {"no_events.ics", "UTC", "1990/01/01 0:00", "2040/12/31 23:59", {}},
  };
  for (const auto& c : cases) ExpectOccurrences(c);
}

TEST(AppointmentStoreSamplesTest, DaylightSavingEdges) {
  const SampleCase cases[] = {
      // Monday 11:30 in Lisbon stays 11:30 there across the October change; seen from UTC it
      // moves by the hour.
      {"issue_48_daylight_aware_repeats.ics",
       "Europe/Lisbon",
       "2020/10/19 0:00",
       "2020/10/26 23:59",
       {"2020-10-19 11:30 MDS-t", "2020-10-26 11:30 MDS-t"}},
      {"issue_48_daylight_aware_repeats.ics",
       "UTC",
       "2020/10/19 0:00",
       "2020/10/26 23:59",
       {"2020-10-19 10:30 MDS-t", "2020-10-26 11:30 MDS-t"}},
      // Chicago series with EXDATEs around Thanksgiving, after the November change; the UTC
      // start of the first lands at 8:15 local.
      {"issue_48_dst.ics",
       "America/Chicago",
       "2020/11/26 0:00",
       "2020/11/30 23:59",
       {"2020-11-30 08:15 Event#1", "2020-11-30 10:15 Event#2", "2020-11-30 12:30 Event#3"}},
      {"issue_48_dst.ics",
       "America/Chicago",
       "2020/10/30 0:00",
       "2020/11/02 23:59",
       {"2020-10-30 10:15 Event#2", "2020-10-30 14:15 Event#4", "2020-11-02 10:15 Event#2"}},
      // A UTC UNTIL ends a zoned series at that instant: 22:00 CEST on 28 March is 20:00 UTC.
      {"issue42.ics", "UTC", "2011/03/28 19:30", "2011/03/28 20:30", {"2011-03-28 20:00 test"}},
  };
  for (const auto& c : cases) ExpectOccurrences(c);
}

TEST(AppointmentStoreSamplesTest, LargeRealCalendarGivesEachMonthsOccurrences) {
  ASSERT_TRUE(std::filesystem::exists(SamplePath("issue42.ics")));
  ScopedTimeZone zone("UTC");
  const std::unique_ptr<FileSystem> files = CreatePosixFileSystem();
  SilentExplain silent;
  ScratchFolder folder;
  folder.Copy(SamplePath("issue42.ics"), "issue42.ics");
  auto store = CreateCalendarFolderStore(*files, folder.str(), testing::ProcessZone(), silent);
  // Counts worked out independently from the file with python-dateutil; March 2011 holds the
  // daily series ending at its UTC UNTIL, October 2011 a series whose DTSTART (6th) is not
  // on its BYMONTHDAY=7 and still counts as its first occurrence.
  const struct {
    int year, month;
    std::size_t count;
  } cases[] = {{2011, 3, 151}, {2011, 10, 59}, {2012, 1, 55}, {2012, 4, 146},
               {2017, 10, 32}, {2018, 3, 32},  {2020, 8, 20}};
  for (const auto& c : cases) {
    const auto result = SearchMonth(*store, c.year, c.month);
    EXPECT_EQ(result.hr, S_OK);
    EXPECT_EQ(result.found.size(), c.count) << c.year << "-" << c.month;
  }
  const auto october = SearchMonth(*store, 2011, 10);
  EXPECT_NE(std::find(october.found.begin(), october.found.end(), "2011-10-06 09:30 test"),
            october.found.end());
  const auto category = SearchMonth(*store, 2011, 10, "http://schemas.google.com/g/2005#event");
  EXPECT_FALSE(category.found.empty());
  EXPECT_LT(category.found.size(), october.found.size());
}

}  // namespace
}  // namespace wendalore
