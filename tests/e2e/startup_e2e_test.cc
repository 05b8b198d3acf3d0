// The real binary, copied with its settings into a scratch folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/run_program.h"

namespace wendalore {
namespace {

using testing::Installation;

// The seven runs share one installation, so the closing check covers them together: a stray file
// left by one of them fails the test.
TEST(StartupEndToEnd, EveryEarlyEndIsSilentWithExitCodeZero) {
  Installation install;
  // Neither Date nor the root is closed here, so this file is not well-formed XML. The next one
  // is, and differs from a good layout only in the capital W of its root, since XML names are
  // case-sensitive.
  install.folder.Write("broken.xml", "<wendalore><Date file=\"d.png\">");
  install.folder.Write("wrongroot.xml", "<Wendalore><Date file=\"d.png\"/></Wendalore>");
  struct {
    std::vector<std::string> args;
    const char* what;
  } cases[] = {
      {{}, "no argument"},
      {{"missing.xml"}, "missing layout"},
      {{"broken.xml"}, "not well-formed"},
      {{"wrongroot.xml"}, "wrong root"},
      {{install.folder / "broken.xml", "second"}, "absolute path, extra argument"},
      {{std::string(5000, 'x')}, "over-long path"},
      {{""}, "empty argument"},
  };
  for (const auto& c : cases) {
    const auto result = install.Run(c.args);
    EXPECT_EQ(result.exitCode, 0) << c.what;
    EXPECT_EQ(result.output, "") << c.what;
  }
  EXPECT_TRUE(install.OtherFiles().empty());
}

// The layout is good and names h.png, so a run that got as far as drawing would leave that file.
// Exit code 0 and empty output can't tell the two apart, because a run that succeeds gives them
// too; the check of the folder can.
TEST(StartupEndToEnd, MissingSettingsFileEndsTheRunBeforeTheLayout) {
  Installation install(/*settings=*/"");
  install.folder.Write("layout.xml", "<wendalore><CalendarHeader file=\"h.png\"/></wendalore>");
  const auto result = install.Run({"layout.xml"}, "2008-02-24 12:00:00");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, "");
  EXPECT_TRUE(install.OtherFiles().empty());
}

TEST(StartupEndToEnd, NoLibraryPrintsWhateverTheLocale) {
  Installation install;
  install.folder.Write("layout.xml",
                       "<wendalore><Date file=\"d.png\" format=\"yyyy\">"
                       "<Font font=\"DejaVu Sans\" size=\"12\"/></Date></wendalore>");
  // Fontconfig warns about locale names it cannot read.
  for (const char* locale : {"LANG=zh_Hant_TW.UTF-8", "LANG=x", "LC_ALL=C.UTF-8@@@"}) {
    const auto result = install.Run({"layout.xml"}, "2008-02-24 12:00:00", "UTC", {locale});
    EXPECT_EQ(result.exitCode, 0) << locale;
    // A library's warning leaves the exit code at 0, so comparing the whole output is what catches
    // it.
    EXPECT_EQ(result.output, "") << locale;
    EXPECT_TRUE(std::filesystem::exists(install.folder / "d.png")) << locale;
  }
}

TEST(StartupEndToEnd, HelpAndVersionAnswerOnStdoutWithoutSettings) {
  Installation install(/*settings=*/"");
  // The first argument decides: layout.xml is never written here, and help is still the answer.
  // With the two the other way round, the next test expects a plain run of the layout.
  const auto help = install.Run({"--help", "layout.xml"});
  EXPECT_EQ(help.exitCode, 0);
  // Each part is looked for on its own, so the wording and order of the help may change. The last
  // part is this installation's own folder, which differs from fixed text: the program has to find
  // out where it lies.
  for (const std::string& part :
       {std::string("Usage: wendalore LAYOUT"), std::string("--version"),
        std::string("WENDALORE_LOG=1"), std::string("WENDALORE_LOG=check"), std::string("TZ"),
        std::string("Wendalore.ini"), std::string("Calendar/"),
        install.folder.path().string() + "/"}) {
    EXPECT_NE(help.output.find(part), std::string::npos) << "--help does not mention " << part;
  }
  const auto version = install.Run({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  // The literals on both sides are joined at compile time, so WENDALORE_VERSION must be a string
  // literal. The comparison is exact, down to the single line end.
  EXPECT_EQ(version.output, "wendalore " WENDALORE_VERSION "\n");
  EXPECT_TRUE(install.OtherFiles().empty());
}

// An option counts only when spelled exactly and given first. So "--help=" and "--HELP" name
// files, and each such file is written under that very name for the run to find.
TEST(StartupEndToEnd, EveryOtherArgumentIsALayoutPathAndTheRunPrintsNothing) {
  struct {
    std::vector<std::string> args;
    const char* layout;  // the file the run must read, beside the program
  } cases[] = {
      {{"layout.xml"}, "layout.xml"},
      {{"layout.xml", "--help"}, "layout.xml"},
      {{"layout.xml", "--version"}, "layout.xml"},
      {{"-h"}, "-h"},
      {{"--HELP"}, "--HELP"},
      {{"--help="}, "--help="},
      {{"--version2"}, "--version2"},
  };
  for (const auto& c : cases) {
    // A new installation for each case, so that h.png can only come from that case's own run.
    Installation install;
    install.folder.Write(c.layout,
                         "<wendalore><CalendarHeader file=\"h.png\" format=\"MMMM\"/></wendalore>");
    const auto result = install.Run(c.args, "2008-02-24 12:00:00");
    EXPECT_EQ(result.exitCode, 0) << c.layout;
    EXPECT_EQ(result.output, "") << c.layout;
    // The picture is the real proof that the layout was read: a path that leads to no file would
    // also end silently with 0.
    EXPECT_TRUE(std::filesystem::is_regular_file(install.folder / "h.png")) << c.layout;
  }
}


// The user's own folder, when it exists, holds the settings and the calendar; the program's
// folder is not read then.
TEST(StartupEndToEnd, TheUsersOwnFolderComesBeforeTheProgramsOne) {
  Installation install("[LongName]\r\nMar=beside the program\r\n");
  testing::ScratchFolder config;
  // The slash at the end belongs to the text the messages must show, and lets file names be
  // appended directly, as in own + "Wendalore.ini".
  const std::string own = config / "wendalore/";
  install.folder.Write("layout.xml",
                       "<wendalore><Date file=\"d.png\" format=\"MMMM\"/>"
                       "<Calendar file=\"m.png\" rasterx=\"20\" rastery=\"14\">"
                       "<Icon image=\"i.png\"/></Calendar></wendalore>");
  // The same environment serves both halves of the test, so the only thing that changes the answer
  // is whether the user's folder exists.
  const std::vector<std::string> environment = {"XDG_CONFIG_HOME=" + config.str(),
                                                "WENDALORE_LOG=1"};
  // No folder of the user's own: the program's settings, and --help says why.
  auto result = install.Run({"layout.xml"}, "2027-03-10 09:00:00", "UTC", environment);
  EXPECT_NE(result.output.find("wendalore: settings home " + install.folder.Directory() +
                               ": beside the program, since there is no " + own +
                               "; `wendalore --init` makes it\n"),
            std::string::npos)
      << result.output;
  auto help = install.Run({"--help"}, "", "UTC", environment);
  EXPECT_NE(help.output.find("Read from " + install.folder.Directory() +
                             "\n  (beside the program, since there is no " + own),
            std::string::npos)
      << help.output;

  // This write brings the user's folder into being, so it must stay after the two runs above,
  // which expect the folder to be missing.
  config.Write("wendalore/Wendalore.ini", "[LongName]\r\nMar=own folder\r\n");
  config.Write("wendalore/Calendar/mine.ics",
               "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:1\r\nDTSTART:20270311T090000\r\n"
               "SUMMARY:Planning\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
  // A decoy: if both calendars were read, the lines expected for the user's folder would still
  // match, and only the search for this file's name would show the mistake.
  install.folder.Write("Calendar/program.ics", "not read\r\n");
  result = install.Run({"layout.xml"}, "2027-03-10 09:00:00", "UTC", environment);
  EXPECT_EQ(result.exitCode, 0);
  for (const std::string& line :
       {"settings home " + own + ": the user's own folder, which exists",
        "settings " + own + "Wendalore.ini read", "calendar " + own + "Calendar/mine.ics: 1 event"}) {
    EXPECT_NE(result.output.find("wendalore: " + line + "\n"), std::string::npos)
        << line << "\n" << result.output;
  }
  EXPECT_EQ(result.output.find("program.ics"), std::string::npos) << result.output;
  help = install.Run({"--help"}, "", "UTC", environment);
  EXPECT_NE(help.output.find("Read from " + own + "\n  (the user's own folder, which exists)"),
            std::string::npos)
      << help.output;
}

// From nothing to a picture: --init, then the layout it made.
TEST(StartupEndToEnd, InitMakesAFolderThatRunsAsItIs) {
  // The test itself makes neither .config nor wendalore below the scratch home, so --init has to
  // create the whole path.
  Installation install(/*settings=*/"");
  testing::ScratchFolder home;
  const std::vector<std::string> environment = {"XDG_CONFIG_HOME=" + (home / ".config")};
  const std::string own = home / ".config/wendalore/";
  auto init = install.Run({"--init"}, "", "UTC", environment);
  EXPECT_EQ(init.exitCode, 0) << init.output;
  EXPECT_NE(init.output.find("made  " + own + "Wendalore.ini"), std::string::npos) << init.output;
  EXPECT_NE(init.output.find("Next: wendalore " + own + "layout.xml\n"), std::string::npos);
  // The layout is named by its full path, and its pictures are expected beside it in the user's
  // folder, not beside the program.
  const auto run = install.Run({own + "layout.xml"}, "2027-03-10 09:00:00", "UTC", environment);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.output, "");
  for (const char* picture : {"header.png", "month.png", "date.png"}) {
    EXPECT_TRUE(std::filesystem::is_regular_file(own + picture)) << picture;
  }
  // The extra variables are given anew for each run, so environment[0] is repeated to keep
  // XDG_CONFIG_HOME next to the log mode.
  const auto check = install.Run({own + "layout.xml"}, "2027-03-10 09:00:00", "UTC",
                                 {environment[0], "WENDALORE_LOG=check"});
  EXPECT_EQ(check.exitCode, 0) << check.output;
  EXPECT_EQ(check.output.find(" clipped"), std::string::npos) << check.output;

  init = install.Run({"--init"}, "", "UTC", environment);
  EXPECT_EQ(init.exitCode, 0);
  // One space after the word is enough to match the first run's lines too, which have two.
  EXPECT_EQ(init.output.find("made "), std::string::npos) << "a second --init makes nothing";
  // All that --init and the runs made belongs in the user's folder; the program's folder must have
  // gained nothing.
  EXPECT_TRUE(install.OtherFiles().empty());
}

// WENDALORE_LOG=check fails when a picture would not be written or the layout cannot be read;
// the other runs exit with 0 whatever happens.
TEST(StartupEndToEnd, ACheckFailsWhenAPictureWouldNotBeWritten) {
  Installation install;
  install.folder.Write("good.xml", "<wendalore><Date file=\"d.png\" format=\"d\"/></wendalore>");
  install.folder.Write("nowhere.xml",
                       "<wendalore><Date file=\"d.png\" format=\"d\"/>"
                       "<Date file=\"no/such/folder/d.png\" format=\"d\"/></wendalore>");
  install.folder.Write("broken.xml", "<wendalore><Date file=\"d.png\">");
  install.folder.Write("wrongroot.xml", "<Wendalore><Date file=\"d.png\"/></Wendalore>");
  install.folder.Write("empty.xml", "<wendalore/>");
  // The number is the exit code of the check run alone. One picture that can't be written is
  // enough for 1: nowhere.xml also holds a good Date. A layout without pictures gives 0, as
  // nothing in it fails.
  struct {
    std::vector<std::string> args;
    int check;
  } cases[] = {
      {{"good.xml"}, 0},   {{"empty.xml"}, 0},   {{"nowhere.xml"}, 1}, {{"broken.xml"}, 1},
      {{"wrongroot.xml"}, 1}, {{"missing.xml"}, 1}, {{}, 1},
  };
  for (const auto& c : cases) {
    // The list is tested first because c.args[0] on an empty vector is undefined behaviour.
    const std::string what = c.args.empty() ? "no argument" : c.args[0];
    EXPECT_EQ(install.Run(c.args, "", "UTC", {"WENDALORE_LOG=check"}).exitCode, c.check) << what;
    EXPECT_EQ(install.Run(c.args, "", "UTC", {"WENDALORE_LOG=1"}).exitCode, 0) << what;
    EXPECT_EQ(install.Run(c.args).exitCode, 0) << what;
  }
  // This comes after the loop because the cases there need the settings. good.xml gave 0 with
  // them, so the 1 expected now comes from their absence.
  std::filesystem::remove(install.folder / "Wendalore.ini");
  EXPECT_EQ(install.Run({"good.xml"}, "", "UTC", {"WENDALORE_LOG=check"}).exitCode, 1)
      << "without settings no picture would be written";
}

// Explaining runs say how the program is meant to be started; silent ones stay silent.
TEST(StartupEndToEnd, TheExplainModeGivesTheUsageLine) {
  // The cases share this text but frame it differently: after a semicolon when no layout is named,
  // in brackets when an argument looks like an option.
  const std::string usage = "usage: wendalore LAYOUT | --help | --version | --init";
  struct {
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {{}, "no layout named; " + usage},
      {{"-h"}, "\"-h\" is no option; it is read as a layout path (" + usage + ")"},
      {{"--Help"}, "\"--Help\" is no option; it is read as a layout path (" + usage + ")"},
  };
  for (const auto& c : cases) {
    Installation install;
    const auto loud = install.Run(c.args, "", "UTC", {"WENDALORE_LOG=1"});
    // The prefix and the line end are part of the search, so the message must be a complete line;
    // other lines may stand around it.
    EXPECT_NE(loud.output.find("wendalore: " + c.line + "\n"), std::string::npos) << loud.output;
    // The same arguments without the variable must print nothing, which ties the message to
    // WENDALORE_LOG.
    EXPECT_EQ(install.Run(c.args).output, "");
  }
}

}  // namespace
}  // namespace wendalore
