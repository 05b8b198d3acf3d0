// The real binary draws an Agenda from the Calendar folder, with the [Agenda] words of its
// settings, and leaves the other pictures of the layout as they are without it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/png_file.h"
#include "support/run_program.h"
#include "support/scratch_folder.h"

namespace wendalore {
namespace {

using testing::Installation;
using testing::ReadPng;
using testing::Rgba;
using testing::ScratchFolder;

// DTEND is exclusive for dates, so the trip covers 29 to 31 March. With the clock at 30 March it
// is already under way, and the dentist falls on the same day.
constexpr char kCalendar[] =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n"
    "BEGIN:VEVENT\r\nUID:dentist\r\nDTSTART;TZID=Europe/Berlin:20270330T140000\r\n"
    "DTEND;TZID=Europe/Berlin:20270330T150000\r\nSUMMARY:Dentist\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:trip\r\nDTSTART;VALUE=DATE:20270329\r\nDTEND;VALUE=DATE:20270401\r\n"
    "SUMMARY:Trip\r\nEND:VEVENT\r\n"
    "END:VCALENDAR\r\n";

constexpr char kGrid[] =
    "<Calendar file=\"grid.png\" rasterx=\"20\" rastery=\"16\" color=\"RGB(9, 9, 9)\" "
    "sundaycolor=\"RGB(200, 0, 0)\"/>";
// Gives no colour of its own, so a colour carried over from an element before it would change the
// picture.
constexpr char kDate[] = "<Date file=\"date.png\" format=\"d MMMM\"/>";
// The text, Sunday and today colours all differ, so the pixels of a line tell which one drew it.
constexpr char kAgenda[] =
    "<Agenda file=\"agenda.png\" width=\"200\" lines=\"5\" format=\"yyyy-MM-dd\" "
    "color=\"RGB(0, 0, 200)\" sundaycolor=\"RGB(0, 200, 200)\" todaycolor=\"RGB(0, 160, 0)\">"
    "<Font font=\"DejaVu Sans\" size=\"12\"/></Agenda>";

class AgendaEndToEnd : public ::testing::Test {
 protected:
  // The settings and the calendar must be in place before the program starts; each RunLayout is a
  // new process that reads them again.
  AgendaEndToEnd() : install_("[Text]\r\nColor=RGB(0, 0, 0)\r\n[Agenda]\r\nToday=Heute\r\n") {
    install_.folder.Write("Calendar/family.ics", kCalendar);
  }
  // The clock and the zone are fixed, so the pictures do not depend on the day or machine of the
  // run. The output must be empty: a warning fails the test even if the exit code is 0.
  void RunLayout(const std::string& elements) {
    install_.folder.Write("layout.xml", "<wendalore>" + elements + "</wendalore>");
    const auto result = install_.Run({"layout.xml"}, "2027-03-30 09:00:00", "Europe/Berlin");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, "");
  }
  // How many pixels of `colour` band `band` of `bands` equal rows holds.
  static int Count(const testing::PngImage& image, int band, int bands, Rgba colour) {
    // The division drops a remainder, so the bands fit the lines only if the height is a multiple
    // of their number; the tests assert that before they count.
    const int rows = image.height / bands;
    int n = 0;
    for (int y = band * rows; y < (band + 1) * rows; ++y) {
      for (int x = 0; x < image.width; ++x) n += image.at(x, y) == colour;
    }
    return n;
  }
  // Counts the pixels that are not transparent, whatever their colour. If Count gives the same
  // number for one colour, the band holds no other.
  static int Drawn(const testing::PngImage& image, int band, int bands) {
    const int rows = image.height / bands;
    int n = 0;
    for (int y = band * rows; y < (band + 1) * rows; ++y) {
      for (int x = 0; x < image.width; ++x) n += !image.Transparent(x, y);
    }
    return n;
  }
  Installation install_;
};

TEST_F(AgendaEndToEnd, ListsTheDaysInTheirColoursAndLinesTall) {
  RunLayout(kAgenda);
  const auto image = ReadPng(install_.folder / "agenda.png");
  ASSERT_TRUE(image.ok);
  EXPECT_EQ(image.width, 200);
  // Fatal, since each check below cuts the picture into fifths.
  ASSERT_EQ(image.height % 5, 0) << "five lines of one height";
  EXPECT_TRUE(image.OnlyKeyOrOpaque());
  const Rgba today{0, 160, 0, 255};
  const Rgba text{0, 0, 200, 255};
  // Heute, the trip, the dentist, Wednesday 31 March, the trip's last day.
  const struct { Rgba colour; } bands[] = {{today}, {text}, {text}, {text}, {text}};
  // The first check keeps an empty band from passing, as 0 would equal 0 in the second. The second
  // allows no blended edge pixels: what is drawn has exactly the expected colour.
  for (int band = 0; band < 5; ++band) {
    const int drawn = Drawn(image, band, 5);
    EXPECT_GT(drawn, 0) << band;
    EXPECT_EQ(Count(image, band, 5, bands[band].colour), drawn) << band;
  }

  // The heading says the word of the settings, not the date: another word draws otherwise.
  const std::vector<Rgba> first(image.pixels.begin(),
                                image.pixels.begin() + image.width * (image.height / 5));
  // Replaces the settings file of the fixture, changing just the word for today, and draws the
  // same layout again.
  install_.folder.Write("Wendalore.ini",
                        "[Text]\r\nColor=RGB(0, 0, 0)\r\n[Agenda]\r\nToday=Hoy\r\n");
  RunLayout(kAgenda);
  const auto other = ReadPng(install_.folder / "agenda.png");
  ASSERT_TRUE(other.ok);
  EXPECT_NE(std::vector<Rgba>(other.pixels.begin(),
                              other.pixels.begin() + other.width * (other.height / 5)),
            first);
  // Below the first line the pictures must match pixel for pixel, so the new word has moved or
  // recoloured nothing else.
  EXPECT_EQ(std::vector<Rgba>(other.pixels.begin() + other.width * (other.height / 5),
                              other.pixels.end()),
            std::vector<Rgba>(image.pixels.begin() + image.width * (image.height / 5),
                              image.pixels.end()));
}

TEST_F(AgendaEndToEnd, TheOtherPicturesAreTheSameWithOrWithoutIt) {
  RunLayout(std::string(kGrid) + kDate);
  // The files are read into memory now because the second run writes to the same names.
  const std::string grid = ScratchFolder::Read(install_.folder / "grid.png");
  const std::string date = ScratchFolder::Read(install_.folder / "date.png");
  ASSERT_FALSE(grid.empty());
  ASSERT_FALSE(date.empty());
  // The Agenda's colours stay its own: the Date after it is drawn as before.
  RunLayout(std::string(kGrid) + kAgenda + kDate);
  // Compares the bytes of the files, which is stricter than comparing pixels.
  EXPECT_EQ(ScratchFolder::Read(install_.folder / "grid.png"), grid);
  EXPECT_EQ(ScratchFolder::Read(install_.folder / "date.png"), date);
}

// A series of every minute fills an agenda of 100 lines, the last telling of more.
TEST_F(AgendaEndToEnd, ASeriesOfMinutesFillsAHundredLines) {
  // Takes the place of the fixture's calendar. The series has no end and starts 1,440 times a day,
  // so there is far more than 100 lines can show.
  install_.folder.Write("Calendar/family.ics",
                        "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:tick\r\nSUMMARY:Tick\r\n"
                        "DTSTART:20270101T000000Z\r\nRRULE:FREQ=MINUTELY\r\nEND:VEVENT\r\n"
                        "END:VCALENDAR\r\n");
  RunLayout(
      "<Agenda file=\"agenda.png\" width=\"200\" lines=\"100\" more=\"more\" "
      "color=\"RGB(0, 0, 200)\"><Font font=\"DejaVu Sans\" size=\"10\"/></Agenda>");
  const auto image = ReadPng(install_.folder / "agenda.png");
  ASSERT_TRUE(image.ok);
  ASSERT_EQ(image.height % 100, 0) << "a hundred lines of one height";
  // A band with nothing drawn would mean a line left blank, the closing one included.
  for (int band = 0; band < 100; ++band) EXPECT_GT(Drawn(image, band, 100), 0) << band;
}

}  // namespace
}  // namespace wendalore
