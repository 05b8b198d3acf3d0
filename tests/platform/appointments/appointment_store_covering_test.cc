// Ends of appointments, searches for what covers a month, and calendars named as one file: what
// a holiday calendar needs of the store.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/appointments/appointment_store_support.h"
#include "platform/appointments/ical_recurrence.h"
#include "platform/appointments/ics_scan.h"
#include "platform/appointments/libical_store.h"
#include "support/fake_services.h"
#include "support/recording_explain.h"

namespace wendalore {
namespace {

using appointment_test::ScopedTimeZone;
using appointment_test::ScratchFolder;
using appointment_test::SearchMonth;
using Spans = std::vector<std::string>;

class CoveringSearchTest : public ::testing::Test {
 protected:
  // The store of the holiday fixture, named as a file of its own.
  std::unique_ptr<AppointmentStore> HolidayStore() {
    folder_.Copy(appointment_test::FixturePath("holidays.ics"), "holidays.ics");
    return CreateNamedCalendarStore(*files_, folder_.str() + "/holidays.ics", testing::ProcessZone(), silent_);
  }
  ScratchFolder folder_;
  const std::unique_ptr<FileSystem> files_ = CreatePosixFileSystem();
  SilentExplain silent_;
};

TEST_F(CoveringSearchTest, FindsWhatCoversAnyDayOfTheMonth) {
  ScopedTimeZone zone("UTC");
  const auto store = HolidayStore();
  EXPECT_EQ(SearchMonth(*store, 2027, 3, std::nullopt, true).spans(),
            (Spans{
                // Began over a year before the month and ends in it.
                "2026-01-01 00:00 to 2027-03-03 00:00 School year (all day)",
                "2027-02-27 00:00 to 2027-03-02 00:00 Three-day festival (all day)",
                "2027-03-12 23:30 to 2027-03-13 01:30 Late fireworks",
                "2027-03-15 00:00 to 2027-03-16 00:00 Founders' Day (all day)",
                "2027-03-20 10:00 to 2027-03-20 12:00 Parade",
                // DURATION instead of DTEND; the cancelled day and occurrence are left out.
                "2027-03-30 00:00 to 2027-04-01 00:00 Spring break (all day)",
            }));
  // An occurrence of a yearly series that began in the year before.
  EXPECT_EQ(SearchMonth(*store, 2027, 1, std::nullopt, true).spans(),
            (Spans{"2026-01-01 00:00 to 2027-03-03 00:00 School year (all day)",
                   "2026-12-31 00:00 to 2027-01-02 00:00 Turn of the year (all day)"}));
  // The bound is on the end as written: an all-day event that ends as the month begins is
  // delivered (and marks none of its days); nothing that ends earlier is.
  EXPECT_EQ(SearchMonth(*store, 2027, 4, std::nullopt, true).spans(),
            (Spans{"2027-03-30 00:00 to 2027-04-01 00:00 Spring break (all day)"}));
}

TEST_F(CoveringSearchTest, StartSearchesKeepToTheirStartsAndGiveTheEndsToo) {
  ScopedTimeZone zone("UTC");
  const auto store = HolidayStore();
  EXPECT_EQ(SearchMonth(*store, 2027, 3).spans(),
            (Spans{"2027-03-12 23:30 to 2027-03-13 01:30 Late fireworks",
                   "2027-03-15 00:00 to 2027-03-16 00:00 Founders' Day (all day)",
                   "2027-03-20 10:00 to 2027-03-20 12:00 Parade",
                   "2027-03-30 00:00 to 2027-04-01 00:00 Spring break (all day)"}));
}

TEST_F(CoveringSearchTest, TimesMoveToTheLocalZoneAndDatesStay) {
  ScopedTimeZone zone("Europe/Berlin");
  const auto store = HolidayStore();
  const Spans spans = SearchMonth(*store, 2027, 3, std::nullopt, true).spans();
  EXPECT_NE(
      std::find(spans.begin(), spans.end(), "2027-03-13 00:30 to 2027-03-13 02:30 Late fireworks"),
      spans.end());
  EXPECT_NE(std::find(spans.begin(), spans.end(),
                      "2027-03-15 00:00 to 2027-03-16 00:00 Founders' Day (all day)"),
            spans.end());
}

TEST_F(CoveringSearchTest, EndsOfEveryKind) {
  ScopedTimeZone zone("UTC");
  const auto event = [](const std::string& lines) {
    return "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nSUMMARY:e\r\n" + lines +
           "END:VEVENT\r\nEND:VCALENDAR\r\n";
  };
  const struct {
    const char* lines;
    const char* span;
  } cases[] = {
      {"DTSTART;VALUE=DATE:20270310\r\n", "2027-03-10 00:00 to 2027-03-11 00:00 e (all day)"},
      {"DTSTART:20270310T090000Z\r\n", "2027-03-10 09:00 to 2027-03-10 09:00 e"},
      {"DTSTART:20270310T090000Z\r\nDURATION:PT1H30M\r\n",
       "2027-03-10 09:00 to 2027-03-10 10:30 e"},
      {"DTSTART:20270310T090000Z\r\nDURATION:P1W\r\n", "2027-03-10 09:00 to 2027-03-17 09:00 e"},
      // An end before the start, or a negative duration, is no end.
      {"DTSTART;VALUE=DATE:20270310\r\nDTEND;VALUE=DATE:20270308\r\n",
       "2027-03-10 00:00 to 2027-03-11 00:00 e (all day)"},
      {"DTSTART:20270310T090000Z\r\nDURATION:-PT1H\r\n", "2027-03-10 09:00 to 2027-03-10 09:00 e"},
      // An end in another zone than the start.
      {"DTSTART:20270310T090000Z\r\nDTEND;TZID=Asia/Tokyo:20270310T200000\r\n",
       "2027-03-10 09:00 to 2027-03-10 11:00 e"},
      // A duration past the last year a time holds ends there.
      {"DTSTART:20270310T090000Z\r\nDURATION:P999999999W\r\n",
       "2027-03-10 09:00 to 30827-12-31 23:59 e"},
  };
  for (const auto& c : cases) {
    folder_.Write("one.ics", event(c.lines));
    const auto store = CreateCalendarFolderStore(*files_, folder_.str(), testing::ProcessZone(), silent_);
    EXPECT_EQ(SearchMonth(*store, 2027, 3, std::nullopt, true).spans(), Spans{c.span}) << c.lines;
  }
}

TEST_F(CoveringSearchTest, ANamedCalendarIsAFileWhateverItsNameOrAFolderOfCalendarFiles) {
  ScopedTimeZone zone("UTC");
  const std::string one =
      "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nSUMMARY:Named\r\nDTSTART;VALUE=DATE:20270310\r\n"
      "END:VEVENT\r\nEND:VCALENDAR\r\n";
  folder_.Write("days/holidays.txt", one);
  folder_.Write("days/more/extra.ics", one);
  const auto file =
      CreateNamedCalendarStore(*files_, folder_.str() + "/days/holidays.txt", testing::ProcessZone(), silent_);
  ASSERT_TRUE(file);
  EXPECT_EQ(SearchMonth(*file, 2027, 3, std::nullopt, true).found.size(), 1u);
  // A folder reads its .ics files only, subfolders included.
  const auto folder = CreateNamedCalendarStore(*files_, folder_.str() + "/days", testing::ProcessZone(), silent_);
  ASSERT_TRUE(folder);
  EXPECT_EQ(SearchMonth(*folder, 2027, 3, std::nullopt, true).found.size(), 1u);
  // Nothing there: no store at all, where the calendar folder is an empty one.
  EXPECT_FALSE(CreateNamedCalendarStore(*files_, folder_.str() + "/missing.ics", testing::ProcessZone(), silent_));
  EXPECT_FALSE(CreateNamedCalendarStore(*files_, "", testing::ProcessZone(), silent_));
  EXPECT_TRUE(SearchMonth(*CreateCalendarFolderStore(*files_, folder_.str() + "/days/holidays.txt", testing::ProcessZone(),
                                                     silent_),
                          2027, 3)
                  .found.empty());
}

TEST_F(CoveringSearchTest, ANamedFileIsExplainedAsItIsRead) {
  folder_.Write("holidays.ics", "not a calendar\r\n");
  testing::RecordingExplain explain;
  const auto store = CreateNamedCalendarStore(*files_, folder_.str() + "/holidays.ics", testing::ProcessZone(), explain);
  ASSERT_TRUE(store);
  SearchMonth(*store, 2027, 3, std::nullopt, true);
  EXPECT_EQ(explain.lines,
            (std::vector<std::string>{"calendar " + folder_.str() +
                                      "/holidays.ics skipped: it does not begin as iCalendar text "
                                      "(BEGIN:VCALENDAR or BEGIN:VEVENT)"}));
}

TEST(ParseDurationSeconds, ReadsTheDurationForms) {
  const struct {
    const char* text;
    bool ok;
    std::int64_t seconds;
  } cases[] = {
      {"P1D", true, 86400},      {"PT1H30M", true, 5400}, {"P2W", true, 1209600},
      {"P1DT12H", true, 129600}, {"-PT15M", true, -900},  {"+PT5S", true, 5},
      {"pt1h", true, 3600},      {"P", false, 0},         {"PT", false, 0},
      {"1D", false, 0},          {"P1H", false, 0},       {"PT1D", false, 0},
      {"P1D2W", false, 0},       {"PT1M1H", false, 0},    {"P1", false, 0},
      {"PT1H ", false, 0},       {"", false, 0},          {"P1DT", true, 86400},
  };
  for (const auto& c : cases) {
    std::int64_t seconds = 0;
    EXPECT_EQ(ParseDurationSeconds(c.text, &seconds), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(seconds, c.seconds) << c.text;
    }
  }
}

// The stores of one run share its limit on libical's walks: a second hostile calendar gets what
// the first left, not an allowance of its own.
TEST_F(CoveringSearchTest, TheStoresOfARunShareOneWalkLimit) {
  ScopedTimeZone zone("UTC");
  std::string rare = "BEGIN:VCALENDAR\r\n";
  for (int i = 0; i < 100; ++i) {
    rare += "BEGIN:VEVENT\r\nUID:r" + std::to_string(i) +
            "\r\nSUMMARY:Rare\r\nDTSTART:20231201T000000Z\r\n"
            "RRULE:FREQ=MINUTELY;BYMONTHDAY=15;BYHOUR=12;BYMINUTE=0\r\nEND:VEVENT\r\n";
  }
  rare += "END:VCALENDAR\r\n";
  folder_.Write("first.ics", rare);
  folder_.Write("second/rare.ics", rare);
  CalendarRunLimits limits;
  const auto first = CreateNamedCalendarStore(*files_, folder_.str() + "/first.ics",
                                              testing::ProcessZone(), silent_, &limits);
  const auto second = CreateNamedCalendarStore(*files_, folder_.str() + "/second",
                                               testing::ProcessZone(), silent_, &limits);
  ASSERT_TRUE(first && second);
  for (int month = 1; month <= 12; ++month) SearchMonth(*first, 2024, month);
  const std::int64_t left = limits.walkCandidatesLeft;
  EXPECT_LT(left, kRunWalkCandidates / 8) << "the first calendar spent most of it";
  for (int month = 1; month <= 12; ++month) SearchMonth(*second, 2024, month);
  EXPECT_LE(limits.walkCandidatesLeft, left);
  EXPECT_GE(limits.walkCandidatesLeft, 0);
  // A store of its own limits leaves the run's alone.
  const auto apart = CreateNamedCalendarStore(*files_, folder_.str() + "/first.ics",
                                              testing::ProcessZone(), silent_);
  const std::int64_t before = limits.walkCandidatesLeft;
  EXPECT_FALSE(SearchMonth(*apart, 2024, 6).found.empty());
  EXPECT_EQ(limits.walkCandidatesLeft, before);
}

}  // namespace
}  // namespace wendalore
