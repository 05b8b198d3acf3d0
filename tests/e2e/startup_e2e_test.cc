// The real binary, copied with its settings into a scratch folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/run_program.h"

namespace wendalore {
namespace {

using testing::Installation;

TEST(StartupEndToEnd, EveryEarlyEndIsSilentWithExitCodeZero) {
  Installation install;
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
    EXPECT_EQ(result.output, "") << locale;
    EXPECT_TRUE(std::filesystem::exists(install.folder / "d.png")) << locale;
  }
}

TEST(StartupEndToEnd, HelpAndVersionAnswerOnStdoutWithoutSettings) {
  Installation install(/*settings=*/"");
  const auto help = install.Run({"--help", "layout.xml"});
  EXPECT_EQ(help.exitCode, 0);
  for (const std::string& part :
       {std::string("Usage: wendalore LAYOUT"), std::string("--version"),
        std::string("WENDALORE_LOG=1"), std::string("WENDALORE_LOG=check"), std::string("TZ"),
        std::string("Wendalore.ini"), std::string("Calendar/"),
        install.folder.path().string() + "/"}) {
    EXPECT_NE(help.output.find(part), std::string::npos) << "--help does not mention " << part;
  }
  const auto version = install.Run({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.output, "wendalore " WENDALORE_VERSION "\n");
  EXPECT_TRUE(install.OtherFiles().empty());
}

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
    Installation install;
    install.folder.Write(c.layout,
                         "<wendalore><CalendarHeader file=\"h.png\" format=\"MMMM\"/></wendalore>");
    const auto result = install.Run(c.args, "2008-02-24 12:00:00");
    EXPECT_EQ(result.exitCode, 0) << c.layout;
    EXPECT_EQ(result.output, "") << c.layout;
    EXPECT_TRUE(std::filesystem::is_regular_file(install.folder / "h.png")) << c.layout;
  }
}

}  // namespace
}  // namespace wendalore
