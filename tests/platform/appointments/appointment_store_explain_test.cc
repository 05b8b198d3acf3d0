// What the appointment store says about the calendar files it reads and skips.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/appointments/libical_store.h"
#include "support/fake_services.h"
#include "support/recording_explain.h"
#include "support/scratch_folder.h"

namespace wendalore {
namespace {

using testing::RecordingExplain;
using testing::ScratchFolder;

const char kTwoEvents[] =
    "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:a\r\nDTSTART:20080301T090000\r\nSUMMARY:a\r\n"
    "END:VEVENT\r\nBEGIN:VEVENT\r\nUID:b\r\nDTSTART:20080302T090000\r\nSUMMARY:b\r\nEND:VEVENT\r\n"
    "END:VCALENDAR\r\n";

// Reads the folder as the first search does and gives what the store said.
std::vector<std::string> Explained(const std::string& folder) {
  const std::unique_ptr<FileSystem> files = CreatePosixFileSystem();
  RecordingExplain explain;
  const std::unique_ptr<AppointmentStore> store =
      CreateCalendarFolderStore(*files, folder, testing::ProcessZone(), explain);
  Appointment item;
  bool found = false;
  EXPECT_EQ(store->Find(DaysQuery(2008, 3, 1, 31, false), &item, &found), S_OK);
  // The folder is read once, whatever the searches after.
  store->Find(DaysQuery(2008, 4, 1, 30, false), &item, &found);
  return explain.lines;
}

TEST(AppointmentStoreExplainTest, SaysWhichFilesItReadAndWhichItSkipped) {
  ScratchFolder folder;
  folder.Write("Calendar/a.ics", kTwoEvents);
  folder.Write("Calendar/sub/b.ics", "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n");
  folder.Write("Calendar/notes.ics", "notes");
  folder.Write("Calendar/readme.txt", "not looked at");
  const std::string large = folder.Write("Calendar/large.ics", "");
  std::filesystem::resize_file(large, std::uintmax_t{600} << 20);
  const std::string root = folder / "Calendar";
  EXPECT_EQ(Explained(root),
            (std::vector<std::string>{
                "calendar folder " + root + ": 4 .ics files",
                "calendar " + root + "/a.ics: 2 events",
                "calendar " + root + "/large.ics skipped: larger than 512 MiB",
                "calendar " + root +
                    "/notes.ics skipped: it does not begin as iCalendar text (BEGIN:VCALENDAR or "
                    "BEGIN:VEVENT)",
                "calendar " + root + "/sub/b.ics: 0 events",
            }));
}

// A zone whose changes come finer than monthly, or whose rule never matches, is left out; its
// TZID then names a system zone or none.
TEST(AppointmentStoreExplainTest, SaysWhichTimeZonesAreLeftOut) {
  ScratchFolder folder;
  const auto zone = [](const std::string& tzid, const std::string& rule) {
    return "BEGIN:VTIMEZONE\r\nTZID:" + tzid +
           "\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\nTZOFFSETFROM:+0100\r\n"
           "TZOFFSETTO:+0100\r\nRRULE:" +
           rule + "\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";
  };
  folder.Write("Calendar/zones.ics",
               "BEGIN:VCALENDAR\r\n" + zone("Every Second", "FREQ=SECONDLY") +
                   zone("Kept", "FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU") +
                   zone("Never", "FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=30") +
                   "BEGIN:VEVENT\r\nUID:a\r\nDTSTART;TZID=Kept:20080301T090000\r\nEND:VEVENT\r\n"
                   "END:VCALENDAR\r\n");
  const std::string root = folder / "Calendar";
  EXPECT_EQ(
      Explained(root),
      (std::vector<std::string>{
          "calendar folder " + root + ": 1 .ics file",
          "calendar " + root + "/zones.ics: 1 event",
          "calendar " + root + "/zones.ics: the time zone \"Every Second\" is left out as unsafe",
          "calendar " + root + "/zones.ics: the time zone \"Never\" is left out as unsafe",
      }));
}

TEST(AppointmentStoreExplainTest, SaysWhenThereIsNoFolder) {
  ScratchFolder folder;
  const std::string file = folder.Write("Calendar", "a file");
  EXPECT_EQ(Explained(folder / "missing"),
            (std::vector<std::string>{"calendar folder " + (folder / "missing") +
                                      ": not there, so there are no appointments"}));
  EXPECT_EQ(Explained(file),
            (std::vector<std::string>{"calendar folder " + file +
                                      ": not a folder, so there are no appointments"}));
  EXPECT_EQ(Explained(""), (std::vector<std::string>{"calendar: the program's own folder is not "
                                                     "known, so there are no appointments"}));
}

// Only rules libical walks are paid from a budget: when it runs out, the series and the stretch
// of its starts left out are named, and the series the arithmetic lists lose nothing.
TEST(AppointmentStoreExplainTest, NamesTheSeriesTheWalkBudgetCuts) {
  ScratchFolder folder;
  std::string events;
  // Found by trying every minute of the month: each month's walk tries over 40,000 times.
  for (int i = 0; i < 40; ++i) {
    events += "BEGIN:VEVENT\r\nUID:rare" + std::to_string(i) + "\r\nSUMMARY:rare " +
              std::to_string(i) +
              "\r\nDTSTART:20080101T000000\r\nRRULE:FREQ=MINUTELY;BYMONTHDAY=15;BYHOUR=12;"
              "BYMINUTE=0\r\nEND:VEVENT\r\n";
  }
  events +=
      "BEGIN:VEVENT\r\nUID:last\r\nSUMMARY:last weekday\r\nDTSTART:19970131T090000\r\n"
      "RRULE:FREQ=MONTHLY;COUNT=400;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1\r\nEND:VEVENT\r\n";
  folder.Write("Calendar/rare.ics", "BEGIN:VCALENDAR\r\n" + events + "END:VCALENDAR\r\n");
  const std::vector<std::string> lines = Explained(folder / "Calendar");
  std::vector<std::string> cuts;
  for (const std::string& line : lines) {
    if (line.find(" is cut: ") != std::string::npos) cuts.push_back(line);
  }
  ASSERT_FALSE(cuts.empty());
  EXPECT_LT(cuts.size(), 80u);  // two searches of 40 series: the budget paid for some
  EXPECT_EQ(std::count_if(cuts.begin(), cuts.end(),
                          [](const std::string& l) { return l.find("last weekday") != l.npos; }),
            0);
  const std::string& first = cuts.front();
  EXPECT_EQ(first.rfind("calendar: the series \"rare ", 0), 0u) << first;
  EXPECT_NE(first.find(" from 2008-01-01 00:00 is cut: its starts from 2008-0"), first.npos)
      << first;
  EXPECT_NE(first.find(" were not looked for: the run allows no more work for them"), first.npos)
      << first;
}

}  // namespace
}  // namespace wendalore
