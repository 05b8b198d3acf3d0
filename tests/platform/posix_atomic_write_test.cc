#include "platform/posix_atomic_write.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>

#include "support/scratch_folder.h"

namespace wendalore {
namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

TEST(AtomicWrite, ReplacesARegularFileKeepingItsPermissions) {
  ScratchFolder folder;
  const std::string target = folder.Write("out.png", "old");
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  EXPECT_TRUE(WriteFileAtomically(target, "new").ok());
  EXPECT_EQ(ScratchFolder::Read(target), "new");
  EXPECT_EQ(ModeOf(target) & 07777, 0640u);
  EXPECT_TRUE(WriteFileAtomically(folder / "fresh.png", "made").ok());
  EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"fresh.png", "out.png"}));
}

TEST(AtomicWrite, WritesThroughSafeLinksToTheirFinalTarget) {
  ScratchFolder folder;
  const std::string wallpaper = folder.Write("pictures/wallpaper.png", "old");
  ASSERT_EQ(::chmod(wallpaper.c_str(), 0604), 0);
  fs::create_symlink("pictures/wallpaper.png", folder / "middle.png");
  fs::create_symlink(folder / "middle.png", folder / "month.png");
  EXPECT_TRUE(WriteFileAtomically(folder / "month.png", "new").ok());
  EXPECT_TRUE(fs::is_symlink(folder / "month.png"));
  EXPECT_TRUE(fs::is_symlink(folder / "middle.png"));
  EXPECT_EQ(ScratchFolder::Read(wallpaper), "new");
  EXPECT_EQ(ModeOf(wallpaper) & 07777, 0604u);
  EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"middle.png", "month.png", "pictures"}));
}

TEST(AtomicWrite, LeavesAloneWhatIsNotARegularFileOrALinkToOne) {
  ScratchFolder folder;
  ASSERT_EQ(::mkfifo((folder / "fifo.png").c_str(), 0600), 0);
  fs::create_directory(folder / "dir.png");
  fs::create_symlink(folder / "missing.png", folder / "dangling.png");
  fs::create_symlink(folder / "fifo.png", folder / "to-fifo.png");
  fs::create_symlink(folder / "loop-b.png", folder / "loop-a.png");
  fs::create_symlink(folder / "loop-a.png", folder / "loop-b.png");
  const auto before = folder.Entries();
  for (const char* name :
       {"fifo.png", "dir.png", "dangling.png", "to-fifo.png", "loop-a.png", "missing/x.png"}) {
    EXPECT_FALSE(WriteFileAtomically(folder / name, "png").ok()) << name;
  }
  EXPECT_EQ(folder.Entries(), before);
  EXPECT_TRUE(S_ISFIFO(ModeOf(folder / "fifo.png")));
  EXPECT_FALSE(fs::exists(folder / "missing.png"));
}

TEST(AtomicWrite, FollowsNoOtherUsersLinkInAFolderOthersMayWrite) {
  // Only a privileged process can make a link that belongs to someone else.
  if (::geteuid() != 0) return;
  ScratchFolder folder;
  const std::string shared = folder / "shared";
  fs::create_directory(shared);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  const std::string victim = folder.Write("victim.png", "keep");
  const std::string link = shared + "/month.png";
  fs::create_symlink(victim, link);
  ASSERT_EQ(::lchown(link.c_str(), 65534, 65534), 0);
  EXPECT_FALSE(WriteFileAtomically(link, "new").ok());
  EXPECT_EQ(ScratchFolder::Read(victim), "keep");
  // The same link in a folder only its owner may write is followed.
  ASSERT_EQ(::chmod(shared.c_str(), 0755), 0);
  EXPECT_TRUE(WriteFileAtomically(link, "new").ok());
  EXPECT_EQ(ScratchFolder::Read(victim), "new");
}

TEST(AtomicWrite, RemovesTemporaryFilesThatKilledRunsLeft) {
  ScratchFolder folder;
  const std::string stale = folder.Write(TemporaryName("out.png", "AbC123"), "partial");
  const std::string fresh = folder.Write(TemporaryName("out.png", "xYz789"), "in flight");
  const std::string other = folder.Write(TemporaryName("other.png", "AbC123"), "not ours");
  const std::string mine = folder.Write(".out.png.wendalore-notes", "the user's");
  const std::time_t old = std::time(nullptr) - 120;
  for (const std::string& file : {stale, other, mine}) {
    const timespec times[2] = {{old, 0}, {old, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  }
  EXPECT_TRUE(WriteFileAtomically(folder / "out.png", "new").ok());
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(fresh)) << "a run still writing";
  EXPECT_TRUE(fs::exists(other)) << "another output's, removed when that one is written";
  EXPECT_TRUE(fs::exists(mine)) << "not of the pattern";
}

TEST(AtomicWrite, TemporaryNamesOfOneFixedPattern) {
  EXPECT_EQ(TemporaryName("month.png", "a1B2c3"), ".month.png.wendalore-a1B2c3");
  const struct {
    const char* name;
    bool matches;
  } cases[] = {
      {".month.png.wendalore-a1B2c3", true},
      {".month.png.wendalore-a1B2c", false},
      {".month.png.wendalore-a1B2c34", false},
      {".month.png.wendalore-a1B-c3", false},
      {"month.png.wendalore-a1B2c3", false},
      {".day.png.wendalore-a1B2c3", false},
      {"month.png.a1B2c3", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsTemporaryName(c.name, "month.png"), c.matches) << c.name;
  }
}

}  // namespace
}  // namespace wendalore
