// Months past 2031 and past the holiday table's years, drawn by the real binary, against the
// months of 2027 whose weekdays fall the same way.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "image/png_writer.h"
#include "platform/pictures/encoders.h"
#include "support/grid_check.h"
#include "support/png_file.h"
#include "support/run_program.h"

namespace wendalore {
namespace {

using testing::Installation;
using testing::PngImage;
using testing::ReadPng;

const char kSettings[] =
    "[ShortName]\r\nSun=Su\r\nMon=Mo\r\nTue=Tu\r\nWed=We\r\nThu=Th\r\nFri=Fr\r\nSat=Sa\r\n"
    "Jan=Jan\r\nFeb=Feb\r\nMar=Mar\r\nApr=Apr\r\nMay=May\r\nJun=Jun\r\nJul=Jul\r\nAug=Aug\r\n"
    "Sep=Sep\r\nOct=Oct\r\nNov=Nov\r\nDec=Dec\r\n"
    "[LongName]\r\nSun=Sunday\r\nMon=Monday\r\nTue=Tuesday\r\nWed=Wednesday\r\n"
    "Thu=Thursday\r\nFri=Friday\r\nSat=Saturday\r\nJan=January\r\nFeb=February\r\nMar=March\r\n"
    "Apr=April\r\nMay=May\r\nJun=June\r\nJul=July\r\nAug=August\r\nSep=September\r\n"
    "Oct=October\r\nNov=November\r\nDec=December\r\n"
    "[Text]\r\nColor=RGB(0, 0, 0)\r\n";

// A grid as the grid checks expect it, with the built-in holidays or none but Sundays.
std::string Grid(const std::string& file, const std::string& more) {
  return R"xml(<Calendar file=")xml" + file + R"xml(" rasterx="20" rastery="16" marginx="2"
      marginy="3" color="RGB(10, 20, 30)" saturdaycolor="RGB(0, 0, 200)"
      sundaycolor="RGB(200, 0, 0)" todaycolor="RGB(0, 150, 0)" )xml" +
         more + R"xml(><Font font="DejaVu Sans" size="10"/></Calendar>)xml";
}

// Appointments on the same days of the months compared, once and every year, and holidays in
// a calendar file of the layout's.
const char kAppointments[] =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n"
    "BEGIN:VEVENT\r\nUID:a\r\nDTSTART:20270317T090000Z\r\nSUMMARY:Call\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:b\r\nDTSTART:20320317T090000Z\r\nSUMMARY:Call\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:c\r\nDTSTART;VALUE=DATE:20270113\r\nSUMMARY:Trip\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:d\r\nDTSTART;VALUE=DATE:21000113\r\nSUMMARY:Trip\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:e\r\nDTSTART;VALUE=DATE:20270308\r\nRRULE:FREQ=YEARLY\r\n"
    "SUMMARY:Anniversary\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:f\r\nDTSTART;VALUE=DATE:20270108\r\nRRULE:FREQ=YEARLY\r\n"
    "SUMMARY:Anniversary\r\nEND:VEVENT\r\n"
    "END:VCALENDAR\r\n";
const char kHolidays[] =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n"
    "BEGIN:VEVENT\r\nUID:h1\r\nDTSTART;VALUE=DATE:20270310\r\nRRULE:FREQ=YEARLY\r\n"
    "SUMMARY:Spring day\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:h2\r\nDTSTART;VALUE=DATE:20270105\r\nRRULE:FREQ=YEARLY\r\n"
    "SUMMARY:Winter day\r\nEND:VEVENT\r\n"
    "END:VCALENDAR\r\n";

// Everything that shows a date: the grid with and without the built-in holidays, with a
// holiday file, with icons, a grid ten months on (across the year's end), a header, and the
// date line.
const std::string kLayout =
    "<wendalore>" + Grid("builtin.png", "") + Grid("sundays.png", R"(holidays="none")") +
    Grid("file.png", R"(holidays="holidays.ics")") +
    R"xml(<Calendar file="icons.png" rasterx="20" rastery="16" marginx="2" marginy="3"
      holidays="none"><Icon image="icon.png"/></Calendar>)xml" +
    Grid("later.png", R"(holidays="none" offset="10")") +
    R"xml(<CalendarHeader file="header.png" format="MMMM yy" offset="10"><Font font="DejaVu Sans" size="12"/></CalendarHeader>
<Date file="date.png" format="dddd d MMMM" color="RGB(10, 20, 30)" saturdaycolor="RGB(0, 0, 200)"
      sundaycolor="RGB(200, 0, 0)"><Font font="DejaVu Sans" size="12"/></Date>
<Date file="weekday.png" format="dddd"><Font font="DejaVu Sans" size="12"/></Date>)xml"
    "</wendalore>";

class YearsEndToEnd : public ::testing::Test {
 protected:
  // Renders the layout at `when` in a fresh installation; `said` receives the check mode's
  // explanation of the same run.
  struct Pictures {
    PngImage builtin, sundays, file, icons, later, header, date, weekday;
    std::string said;
  };
  Pictures RenderAt(const std::string& when) {
    Installation install(kSettings);
    install.folder.Write("layout.xml", kLayout);
    install.folder.Write("Calendar/cal.ics", kAppointments);
    install.folder.Write("holidays.ics", kHolidays);
    std::unique_ptr<Surface> icon = Surface::Create(4, 4);
    for (int i = 0; i < 16; ++i) icon->Bits()[i] = 0x00FF0000;
    const std::string iconPath = install.folder / "icon.png";
    const std::unique_ptr<FileSystem> files = CreatePosixFileSystem();
    WritePng(*icon, std::u16string(iconPath.begin(), iconPath.end()),
             *CreateEncoderRegistry(*files));
    const auto result = install.Run({"layout.xml"}, when, "UTC");
    EXPECT_EQ(result.exitCode, 0) << when;
    EXPECT_EQ(result.output, "") << when;
    Pictures p;
    const auto read = [&](const char* name) {
      PngImage image = ReadPng(install.folder / name);
      EXPECT_TRUE(image.ok) << when << " " << name;
      return image;
    };
    p.builtin = read("builtin.png");
    p.sundays = read("sundays.png");
    p.file = read("file.png");
    p.icons = read("icons.png");
    p.later = read("later.png");
    p.header = read("header.png");
    p.date = read("date.png");
    p.weekday = read("weekday.png");
    p.said = install.Run({"layout.xml"}, when, "UTC", {"WENDALORE_LOG=check"}).output;
    return p;
  }

  static void CheckMonth(const PngImage& image, int firstWeekday, int days, int today,
                         const std::set<int>& holidays, int rows) {
    testing::GridExpectation expected =
        testing::GridExpectation::Month(firstWeekday, days, rows, today);
    expected.holidays = holidays;
    testing::CheckGrid(image, expected);
  }

  // The days whose cells hold the red icon, in a month whose 1st lies in `firstColumn`.
  static std::vector<int> IconDays(const PngImage& image, int firstColumn, int days) {
    std::vector<int> found;
    for (int day = 1; image.ok && day <= days; ++day) {
      const int index = firstColumn + day - 1;
      const int x = 2 + (index % 7) * 20 + 8;
      const int y = 3 + (index / 7 + 1) * 16 + 6;
      if (image.at(x, y) == testing::Rgba{255, 0, 0, 255} &&
          image.at(x + 3, y + 3) == testing::Rgba{255, 0, 0, 255}) {
        found.push_back(day);
      }
    }
    return found;
  }

  static bool Same(const PngImage& a, const PngImage& b) {
    return a.ok && b.ok && a.width == b.width && a.height == b.height && a.pixels == b.pixels;
  }
};

const char kPastTheTable[] = "the built-in holidays cover the years 1904 to 2099: in ";

TEST_F(YearsEndToEnd, March2032DrawsAsMarch2027) {
  // Both months begin on a Monday and have 31 days; ten months on, both Januaries begin on a
  // Saturday. The 15th is a Monday in both.
  const Pictures y2032 = RenderAt("2032-03-15 12:00:00");
  const Pictures y2027 = RenderAt("2027-03-15 12:00:00");
  // The vernal equinox is 20 March 2032 (a Saturday) and 21 March 2027 (a Sunday, so that the
  // Monday after is a holiday too).
  CheckMonth(y2032.builtin, 1, 31, 15, {20}, 5);
  CheckMonth(y2027.builtin, 1, 31, 15, {22}, 5);
  CheckMonth(y2032.sundays, 1, 31, 15, {}, 5);
  CheckMonth(y2032.later, 6, 31, 0, {}, 6);
  // The holiday file's yearly 10 March, and the icons of the 8th and the 17th.
  CheckMonth(y2032.file, 1, 31, 15, {10}, 5);
  EXPECT_TRUE(Same(y2032.file, y2027.file));
  EXPECT_TRUE(Same(y2032.icons, y2027.icons));
  EXPECT_EQ(IconDays(y2032.icons, 1, 31), (std::vector<int>{8, 17}));
  EXPECT_TRUE(Same(y2032.sundays, y2027.sundays));
  EXPECT_TRUE(Same(y2032.later, y2027.later));
  EXPECT_TRUE(Same(y2032.date, y2027.date)) << "Monday 15 March in both";
  EXPECT_TRUE(Same(y2032.weekday, y2027.weekday));
  EXPECT_FALSE(Same(y2032.header, y2027.header)) << "January 33 is not January 28";
  EXPECT_EQ(y2032.header.width, y2027.header.width);
  EXPECT_EQ(y2032.said.find(kPastTheTable), std::string::npos) << y2032.said;
  EXPECT_NE(y2032.said.find("date.png"), std::string::npos) << y2032.said;
}

TEST_F(YearsEndToEnd, January2100HasOnlySundaysAsHolidays) {
  // Both months begin on a Friday and have 31 days; ten months on, both Novembers begin on a
  // Monday. The 11th is a Monday in both: in 2027 the second Monday, Coming of Age Day.
  const Pictures y2100 = RenderAt("2100-01-11 08:00:00");
  const Pictures y2027 = RenderAt("2027-01-11 08:00:00");
  CheckMonth(y2100.builtin, 5, 31, 11, {}, 6);
  CheckMonth(y2027.builtin, 5, 31, 11, {1}, 6);
  EXPECT_TRUE(Same(y2100.builtin, y2027.sundays)) << "past 2099 the table gives Sundays only";
  EXPECT_TRUE(Same(y2100.sundays, y2027.sundays));
  EXPECT_TRUE(Same(y2100.later, y2027.later));
  CheckMonth(y2100.later, 1, 30, 0, {}, 5);
  CheckMonth(y2100.file, 5, 31, 11, {5}, 6);
  EXPECT_TRUE(Same(y2100.file, y2027.file));
  EXPECT_TRUE(Same(y2100.icons, y2027.icons));
  EXPECT_EQ(IconDays(y2100.icons, 5, 31), (std::vector<int>{8, 13}));
  EXPECT_TRUE(Same(y2100.weekday, y2027.weekday));
  // The date line of 11 January 2100 is an ordinary Monday; in 2027 it is a holiday.
  EXPECT_FALSE(Same(y2100.date, y2027.date));
  EXPECT_EQ(y2100.date.width, y2027.date.width);
  EXPECT_NE(y2100.said.find(std::string(kPastTheTable) + "2100-01 only Sundays are holidays"),
            std::string::npos)
      << y2100.said;
  EXPECT_EQ(y2027.said.find(kPastTheTable), std::string::npos) << y2027.said;
}

TEST_F(YearsEndToEnd, DateLineKeepsItsSizeInEveryYear) {
  // Measured with 23 December 2033 and the Sunday names: the same size whatever the day.
  const Pictures reference = RenderAt("2008-02-24 10:00:00");
  for (const char* when : {"2031-12-31 23:59:00", "2032-01-01 00:01:00", "2033-12-23 12:00:00",
                           "2100-02-28 12:00:00", "2400-02-29 12:00:00", "1904-01-01 12:00:00"}) {
    const Pictures p = RenderAt(when);
    EXPECT_EQ(p.date.width, reference.date.width) << when;
    EXPECT_EQ(p.date.height, reference.date.height) << when;
    EXPECT_EQ(p.weekday.width, reference.weekday.width) << when;
  }
}

}  // namespace
}  // namespace wendalore
