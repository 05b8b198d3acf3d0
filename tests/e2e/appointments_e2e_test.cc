// The real binary with a Calendar folder beside it: icons land on the local day of each event.
#include <gtest/gtest.h>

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
    const auto image = ReadPng(install_.folder / "grid.png");
    EXPECT_TRUE(image.ok);
    std::vector<int> days;
    for (int day = 1; day <= 31; ++day) {
      const int index = 6 + day - 1;  // 1 March 2008 is a Saturday
      const int x = 2 + (index % 7) * 20 + 8;
      const int y = 3 + (index / 7 + 1) * 16 + 6;
      if (image.at(x, y) == Rgba{255, 0, 0, 255} &&
          image.at(x + 3, y + 3) == Rgba{255, 0, 0, 255}) {
        days.push_back(day);
      }
    }
    return days;
  }
  Installation install_;
};

TEST_F(AppointmentsEndToEnd, IconsLandOnTheLocalDay) {
  EXPECT_EQ(IconDays("Asia/Tokyo"), (std::vector<int>{1, 4, 11, 18, 31}));
  EXPECT_EQ(IconDays("America/New_York"), (std::vector<int>{3, 10, 17, 31}));
}

TEST_F(AppointmentsEndToEnd, NoCalendarFolderMeansNoIcons) {
  std::filesystem::remove_all(install_.folder / "Calendar");
  EXPECT_TRUE(IconDays("UTC").empty());
}

}  // namespace
}  // namespace wendalore
