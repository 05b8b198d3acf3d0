/*
 * Checks the two path helpers on tables of cases, then runs wmain in process against a scratch
 * folder. The fixture writes a settings file and two layouts; Run turns a list of strings into an
 * argument vector and hands wmain the fixture's own services. What a run did is read back from the
 * members: the paths it settled, the names it loaded, the specs it rendered and the lines it
 * explained. The members live for a whole test, so one that calls Run again clears the explained
 * lines before it compares the new ones.
 */
#include "app/startup.h"

#include <gtest/gtest.h>

#include "calendar/vocabulary.h"
#include "support/fake_services.h"
#include "support/recording_explain.h"
#include "support/recording_render.h"
#include "support/scratch_folder.h"

namespace wendalore {
namespace {

using testing::FixedProgram;
using testing::RecordingExplain;
using testing::RecordingRender;
using testing::ScratchFolder;
using testing::SteppingClock;

// Widens byte by byte without decoding UTF-8, so the result is right for ASCII alone; the scratch
// folder's path has to be ASCII for wmain to be given the real one.
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

TEST(StartupTest, FindFileNamePart) {
  struct {
    std::u16string path;
    // Index of the first unit of the last path part: "/My Documents/" takes 14 units and "cal/"
    // four more, so the name in the first case starts at 18.
    std::size_t expected;
  } cases[] = {
      {u"/My Documents/cal/layout.xml", 18},
      {u"/layout.xml", 1},
      {u"/My Documents/cal/", 14},  // the final separator does not count
      {u"/a//b.xml", 4},            // the first of the pair does not count
      {u"/", 0},
      {u"layout.xml", 0},
      {u"", 0},
      {u"a\\b.xml", 0},  // a backslash is an ordinary character
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindFileNamePart(c.path), c.expected) << std::string(c.path.begin(), c.path.end());
  }
}

TEST(StartupTest, GetModuleDirectory) {
  struct {
    std::u16string program;
    std::u16string expected;
  } cases[] = {
      {u"/opt/wendalore/wendalore", u"/opt/wendalore/"},
      {u"", u"unchanged"},
      {u"/" + std::u16string(300, u'x'), u"unchanged"},  // does not fit: never cut and used
  };
  for (const auto& c : cases) {
    FixedProgram program(c.program);
    // Seeded with a marker, since a failed lookup has to leave the caller's string alone instead
    // of emptying it.
    std::u16string directory = u"unchanged";
    GetModuleDirectory(program, &directory);
    EXPECT_EQ(directory, c.expected);
  }
}

class WmainTest : public ::testing::Test {
 protected:
  // The constructor writes nothing at bin/wendalore itself; the tests need its path alone.
  WmainTest() : program_(Wide(folder_ / "bin/wendalore")) {
    folder_.Write("bin/Wendalore.ini", "[Text]\r\nColor=RGB(0, 0, 0)\r\n");
    // The two layouts differ in their file attribute, so specs[0].file tells which one a run has
    // read.
    folder_.Write("bin/cal/layout.xml", "<wendalore><Date file=\"rel.png\"/></wendalore>");
    folder_.Write("abs/layout.xml", "<wendalore><Date file=\"abs.png\"/></wendalore>");
  }

  // Takes the list by value: the strings have to outlive the wmain call that reads them through
  // argv. Run({}) still passes the program's name, so argc is 1 and argv holds that name and a
  // null.
  int Run(std::vector<std::u16string> args) {
    args.insert(args.begin(), program_.GetModuleFileName());
    std::vector<const char16_t*> argv;
    // The pointers are collected after the insert above, because moving a short string to another
    // slot would leave its earlier c_str() dangling.
    for (const auto& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    RunServices services{program_, home_, *files_, *xml_, clock_, render_, vocabulary_, explain_};
    return wmain(static_cast<int>(args.size()), argv.data(), paths_, services);
  }

  // Declaration order is initialization order here: folder_ feeds program_ and home_, and *files_
  // is needed to create xml_.
  ScratchFolder folder_;
  const std::unique_ptr<FileSystem> files_ = CreatePosixFileSystem();
  const std::unique_ptr<XmlParser> xml_ = CreateXmlParser(*files_);
  FixedProgram program_;
  SettingsHome home_{Wide(folder_ / "bin/"), false, "beside the program"};
  // The third number is the day of the week and the fourth the day of the month: Sunday, 24
  // February 2008.
  SteppingClock clock_{SYSTEMTIME{2008, 2, 0, 24, 0, 0, 0, 0}};
  RecordingRender render_;
  RunPaths paths_;
  Vocabulary vocabulary_;
  RecordingExplain explain_;
};

TEST_F(WmainTest, RelativeLayoutResolvesAgainstTheProgramDirectory) {
  EXPECT_EQ(Run({u"cal/layout.xml", u"ignored.xml"}), 0);
  EXPECT_EQ(paths_.baseDirectory, Wide(folder_ / "bin/"));
  EXPECT_EQ(paths_.settingsPath, Wide(folder_ / "bin/Wendalore.ini"));
  ASSERT_EQ(render_.specs.size(), 1u);
  // The render step is handed the base directory once it is settled.
  EXPECT_EQ(render_.baseDirectories, (std::vector<std::u16string>{Wide(folder_ / "bin/")}));
  EXPECT_EQ(render_.specs[0].file, u"rel.png");
}

TEST_F(WmainTest, LoadsTheVocabularyFromTheSettingsFile) {
  // Replaces the constructor's file, this time with bare line feeds. Sun is the one name set, so
  // Monday at index 1 must keep the name it has without a setting.
  folder_.Write("bin/Wendalore.ini", "[ShortName]\nSun=So\n[Text]\nColor=RGB(1, 2, 3)\n");
  Run({u"cal/layout.xml"});
  EXPECT_EQ(std::u16string(vocabulary_.names.shortWeekdayNames[0]), u"So");
  EXPECT_EQ(std::u16string(vocabulary_.names.shortWeekdayNames[1]), u"Mo");
  EXPECT_EQ(vocabulary_.colors.normalColor, RGB(1, 2, 3));
}

TEST_F(WmainTest, AbsoluteLayoutMakesItsDirectoryTheBase) {
  EXPECT_EQ(Run({Wide(folder_ / "abs/layout.xml")}), 0);
  EXPECT_EQ(paths_.baseDirectory, Wide(folder_ / "abs/"));
  ASSERT_EQ(render_.specs.size(), 1u);
  EXPECT_EQ(render_.specs[0].file, u"abs.png");
}

TEST_F(WmainTest, EndsEarlyWithoutArgumentOrSettings) {
  EXPECT_EQ(Run({}), 0);
  EXPECT_TRUE(paths_.layoutPath.empty()) << "nothing happens without an argument";

  // The layout argument is a good one this time, so the missing settings file alone has to stop
  // the run before the base directory is set.
  std::filesystem::remove(folder_ / "bin/Wendalore.ini");
  EXPECT_EQ(Run({u"cal/layout.xml"}), 0);
  EXPECT_TRUE(render_.specs.empty()) << "a missing settings file ends the run";
  EXPECT_TRUE(paths_.baseDirectory.empty());
}

TEST_F(WmainTest, OverLongArgumentsEndTheRun) {
  std::u16string overLong(601, u'a');
  overLong[0] = u'/';
  EXPECT_EQ(Run({overLong}), 0);
  EXPECT_TRUE(paths_.baseDirectory.empty());
  // Built in steps: GCC 12 warns falsely (-Wrestrict) about the chained operator+ inlined here.
  std::u16string longFolder = u"/";
  // Comes to 1 + 300 + 6 = 307 units: within the 519 allowed for a layout path but over the 259
  // allowed for the resolved one, so this run passes the first limit and ends at the second.
  longFolder.append(300, u'a');
  longFolder += u"/x.xml";
  EXPECT_EQ(Run({longFolder}), 0);
  EXPECT_TRUE(paths_.baseDirectory.empty()) << "too long for the base directory";
  EXPECT_TRUE(render_.specs.empty());
}

TEST_F(WmainTest, ExplainsHowTheRunEndedAndCountsThePictures) {
  const std::string settings = folder_ / "bin/Wendalore.ini";
  Run({Wide(folder_ / "abs/layout.xml")});
  EXPECT_EQ(explain_.lines,
            (std::vector<std::string>{
                "settings home " + (folder_ / "bin/") + ": beside the program",
                "settings " + settings + " read", "layout " + (folder_ / "abs/layout.xml"),
                "line 1: <Date>: rendered", "1 picture written, 0 not written"}));
  // With this switched off the one spec of the next run counts as not written.
  render_.writes = false;
  explain_.lines.clear();
  Run({u"cal/layout.xml"});
  EXPECT_EQ(explain_.lines.back(), "0 pictures written, 1 not written");

  std::u16string overLong(601, u'a');
  overLong[0] = u'/';
  std::u16string deep(301, u'a');
  deep[0] = u'/';
  deep.append(u"/x.xml");
  const struct {
    std::u16string layout;
    std::string line;
  } cases[] = {
      {overLong, "the layout path is longer than 519 characters; no picture is made"},
      {deep, "layout /" + std::string(300, 'a') +
                 "/x.xml: the path is longer than 259 characters; no picture is made"},
  };
  for (const auto& c : cases) {
    explain_.lines.clear();
    Run({c.layout});
    EXPECT_TRUE(explain_.Heard(c.line)) << explain_.All();
    // The closing count comes even when the run gave up before it rendered anything.
    EXPECT_EQ(explain_.lines.back(), "0 pictures written, 0 not written");
  }

  // Done last, since the pictures counted above need the settings file. No layout line is expected
  // below: the run ends before it gets that far.
  std::filesystem::remove(settings);
  explain_.lines.clear();
  Run({u"cal/layout.xml"});
  EXPECT_EQ(explain_.lines,
            (std::vector<std::string>{"settings home " + (folder_ / "bin/") + ": beside the program",
                                      "settings " + settings +
                                          ": No such file or directory; without it the run ends "
                                          "before any picture",
                                      "0 pictures written, 0 not written"}));
}

}  // namespace
}  // namespace wendalore
