/*
 * Tests where the program looks for its settings and how the --init run creates that folder. The
 * first two tests feed fixed environments to the lookup and compare folder and explanation word
 * for word; the InitFolderTest cases run the POSIX folder maker on a scratch folder, so links,
 * owners and permission bits are real ones. Within such a case the steps build on each other, as
 * when a second run must find what the first one made.
 */
#include "app/settings_home.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "app/init_folder.h"
#include "platform/text.h"
#include "resources/default_files.h"
#include "support/fake_services.h"
#include "support/scratch_folder.h"

namespace wendalore {
namespace {

using testing::FixedEnvironment;
using testing::FixedProgram;
using testing::ScratchFolder;

TEST(SettingsHomeTest, UserFolderFollowsXdgConfigHomeThenHome) {
  struct {
    std::map<std::string, std::string> environment;
    std::string folder;
  } cases[] = {
      {{{"XDG_CONFIG_HOME", "/x/config"}, {"HOME", "/home/me"}}, "/x/config/wendalore/"},
      {{{"XDG_CONFIG_HOME", "/x/config/"}}, "/x/config/wendalore/"},
      // A relative XDG_CONFIG_HOME, or an empty one, is ignored.
      {{{"XDG_CONFIG_HOME", "config"}, {"HOME", "/home/me"}}, "/home/me/.config/wendalore/"},
      {{{"XDG_CONFIG_HOME", ""}, {"HOME", "/home/me/"}}, "/home/me/.config/wendalore/"},
      {{{"HOME", "me"}}, ""},
      {{}, ""},
  };
  for (const auto& c : cases) {
    FixedEnvironment environment(c.environment);
    EXPECT_EQ(UserSettingsFolder(environment), c.folder) << c.folder;
  }
}

TEST(SettingsHomeTest, TheUserFolderIsUsedWhenItExists) {
  ScratchFolder scratch;
  const std::unique_ptr<FileSystem> files = CreatePosixFileSystem();
  // The fallback is the folder of this path, so each case that does not use the user's folder
  // expects bin/.
  FixedProgram program(scratch.WidePath("bin/wendalore"));
  // Puts a plain file where the folder would be; the absent case has nothing there at all, and the
  // two must give different reasons.
  scratch.Write("file/wendalore", "not a folder");
  scratch.Write("present/wendalore/Wendalore.ini", "");
  // This is 251 characters, and 262 once "/wendalore/" is added; the case expects the same answer
  // as for a folder that is missing.
  const std::string tooLong = "/" + std::string(250, 'x');
  struct {
    std::string config;
    std::string directory;
    bool userFolder;
    std::string why;
  } cases[] = {
      {scratch / "present", scratch / "present/wendalore/", true,
       "the user's own folder, which exists"},
      {scratch / "absent", scratch / "bin/", false,
       "beside the program, since there is no " + (scratch / "absent/wendalore/") +
           "; `wendalore --init` makes it"},
      {scratch / "file", scratch / "bin/", false,
       "beside the program, since " + (scratch / "file/wendalore") + " is not a folder"},
      {"relative", scratch / "bin/", false,
       "beside the program, since neither XDG_CONFIG_HOME nor HOME names a folder"},
      {tooLong, scratch / "bin/", false,
       "beside the program, since there is no " + tooLong + "/wendalore/; `wendalore --init` "
       "makes it"},
  };
  for (const auto& c : cases) {
    FixedEnvironment environment({{"XDG_CONFIG_HOME", c.config}});
    const SettingsHome home = FindSettingsHome(environment, *files, program);
    EXPECT_EQ(Utf16ToUtf8(home.directory), c.directory) << c.config;
    EXPECT_EQ(home.userFolder, c.userFolder) << c.config;
    EXPECT_EQ(home.why, c.why) << c.config;
  }
}

class InitFolderTest : public ::testing::Test {
 protected:
  InitReport Init() {
    // With HOME alone set, the folder falls under .config, and each call sees the same one, so a
    // second call is a repeated run.
    FixedEnvironment environment({{"HOME", scratch_ / "home"}});
    return InitSettingsFolder(environment, *maker_);
  }
  std::string Folder() const { return scratch_ / "home/.config/wendalore/"; }

  ScratchFolder scratch_;
  const std::unique_ptr<FolderMaker> maker_ = CreatePosixFolderMaker();
};

TEST_F(InitFolderTest, MakesTheFolderAndReplacesNothing) {
  // Only the home folder is made here, so the run has to create .config as well as the folder in
  // it.
  std::filesystem::create_directories(scratch_ / "home");
  InitReport report = Init();
  EXPECT_EQ(report.exitCode, 0) << report.err;
  EXPECT_EQ(report.err, "");
  EXPECT_EQ(ScratchFolder::Read(Folder() + "Wendalore.ini"), DefaultSettingsFile());
  EXPECT_EQ(ScratchFolder::Read(Folder() + "layout.xml"), StarterLayoutFile());
  EXPECT_TRUE(std::filesystem::is_directory(Folder() + "Calendar"));
  EXPECT_TRUE(std::filesystem::is_empty(Folder() + "Calendar"));
  for (const std::string made : {"", "Wendalore.ini", "Calendar/", "layout.xml"}) {
    // The double spaces and the bracket pin the whole path: the check for the folder itself cannot
    // be met by the longer line of a file in it.
    EXPECT_NE(report.out.find("made  " + Folder() + made + "  ("), std::string::npos)
        << made << "\n" << report.out;
  }
  EXPECT_NE(report.out.find("Next: wendalore " + Folder() + "layout.xml"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat(Folder().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u) << "the folder is the user's alone";

  // A second run keeps what the user changed, and what the user put in place of a file.
  scratch_.Write("home/.config/wendalore/Wendalore.ini", "mine");
  std::filesystem::remove(Folder() + "layout.xml");
  // The link points at a file that does not exist, so a write that followed it would create
  // elsewhere.xml, which is what the check below looks for.
  std::filesystem::create_symlink(scratch_ / "elsewhere.xml", Folder() + "layout.xml");
  report = Init();
  EXPECT_EQ(report.exitCode, 0) << report.err;
  EXPECT_EQ(ScratchFolder::Read(Folder() + "Wendalore.ini"), "mine");
  EXPECT_FALSE(std::filesystem::exists(scratch_ / "elsewhere.xml")) << "no write through a link";
  for (const std::string kept : {"", "Wendalore.ini", "Calendar/", "layout.xml"}) {
    EXPECT_NE(report.out.find("kept  " + Folder() + kept + "  ("), std::string::npos)
        << kept << "\n" << report.out;
  }
}

TEST_F(InitFolderTest, RefusesWhatStandsInTheWay) {
  std::filesystem::create_directories(scratch_ / "home");
  // A plain file at .config stops the run before it can make anything, so the report's out stays
  // empty.
  scratch_.Write("home/.config", "a file, not a folder");
  InitReport report = Init();
  EXPECT_EQ(report.exitCode, 1);
  EXPECT_EQ(report.err, "wendalore --init: " + Folder() + " not made: " + (scratch_ / "home/.config") +
                            " is not a folder\n");
  EXPECT_EQ(report.out, "");

  FixedEnvironment none({});
  report = InitSettingsFolder(none, *maker_);
  EXPECT_EQ(report.exitCode, 1);
  EXPECT_NE(report.err.find("neither XDG_CONFIG_HOME nor HOME"), std::string::npos);
}

TEST_F(InitFolderTest, FollowsNoLinkOfAnotherUser) {
  // Only root can give a link to another user; others test the link of their own.
  std::filesystem::create_directories(scratch_ / "home");
  std::filesystem::create_directories(scratch_ / "theirs");
  std::filesystem::create_symlink(scratch_ / "theirs", scratch_ / "home/.config");
  // Without root the link stays the user's own, so this branch checks that such a link is followed
  // and ends the test.
  if (::getuid() != 0) {
    EXPECT_EQ(Init().exitCode, 0) << "the user's own link is followed";
    return;
  }
  // lchown changes the link and not the folder it points to. The target stays root's, so the owner
  // of the link alone is the ground for refusal.
  ASSERT_EQ(::lchown((scratch_ / "home/.config").c_str(), 4242, 4242), 0);
  InitReport report = Init();
  EXPECT_EQ(report.exitCode, 1);
  EXPECT_EQ(report.err, "wendalore --init: " + Folder() + " not made: " +
                            (scratch_ / "home/.config") +
                            " is a link that belongs to another user; it is not followed\n");
  EXPECT_TRUE(std::filesystem::is_empty(scratch_ / "theirs"));

  // Nor a folder of another user's on the way.
  std::filesystem::remove(scratch_ / "home/.config");
  // The remove above took away the link and not its target, so a real folder can stand here, given
  // to the other user next.
  std::filesystem::create_directories(scratch_ / "home/.config");
  ASSERT_EQ(::chown((scratch_ / "home/.config").c_str(), 4242, 4242), 0);
  report = Init();
  EXPECT_EQ(report.exitCode, 1);
  EXPECT_NE(report.err.find((scratch_ / "home/.config") + " belongs to another user"),
            std::string::npos)
      << report.err;
  EXPECT_TRUE(std::filesystem::is_empty(scratch_ / "home/.config"));
}

}  // namespace
}  // namespace wendalore
