// The real binary with a Calendar folder beside it: icons land on the local day of each event.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "image/png_writer.h"
#include "platform/pictures/encoders.h"
#include "support/png_file.h"
#include "support/run_program.h"

namespace wendalore {
namespace {

using testing::Installation;
using testing::ReadPng;
using testing::Rgba;

constexpr char kCalendar[] =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n"
    // 00:30 UTC on 1 March: still 29 February in New York.
    "BEGIN:VEVENT\r\nUID:utc\r\nDTSTART:20080301T003000Z\r\nSUMMARY:Call\r\nEND:VEVENT\r\n"
    // An all-day event belongs to its date in every zone.
    "BEGIN:VEVENT\r\nUID:allday\r\nDTSTART;VALUE=DATE:20080331\r\nSUMMARY:Holiday trip\r\n"
    "END:VEVENT\r\n"
    // Three Tuesdays at 10:00 Tokyo time (a Windows zone name): 01:00 UTC, the evening before
    // in New York.
    "BEGIN:VEVENT\r\nUID:weekly\r\nDTSTART;TZID=Tokyo Standard Time:20080304T100000\r\n"
    "RRULE:FREQ=WEEKLY;COUNT=3\r\nSUMMARY:Standup\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:cancelled\r\nDTSTART:20080312T120000Z\r\nSTATUS:CANCELLED\r\n"
    "SUMMARY:Gone\r\nEND:VEVENT\r\n"
    "END:VCALENDAR\r\n";

// The days of a month of 31 days whose cells hold the icon in the grid `install` wrote; the
// first day lies in column `firstColumn` (0 Sunday).
std::vector<int> IconDaysOfMonth(const Installation& install, int firstColumn) {
  const auto image = ReadPng(install.folder / "grid.png");
  EXPECT_TRUE(image.ok);
  std::vector<int> days;
  for (int day = 1; image.ok && day <= 31; ++day) {
    const int index = firstColumn + day - 1;
    const int x = 2 + (index % 7) * 20 + 8;
    const int y = 3 + (index / 7 + 1) * 16 + 6;
    if (image.at(x, y) == Rgba{255, 0, 0, 255} && image.at(x + 3, y + 3) == Rgba{255, 0, 0, 255}) {
      days.push_back(day);
    }
  }
  return days;
}

// The days of March 2008 whose cells hold the icon in the grid `install` wrote.
std::vector<int> IconDaysOfMarch2008(const Installation& install) {
  return IconDaysOfMonth(install, 6);  // 1 March 2008 is a Saturday
}

class AppointmentsEndToEnd : public ::testing::Test {
 protected:
  AppointmentsEndToEnd() {
    install_.folder.Write("Calendar/sub/cal.ics", kCalendar);
    install_.folder.Write("Calendar/broken.ics", "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART:x");
    std::unique_ptr<Surface> icon = Surface::Create(4, 4);
    for (int i = 0; i < 16; ++i) icon->Bits()[i] = 0x00FF0000;
    const std::string path = install_.folder / "icon.png";
    const std::unique_ptr<FileSystem> files = CreatePosixFileSystem();
    WritePng(*icon, std::u16string(path.begin(), path.end()), *CreateEncoderRegistry(*files));
    install_.folder.Write("layout.xml",
                          "<wendalore><Calendar file=\"grid.png\" rasterx=\"20\" rastery=\"16\" "
                          "marginx=\"2\" marginy=\"3\"><Icon image=\"icon.png\"/></Calendar>"
                          "</wendalore>");
  }
  // The days of March 2008 whose cells hold the icon.
  std::vector<int> IconDays(const std::string& tz) {
    const auto result = install_.Run({"layout.xml"}, "2008-03-15 12:00:00", tz);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, "");
    return IconDaysOfMarch2008(install_);
  }
  Installation install_;
};

TEST_F(AppointmentsEndToEnd, IconsLandOnTheLocalDay) {
  EXPECT_EQ(IconDays("Asia/Tokyo"), (std::vector<int>{1, 4, 11, 18, 31}));
  EXPECT_EQ(IconDays("America/New_York"), (std::vector<int>{3, 10, 17, 31}));
}

// 2,000 series on the last weekday of the month, 400 times from 1997: each shows in March 2026,
// on Tuesday the 31st, none lost to how long ago they began.
TEST_F(AppointmentsEndToEnd, SeriesThatBeganDecadesAgoAllShowInTheMonth) {
  std::filesystem::remove_all(install_.folder / "Calendar");
  std::string calendar = "BEGIN:VCALENDAR\r\n";
  for (int i = 0; i < 2000; ++i) {
    calendar += "BEGIN:VEVENT\r\nUID:last";
    calendar += std::to_string(i);
    calendar +=
        "\r\nDTSTART:19970131T090000Z\r\n"
        "RRULE:FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1;COUNT=400\r\n"
        "SUMMARY:month end\r\nEND:VEVENT\r\n";
  }
  install_.folder.Write("Calendar/old.ics", calendar + "END:VCALENDAR\r\n");
  const auto result =
      install_.Run({"layout.xml"}, "2026-03-15 12:00:00", "UTC", {"WENDALORE_LOG=1"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_NE(result.output.find(": 2000 appointments this month"), std::string::npos)
      << result.output;
  EXPECT_EQ(result.output.find(" is cut: "), std::string::npos) << result.output;
  EXPECT_EQ(IconDaysOfMonth(install_, 0), (std::vector<int>{31}));  // 1 March 2026: a Sunday
}

TEST_F(AppointmentsEndToEnd, NoCalendarFolderMeansNoIcons) {
  std::filesystem::remove_all(install_.folder / "Calendar");
  EXPECT_TRUE(IconDays("UTC").empty());
}

// A zone whose changes come every second (libical's expansion of it never ends), a hundred
// rules that never match (libical looks for each one's first occurrence for a second) and
// rules that match rarely (each walk tries every second of a day): the run ends by itself, far
// within the limit that would stop a hang, with the icons where they belong.
TEST_F(AppointmentsEndToEnd, HostileCalendarsNeitherHangNorSlowTheRun) {
  std::filesystem::remove_all(install_.folder / "Calendar");
  std::string calendar =
      "BEGIN:VCALENDAR\r\n"
      "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
      "TZOFFSETFROM:+0500\r\nTZOFFSETTO:+0500\r\nRRULE:FREQ=SECONDLY\r\nEND:STANDARD\r\n"
      "END:VTIMEZONE\r\n"
      // 02:00 in Berlin, the evening before at +05:00.
      "BEGIN:VEVENT\r\nUID:zoned\r\nDTSTART;TZID=Europe/Berlin:20080311T020000\r\n"
      "END:VEVENT\r\n";
  const char* const never[] = {"FREQ=MONTHLY;COUNT=9;BYDAY=+6WE", "FREQ=MONTHLY;BYDAY=-6FR",
                               "FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=30",
                               "FREQ=MONTHLY;BYMONTH=4,6,9,11;BYMONTHDAY=31",
                               "FREQ=YEARLY;BYYEARDAY=380"};
  for (int i = 0; i < 100; ++i) {
    calendar += "BEGIN:VEVENT\r\nUID:never" + std::to_string(i) +
                "\r\nDTSTART:20080320T100000Z\r\nRRULE:" + never[i % 5] + "\r\nEND:VEVENT\r\n";
  }
  for (int i = 0; i < 20; ++i) {
    calendar += "BEGIN:VEVENT\r\nUID:rare" + std::to_string(i) +
                "\r\nDTSTART:20080105T100000Z\r\nRRULE:FREQ=SECONDLY;BYMONTH=2;BYMONTHDAY=29\r\n"
                "END:VEVENT\r\n";
  }
  install_.folder.Write("Calendar/hostile.ics", calendar + "END:VCALENDAR\r\n");
  const auto result = testing::RunProgram(install_.program(), {"layout.xml"}, "2008-03-15 12:00:00",
                                          "Europe/Berlin", "", {}, std::chrono::seconds(60));
  ASSERT_FALSE(result.overLimit) << "the run did not end";
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(IconDaysOfMarch2008(install_), (std::vector<int>{11, 20}));
}

#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer cannot run under an address-space limit
// A calendar file too large for the memory left is passed over, and the grid still shows the
// appointments of the others.
TEST_F(AppointmentsEndToEnd, AFileBeyondTheMemoryLeftIsPassedOver) {
  std::filesystem::remove_all(install_.folder / "Calendar");
  install_.folder.Write("Calendar/small.ics",
                        "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:small\r\n"
                        "DTSTART:20080312T100000Z\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
  // 400 MB that take no room on the disk.
  install_.folder.Write("Calendar/big.ics", "");
  std::filesystem::resize_file(install_.folder / "Calendar/big.ics", std::uintmax_t{400} << 20);
  const auto result =
      testing::RunProgram("/bin/sh", {"-c", "ulimit -v 200000 && exec ./wendalore layout.xml"},
                          "2008-03-15 12:00:00", "UTC", install_.folder.path().string());
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(IconDaysOfMarch2008(install_), (std::vector<int>{12}));
}
#endif

}  // namespace
}  // namespace wendalore
