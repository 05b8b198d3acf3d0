// The explain mode of the real binary on the mistakes users make: each mistake gets its line,
// the pictures and the exit code stay what they are without the mode, and a checking run writes
// nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace wendalore {
namespace {

using testing::Installation;
using testing::ProgramResult;

// The expected lines depend on this day: the holiday texts name 2027-03, the event of work.ics on
// 11 March falls in the same month, and "Wednesday" is longer than the "Sunday" that sets a Date's
// width. Another date needs new expectations.
constexpr char kWhen[] = "2027-03-10 09:00:00";  // a Wednesday
// The tests' runs have no settings folder of the user's own (see RunProgram).
constexpr char kBesideTheProgram[] =
    "beside the program, since there is no ";

// Every file of the installation but the program, with its bytes (a large one by its size).
std::map<std::string, std::string> Files(const Installation& install) {
  // The snapshot holds regular files only, keyed by their path below the installation folder.
  // Folders and links with no target are not in it, so a comparison of two snapshots does not see
  // them and Restore leaves them alone.
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(install.folder.path())) {
    if (!entry.is_regular_file() || entry.path().filename() == "wendalore") continue;
    // relative() resolves links before it compares the paths, so a link to a file inside the
    // installation gets its target's key: link.ics pointing to Calendar/work.ics is recorded as
    // "Calendar/work.ics". Restore therefore neither removes such a link nor takes it for a file
    // of its own.
    const std::string name = std::filesystem::relative(entry.path(), install.folder.path());
    // Above 1 MiB only the size is kept, so that the 600 MiB large.ics is never loaded; its entry
    // is "size 629145600". For such a file a comparison notices only a change of size.
    files[name] = entry.file_size() > (1u << 20)
                      ? "size " + std::to_string(entry.file_size())
                      : testing::ScratchFolder::Read(entry.path().string());
  }
  return files;
}

// The lines of an explaining run, without their "wendalore: " prefix.
std::vector<std::string> Lines(const ProgramResult& result) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Empty output gives no lines, and a final newline adds no empty line, because start then equals
  // the size and the loop ends. A last line without a newline is still taken, through the break
  // below.
  while (start < result.output.size()) {
    const std::size_t end = result.output.find('\n', start);
    // When no newline is left, end is npos and the length becomes a huge number, which substr cuts
    // down to the rest of the output.
    const std::string line = result.output.substr(start, end - start);
    EXPECT_EQ(line.rfind("wendalore: ", 0), 0u) << line;
    // The prefix is 11 characters long. The min keeps substr from throwing on a shorter line,
    // since the failed expectation above does not stop the loop.
    lines.push_back(line.substr(std::min<std::size_t>(line.size(), 11)));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  return all;
}

// The text may be any part of a single line, so callers can quote just the stable part of a
// message. When a caller expects false, this makes the check stricter: the text may not occur
// anywhere in any line.
bool Heard(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& line : lines) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

// The fixture builds an installation with good, broken and oversized inputs beside each other, and
// RunThreeWays runs the program on it in its three modes. Files takes a snapshot between the runs
// and Restore goes back to one, so each mode starts from the same regular files. Tests that need
// another date or the raw output call install_.Run directly.
class ExplainEndToEnd : public ::testing::Test {
 protected:
  ExplainEndToEnd() {
    const std::string source = WENDALORE_SOURCE_DIR;
    // The one real picture among the inputs, for the layouts with an Icon; broken.png has a
    // picture's name but no picture's bytes, to reach the decoding error.
    install_.folder.Copy(source + "/examples/images/today.png", "images/today.png");
    install_.folder.Write("images/broken.png", "not a picture at all");
    // One event on 11 March 2027 in the category Work. The cases count on all of it: "1 event", "1
    // appointment this month" for the Work icon, and "days 11" when the file serves as a holiday
    // calendar.
    install_.folder.Write("Calendar/work.ics",
                          "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:1\r\nDTSTART:20270311T090000\r\n"
                          "SUMMARY:Planning\r\nCATEGORIES:Work\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    install_.folder.Write("Calendar/notes.ics", "a note, not a calendar\r\n");
    // Larger than any calendar file that is read; sparse, so it costs no disk.
    const std::string large = install_.folder.Write("Calendar/large.ics", "");
    // 600 MiB is above the 512 MiB that the expected message gives as the limit. It is also above
    // the 1 MiB up to which Files keeps bytes, so Restore never has to write this file.
    std::filesystem::resize_file(large, std::uintmax_t{600} << 20);
    // A picture of yesterday's run, which a run that fails leaves in place.
    install_.folder.Write("old.png", "yesterday's picture");
  }

  std::string Path(const std::string& name) const { return install_.folder / name; }

  // Runs `layout` (written to layout.xml unless empty) with `args` three times, silent, with
  // WENDALORE_LOG=1 and with WENDALORE_LOG=check, each from the same files; checks that the
  // first two leave the same files and exit codes and that the check leaves every file as it
  // was. The lines of the explaining run.
  std::vector<std::string> RunThreeWays(const std::string& layout,
                                        const std::vector<std::string>& args = {"layout.xml"}) {
    // The layout must be written before the snapshot below; otherwise Restore would delete it as a
    // file that was not there, and the later runs would find no layout.
    if (!layout.empty()) install_.folder.Write("layout.xml", layout);
    const std::map<std::string, std::string> before = Files(install_);

    const ProgramResult silent = install_.Run(args, kWhen);
    const std::map<std::string, std::string> afterSilent = Files(install_);
    // Without the check mode the exit code is 0 even for a missing or broken layout or a picture
    // that could not be written; only the checking run reports these by its code.
    EXPECT_EQ(silent.exitCode, 0);
    EXPECT_EQ(silent.output, "") << "without WENDALORE_LOG a run prints nothing";
    // Without this the explaining run would start with the silent run's pictures in place, and a
    // picture it failed to write would go unnoticed in the comparison below.
    Restore(before);

    const ProgramResult loud = install_.Run(args, kWhen, "UTC", {"WENDALORE_LOG=1"});
    EXPECT_EQ(loud.exitCode, 0);
    // The maps are compared by name and bytes, so the pictures of both runs must be identical to
    // the byte.
    EXPECT_EQ(Files(install_), afterSilent) << "the mode changes no picture";
    Restore(before);

    const ProgramResult check = install_.Run(args, kWhen, "UTC", {"WENDALORE_LOG=check"});
    EXPECT_EQ(Files(install_), before) << "a checking run writes nothing";
    const std::vector<std::string> checked = Lines(check);
    EXPECT_FALSE(checked.empty());
    if (!checked.empty()) {
      // Only the start of the last line is fixed, because the count of pictures not written
      // differs from layout to layout.
      EXPECT_EQ(checked.back().rfind("0 pictures written, ", 0), 0u);
      // A check fails when a picture would not be written (as the explaining run shows) or the
      // layout was not read.
      const std::vector<std::string> heard = Lines(loud);
      // The space before the 0 matters: without it "10 not written" would pass as none. A run that
      // ends before any picture also reports 0 not written, so this alone does not prove success,
      // and the layout has to be looked at as well.
      const bool allWritten = !heard.empty() && heard.back().ends_with(" 0 not written");
      // This text appears when the file was parsed but its root element has another name, as with
      // <Wendalore>.
      bool layoutRead = !Heard(checked, ", not <wendalore>");
      bool layoutLine = false;
      for (const std::string& line : checked) {
        // A layout that was read has a line of just "layout " and its path, while an error follows
        // the path after ": ", as in "layout .../layuot.xml: No such file or directory". If the
        // run ends before it reaches the layout, there is no such line and the flag stays false.
        layoutLine = layoutLine || (line.rfind("layout ", 0) == 0 && line.find(": ") == std::string::npos);
      }
      layoutRead = layoutRead && layoutLine;
      // Both conditions must hold for code 0. With one picture in a missing folder the last line
      // ends in "1 not written", so 1 is expected although the layout was read.
      EXPECT_EQ(check.exitCode, allWritten && layoutRead ? 0 : 1) << Joined(checked);
    }
    // The caller gets the folder as a plain run leaves it, pictures included. In a test that calls
    // this repeatedly, they belong to the next call's starting files.
    Restore(afterSilent);
    return Lines(loud);
  }

  // Removes every file that is not in `files` and puts back the bytes of those that are.
  void Restore(const std::map<std::string, std::string>& files) {
    // Files returns a finished map, so removing files here does not disturb a directory walk in
    // progress.
    for (const auto& [name, bytes] : Files(install_)) {
      if (files.count(name) == 0) std::filesystem::remove(Path(name));
    }
    for (const auto& [name, bytes] : files) {
      // A "size " entry has no bytes to put back; writing it would replace the large file with
      // that short text. For the same reason a small file in these tests must not begin with "size
      // ", or it would not be restored.
      if (bytes.rfind("size ", 0) != 0) install_.folder.Write(name, bytes);
    }
  }

  // GoogleTest creates a new fixture object for each test, so no test sees files that another one
  // changed. Within a test, every run shares this folder.
  Installation install_;
};

TEST_F(ExplainEndToEnd, EachMistakeGetsItsLine) {
  const std::string layout = Path("layout.xml");
  // The mistake only labels failures, and the lines may be parts of longer ones. Their numbers
  // follow from the layouts. The broken one has 11 + 32 + 12 = 55 characters, so its error is at
  // column 56. Cells of 20 by 16 in seven columns and seven rows make 140x112. At 8 pixels a
  // letter "Wednesday" takes 72 and "Sunday" 48.
  const struct {
    const char* mistake;
    std::string layout;
    std::vector<std::string> args;
    std::vector<std::string> lines;
  } cases[] = {
      {"a typo in the layout path",
       "<wendalore><Date file=\"d.png\" format=\"d\"/></wendalore>",
       {"layuot.xml"},
       {"layout " + Path("layuot.xml") + ": No such file or directory; no picture is made"}},
      {"the root element written with a capital",
       "<Wendalore><Date file=\"old.png\" format=\"d\"/></Wendalore>",
       {"layout.xml"},
       {"layout " + layout +
        ": the root element is <Wendalore>, not <wendalore> (the name is case-sensitive); no "
        "picture is made"}},
      {"a broken layout, which leaves yesterday's picture",
       "<wendalore><Date file=\"old.png\" format=\"d\"></wendalore>",
       {"layout.xml"},
       {"layout " + layout +
        ": not well-formed: line 1, column 56: Opening and ending tag mismatch: Date line 1 and "
        "wendalore; no picture is made"}},
      {"a path without its final slash",
       "<wendalore>\n<Date path=\"out\" file=\"h.png\" format=\"d\"/>\n</wendalore>",
       {"layout.xml"},
       {"line 2: <Date>: path \"out\" does not end in \"/\": the file is \"outh.png\" (write "
        "path=\"out/\" for the folder)"}},
      {"the built-in holidays, which are Japan's",
       "<wendalore>\n<Calendar file=\"m.png\" rasterx=\"20\" rastery=\"16\"/>\n</wendalore>",
       {"layout.xml"},
       {"line 2: <Calendar>: holidays: the built-in table of Japan's national holidays as they "
        "were in 2003-2006, used for every year from 1904 to 2099; in 2027-03 it marks day 22 "
        "(holidays=\"none\""}},
      {"a misspelt element",
       "<wendalore>\n<Calender file=\"m.png\" rasterx=\"20\" rastery=\"16\"/>\n</wendalore>",
       {"layout.xml"},
       {"line 2: <Calender> is not a layout element, skipped (did you mean <Calendar>?)"}},
      {"a misspelt attribute",
       "<wendalore>\n<Date file=\"d.png\" fromat=\"d\" colour=\"RGB(1, 2, 3)\"/>\n</wendalore>",
       {"layout.xml"},
       {"line 2: <Date> has no attribute \"fromat\", ignored (did you mean \"format\"?)",
        "line 2: <Date> has no attribute \"colour\", ignored (did you mean \"color\"?)",
        "line 2: <Date>: no format attribute: the text is empty"}},
      {"a font that is not installed",
       "<wendalore>\n<Date file=\"d.png\" format=\"d\"><Font font=\"Not Installed Sans\" "
       "size=\"12\"/></Date>\n</wendalore>",
       {"layout.xml"},
       {"line 2: <Date>: font \"Not Installed Sans\", 12 pixels, drawn with IPAGothic, weight 400, "
        "emboldened to 700 (no face of that name is installed)"}},
      {"an output folder that does not exist",
       "<wendalore>\n<Date file=\"pictures/d.png\" format=\"d\"/>\n</wendalore>",
       {"layout.xml"},
       {"line 2: <Date>: 16x17 picture for " + Path("pictures/d.png") +
        ": not written, the folder " + Path("pictures") + " does not exist"}},
      {"a picture that does not decode",
       "<wendalore>\n<Calendar file=\"m.png\" rasterx=\"20\" rastery=\"16\" "
       "todayimage=\"images/broken.png\"/>\n</wendalore>",
       {"layout.xml"},
       {"line 2: <Calendar>: todayimage " + Path("images/broken.png") +
        " not drawn: it is not a PNG, JPEG, GIF or BMP file"}},
      {"calendar files that cannot be read",
       "<wendalore>\n<Calendar file=\"m.png\" rasterx=\"20\" rastery=\"16\">\n"
       "<Icon image=\"images/today.png\" category=\"Work\"/></Calendar>\n</wendalore>",
       {"layout.xml"},
       {"calendar folder " + Path("Calendar") + ": 3 .ics files",
        "calendar " + Path("Calendar/large.ics") + " skipped: larger than 512 MiB",
        "calendar " + Path("Calendar/notes.ics") +
            " skipped: it does not begin as iCalendar text (BEGIN:VCALENDAR or BEGIN:VEVENT)",
        "calendar " + Path("Calendar/work.ics") + ": 1 event",
        "line 2: <Calendar>: <Icon> 1 category \"Work\", subject (any): 1 appointment this month",
        "line 2: <Calendar>: 140x112 picture written to " + Path("m.png")}},
      {"a holiday calendar that cannot be read",
       "<wendalore>\n<Calendar file=\"m.png\" rasterx=\"20\" rastery=\"16\" "
       "holidays=\"Holidays/missing.ics\"/>\n</wendalore>",
       {"layout.xml"},
       {"line 2: <Calendar>: holidays \"Holidays/missing.ics\": no calendar file or folder can "
        "be read at " +
        Path("Holidays/missing.ics") + ", only Sundays are holidays"}},
      {"a holiday calendar and the days it marks",
       "<wendalore>\n<Date file=\"d.png\" format=\"d\" holidays=\"Calendar/work.ics\"/>\n"
       "</wendalore>",
       {"layout.xml"},
       {"calendar " + Path("Calendar/work.ics") + ": 1 event",
        "line 2: <Date>: holidays \"Calendar/work.ics\" (" + Path("Calendar/work.ics") +
            ") in 2027-03: days 11"}},
      // A Date without a width is as wide as its text on a Sunday: a longer weekday is cut.
      {"a Date text cut off",
       "<wendalore>\n<Date file=\"d.png\" format=\"dddd\"/>\n</wendalore>",
       {"layout.xml"},
       {"line 2: <Date>: text \"Wednesday\" is 72 pixels wide, its box 48: it is clipped (a "
        "larger width or height shows it whole)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mistake);
    const std::vector<std::string> lines = RunThreeWays(c.layout, c.args);
    ASSERT_GE(lines.size(), 2u);
    // Only the beginning is compared, because what follows "there is no " depends on the
    // environment of the run.
    EXPECT_EQ(lines[0].rfind("settings home " + Path("") + ": " + kBesideTheProgram, 0), 0u)
        << lines[0];
    EXPECT_EQ(lines[1], "settings " + Path("Wendalore.ini") + " read");
    // Neither the order nor additional lines matter here; each expected text just has to occur in
    // some line.
    for (const std::string& line : c.lines) {
      EXPECT_TRUE(Heard(lines, line)) << "missing: " << line << "\nheard:\n" << Joined(lines);
    }
  }
}

// Pattern letters that look like fields but are copied, and fields inside words, are named with
// the text they give; a whole check also tries every day of the year for a text cut off.
TEST_F(ExplainEndToEnd, PatternSlipsAndTextsCutOffSomeDayOfTheYear) {
  install_.folder.Write("layout.xml",
                        "<wendalore>\n"
                        "<Date file=\"a.png\" format=\"YYYY-MM-DD\" width=\"200\"/>\n"
                        "<Date file=\"b.png\" format=\"Today is dddd\" width=\"200\"/>\n"
                        "<Date file=\"c.png\" format=\"dddd\"/>\n"
                        "<CalendarHeader file=\"d.png\" format=\"MMMM\" width=\"45\"/>\n"
                        "<CalendarHeader file=\"e.png\" format=\"MMMM\"/>\n"
                        "</wendalore>");
  // Sunday 7 March 2027: "Sunday" is the width a Date measures, "March" the header's.
  const char* sunday = "2027-03-07 09:00:00";
  const ProgramResult loud = install_.Run({"layout.xml"}, sunday, "UTC", {"WENDALORE_LOG=1"});
  const ProgramResult check = install_.Run({"layout.xml"}, sunday, "UTC", {"WENDALORE_LOG=check"});
  // Texts cut off on other days are reported but do not fail the check.
  EXPECT_EQ(check.exitCode, 0) << check.output;
  const std::vector<std::string> heard = Lines(loud);
  const std::vector<std::string> checked = Lines(check);
  // On 7 March 2027 "d" gives 7 and "y" gives 27, so "Today" becomes "To", "7", "a", "27". Both
  // modes must report these slips, unlike the clipping below.
  for (const std::string& line : {
           std::string("line 2: <Date>: format \"YYYY-MM-DD\" copies \"YYYY\" and \"DD\" as they "
                       "stand (the fields are d, M and y, and case counts: yyyy the year, MM the "
                       "month, dd the day; there are no hours or minutes); today it gives "
                       "\"YYYY-03-DD\""),
           std::string("line 3: <Date>: format \"Today is dddd\" turns \"d\" and \"y\" inside "
                       "\"Today\" into fields (there is no quoting: leave the field letters out "
                       "of words); today it gives \"To7a27 is Sunday\""),
       }) {
    EXPECT_TRUE(Heard(heard, line)) << line << "\n" << Joined(heard);
    EXPECT_TRUE(Heard(checked, line)) << line << "\n" << Joined(checked);
  }
  // "Wednesday" and "September" are the longest names of their kind, and neither belongs to the
  // day of the run, so they can only come from trying other days.
  const std::string dateCut = "line 4: <Date>: text is clipped on some days of 2027: \"Wednesday\"";
  const std::string headerCut =
      "line 5: <CalendarHeader>: text is clipped on some days of 2027: \"September\"";
  EXPECT_TRUE(Heard(checked, dateCut)) << Joined(checked);
  EXPECT_TRUE(Heard(checked, headerCut)) << Joined(checked);
  EXPECT_FALSE(Heard(heard, "clipped")) << "only a whole check tries every day\n" << Joined(heard);
  EXPECT_FALSE(Heard(checked, "line 2: <Date>: text is clipped")) << Joined(checked);
  EXPECT_FALSE(Heard(checked, "line 6: <CalendarHeader>: text is clipped"))
      << "without a width the header is as wide as the day's text\n" << Joined(checked);
}

// Calendar entries passed over and events lost are named, by file and line.
TEST_F(ExplainEndToEnd, CalendarFilesPassedOverAndEventsLost) {
  install_.folder.Write("Calendar/broken.ics",
                        "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:1\r\nDTSTART:20270311\r\n"
                        "BEGIN:VEVENT\r\nUID:2\r\nDTSTART:20270312\r\nEND:VEVENT\r\n"
                        "END:VCALENDAR\r\n");
  install_.folder.Write("Calendar/Exported.ICS", "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n");
  // The link has no target, so Files does not list it and Restore keeps it; all three runs see it.
  std::filesystem::create_symlink(Path("nowhere.ics"), Path("Calendar/linked.ics"));
  const std::vector<std::string> lines = RunThreeWays(
      "<wendalore>\n<Calendar file=\"m.png\" rasterx=\"20\" rastery=\"16\">"
      "<Icon image=\"images/today.png\"/></Calendar>\n</wendalore>");
  for (const std::string& line : {
           "calendar " + Path("Calendar/broken.ics") +
               " line 2: BEGIN:VEVENT has no END:VEVENT before the next BEGIN:VEVENT; 1 event "
               "after it is read as part of it and lost (end each event with END:VEVENT)",
           "calendar " + Path("Calendar/Exported.ICS") +
               " passed over: the name ends in \".ICS\", and only names ending in \".ics\" "
               "(lower case) are read; rename it",
           "calendar " + Path("Calendar/linked.ics") +
               " passed over: it is a link to nothing (its target is missing); fix or remove "
               "the link",
       }) {
    EXPECT_TRUE(Heard(lines, line)) << "missing: " << line << "\nheard:\n" << Joined(lines);
  }
}

// File names and layout values that carry terminal controls, bidirectional overrides or bytes
// that are no UTF-8 reach the terminal escaped, each visibly.
TEST_F(ExplainEndToEnd, NoLineCarriesWhatATerminalWouldActOn) {
  for (const char* name : {"Calendar/\x9B\xE2\x80\xAEsgnp.ics", "Calendar/\xC2\x9B.ics"}) {
    install_.folder.Write(name, "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n");
  }
  // The holidays value also contains a real backslash before the x. It is expected doubled, so
  // that it cannot be mistaken for the start of an escape.
  install_.folder.Write("layout.xml",
                        "<wendalore>\n<Calendar file=\"m.png\" rasterx=\"20\" rastery=\"16\" "
                        "holidays=\"a\xC2\x9Bz\xC2\x85\xE2\x80\xAE\\x.ics\">"
                        "<Icon image=\"images/today.png\"/></Calendar>\n</wendalore>");
  const ProgramResult run = install_.Run({"layout.xml"}, kWhen, "UTC", {"WENDALORE_LOG=1"});
  const std::vector<std::string> lines = Lines(run);
  EXPECT_TRUE(Heard(lines, "calendar " + Path("Calendar/") + "\\x9b\\u202esgnp.ics: 0 events"))
      << Joined(lines);
  EXPECT_TRUE(Heard(lines, "calendar " + Path("Calendar/") + "\\u009b.ics: 0 events"))
      << Joined(lines);
  EXPECT_TRUE(Heard(lines, "holidays \"a\\u009bz\\u0085\\u202e\\\\x.ics\"")) << Joined(lines);
  // The search covers the raw output, not the split lines. The lone 9B would also be found inside
  // the encoded U+009B.
  for (const std::string_view raw : {"\x1B", "\x9B", "\xC2\x9B", "\xC2\x85", "\xE2\x80\xAE"}) {
    EXPECT_EQ(run.output.find(raw), std::string::npos) << Joined(lines);
  }
}

// A holiday calendar named many ways is one calendar: its file, or its folder, is read once.
TEST_F(ExplainEndToEnd, AHolidayCalendarNamedManyWaysIsReadOnce) {
  std::filesystem::create_symlink(Path("Calendar/work.ics"), Path("link.ics"));
  install_.folder.Write(
      "Holidays/days.ics",
      "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:h\r\nDTSTART;VALUE=DATE:20270317\r\n"
      "SUMMARY:Holiday\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
  std::string layout = "<wendalore>";
  int picture = 0;
  // Six names lead to work.ics, one of them through the link, and three to the Holidays folder.
  // Each has its own Date and output, hence the 9 pictures expected at the end.
  for (const std::string& name :
       {std::string("Calendar/work.ics"), std::string("Calendar/./work.ics"),
        std::string("Calendar//work.ics"), Path("Calendar/work.ics"),
        std::string("Calendar/../Calendar/work.ics"), std::string("link.ics"),
        std::string("Holidays"), std::string("Holidays/"), std::string("./Holidays")}) {
    layout += "<Date file=\"d" + std::to_string(picture++) + ".png\" format=\"d\" holidays=\"" +
              name + "\"/>";
  }
  const std::vector<std::string> lines = RunThreeWays(layout + "</wendalore>");
  int workRead = 0;
  int holidaysRead = 0;
  for (const std::string& line : lines) {
    workRead +=
        line.rfind("calendar ", 0) == 0 && line.find("work.ics: 1 event") != std::string::npos;
    // This counts the line of any calendar folder, so the total of 1 also requires that this
    // layout, which has no Icon, does not cause the Calendar folder to be read.
    holidaysRead += line.rfind("calendar folder ", 0) == 0;
  }
  EXPECT_EQ(workRead, 1) << Joined(lines);
  EXPECT_EQ(holidaysRead, 1) << Joined(lines);
  EXPECT_TRUE(Heard(lines, "9 pictures written")) << Joined(lines);
}

// The folder "nowhere" does not exist, so the middle picture fails while those before and after it
// are still written. RunThreeWays then expects code 1 from the checking run and 0 from the other
// two.
TEST_F(ExplainEndToEnd, TheLastLineCountsThePictures) {
  const std::vector<std::string> lines = RunThreeWays(
      "<wendalore><Date file=\"a.png\" format=\"d\"/><Date file=\"nowhere/b.png\" format=\"d\"/>"
      "<CalendarHeader file=\"c.png\" format=\"MMMM\"/></wendalore>");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "2 pictures written, 1 not written");
}

TEST_F(ExplainEndToEnd, AMissingSettingsFileIsExplained) {
  // Removed before RunThreeWays takes its first snapshot, so Restore does not bring the file back
  // between the runs.
  std::filesystem::remove(Path("Wendalore.ini"));
  const std::vector<std::string> lines =
      RunThreeWays("<wendalore><Date file=\"d.png\" format=\"d\"/></wendalore>");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].rfind("settings home " + Path("") + ": " + kBesideTheProgram, 0), 0u);
  // Here the whole rest of the output is compared, so an additional line fails the test, such as
  // one about the layout, which is never reached.
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()),
            (std::vector<std::string>{
                       "settings " + Path("Wendalore.ini") +
                           ": No such file or directory; without it the run ends before any "
                           "picture",
                       "0 pictures written, 0 not written"}));
}

TEST_F(ExplainEndToEnd, OtherValuesStaySilent) {
  // The layout has a misspelt element and a Date without a format, both of which the explain mode
  // would report, so empty output shows that the mode is off. "CHECK" is in the list because case
  // counts.
  install_.folder.Write("layout.xml", "<wendalore><Calender/><Date file=\"d.png\"/></wendalore>");
  for (const char* value : {"0", "", "yes", "CHECK", "true", "2"}) {
    const ProgramResult result =
        install_.Run({"layout.xml"}, kWhen, "UTC", {std::string("WENDALORE_LOG=") + value});
    EXPECT_EQ(result.exitCode, 0) << value;
    EXPECT_EQ(result.output, "") << value;
  }
}

}  // namespace
}  // namespace wendalore
